#pragma once
// Building a new test grid on the wheel of the grid in force: select the
// nodes to test, then number them in presentation order, one sequence after
// another. The numbers go into a sequence table of the construction's own,
// never into the grid in force, so a test run meanwhile still uses a whole
// grid. The table starts as a copy of the grid in force, so places not yet
// numbered hold that grid's points, as a saved file shows them.

#include "GridFile.h"
#include "Session.h"

#include <QString>

namespace zeltran {

class GridConstruction {
public:
    // Starts as the window does when shown: neither mode, sequence 1, the
    // grid in force's point count, its sequences in the table.
    explicit GridConstruction(const Session& s);
    void reset(const Session& s);

    // "Selection": clears the selection and enters selecting.
    void startSelection();

    enum class SelectResult { Selected, Deselected, TooMany, Ignored };
    // A click on a usable node while selecting. At most MaxGridPoints nodes
    // can be selected, the length of one sequence.
    SelectResult toggleSelected(int spoke, int ring);

    // "Numbering": ends selecting; every selected node is numbered once in
    // each sequence. Does nothing before a selection was started.
    void startNumbering(int numSpokes, int numRings);

    struct NumberResult {
        enum Kind { Numbered, Ignored, TableFull } kind = Ignored;
        int number = 0;           // the number given (1..PointsPerSeq)
        bool newSequence = false; // this click began the next sequence
    };
    // A click on a usable node while numbering. Unselected nodes and nodes
    // already numbered in an incomplete sequence are ignored; after the tenth
    // complete sequence every click is refused (TableFull).
    NumberResult numberNode(int spoke, int ring);

    // "Save Grid" writes only once something has been numbered.
    bool canSave() const { return NumberedCount != 0; }
    // Why the grid numbered so far must not be saved, or an empty text: a
    // file the grid reader would refuse is never written, as it could not
    // be put in force.
    QString saveRefusal(const Session& s) const;
    // The file contents: the grid in force's spokes, rings and radii, then
    // sequences 1..CurSequence of PointsPerSeq points each.
    GridData gridData(const Session& s) const;

    int selectedCount() const;
    bool isSelected(int spoke, int ring) const;
    bool isNumbered(int spoke, int ring) const;
    // Point k (1..MaxGridPoints) of sequence seq (1..MaxSequences).
    TGridPoint point(int seq, int k) const;

    bool Selecting = false;
    bool Numbering = false;
    bool SelectionStarted = false;
    int CurSequence = 1;
    int NumberedCount = 0;
    int PointsPerSeq = 0;

private:
    static bool inTable(int spoke, int ring);

    bool m_selected[MaxSpokes + 1][MaxRings + 1]{};
    bool m_numbered[MaxSpokes + 1][MaxRings + 1]{};
    TGridPoint m_points[MaxSequences + 1][MaxGridPoints + 1]{};
};

// The file grid construction writes, in the working folder.
inline constexpr const char* NewGridFileName = "NewGrid.grd";

// Said after a grid was saved at path: where it is and how to test with it.
// The program reads the grid files of its grid table (s.GridTable) only.
QString SavedGridMessage(const QString& path, const Session& s);

} // namespace zeltran
