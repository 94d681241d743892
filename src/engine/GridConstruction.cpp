/*
 * Builds a new grid in two modes: clicks first select wheel nodes, then number the selected nodes
 * into a sequence table of its own. On reset, that table is copied from the session's grid.
 * startSelection clears the selection and enters selecting, and toggleSelected flips nodes up to
 * MaxGridPoints. startNumbering takes the count of selected nodes inside the wheel in force as the
 * sequence length. numberNode then fills sequence CurSequence point by point, and opens the next
 * sequence once the current one is full. gridData and saveRefusal read sequences 1..CurSequence
 * back out of the table, and the refusal runs the formatted file through the grid parser.
 */
#include "GridConstruction.h"

#include <algorithm>
#include <cstring>

namespace zeltran {

GridConstruction::GridConstruction(const Session& s) {
    reset(s);
}

void GridConstruction::reset(const Session& s) {
    Selecting = false;
    Numbering = false;
    SelectionStarted = false;
    CurSequence = 1;
    NumberedCount = 0;
    // Clamped so that gridData and point never read past the table's MaxGridPoints columns.
    PointsPerSeq = std::clamp<int>(s.NumGridPoints, 0, MaxGridPoints);
    std::memset(m_selected, 0, sizeof m_selected);
    std::memset(m_numbered, 0, sizeof m_numbered);
    // Row 0 and column 0 are copied too, so every place not yet numbered holds the point of the
    // grid in force.
    for (int q = 0; q <= MaxSequences; ++q)
        for (int k = 0; k <= MaxGridPoints; ++k)
            m_points[q][k] = s.GridPoints[q][k];
}

bool GridConstruction::inTable(int spoke, int ring) {
    // This checks the array bounds, not the wheel in force. Spoke 0 is refused, so row 0 of each
    // array is never reached through this check.
    return spoke >= 1 && spoke <= MaxSpokes && ring >= 0 && ring <= MaxRings;
}

// NumberedCount goes back to 0, so canSave turns false. CurSequence, m_numbered and the table keep
// their values until the next startNumbering or reset.
void GridConstruction::startSelection() {
    Selecting = true;
    Numbering = false;
    NumberedCount = 0;
    SelectionStarted = true;
    std::memset(m_selected, 0, sizeof m_selected);
}

GridConstruction::SelectResult GridConstruction::toggleSelected(int spoke, int ring) {
    if (!Selecting || !inTable(spoke, ring))
        return SelectResult::Ignored;
    bool& sel = m_selected[spoke][ring];
    // Only adding a node is capped; a selected node can always be deselected, even at the cap.
    if (!sel && selectedCount() >= MaxGridPoints)
        return SelectResult::TooMany;
    sel = !sel;
    return sel ? SelectResult::Selected : SelectResult::Deselected;
}

void GridConstruction::startNumbering(int numSpokes, int numRings) {
    if (!SelectionStarted)
        return;
    Selecting = false;
    Numbering = true;
    PointsPerSeq = 0;
    std::memset(m_numbered, 0, sizeof m_numbered);
    // Only nodes inside the wheel in force are counted. A node left selected beyond a smaller
    // wheel stays selected but is not part of a sequence.
    for (int sp = 1; sp <= std::min(numSpokes, MaxSpokes); ++sp)
        for (int r = 0; r <= std::min(numRings, MaxRings); ++r)
            if (m_selected[sp][r])
                ++PointsPerSeq;
}

GridConstruction::NumberResult GridConstruction::numberNode(int spoke, int ring) {
    NumberResult res;
    if (!Numbering || Selecting || !inTable(spoke, ring) || !m_selected[spoke][ring])
        return res;
    // A full sequence turns the next click into number 1 of a new sequence. Example: with 3
    // selected nodes, clicks on A, B and C fill sequence 1; a fourth click, even on A again,
    // starts sequence 2.
    const bool complete = NumberedCount == PointsPerSeq;
    if (m_numbered[spoke][ring] && !complete)
        return res;
    if (complete) {
        // The sequence table ends with the tenth sequence: a further number
        // would have no place.
        if (CurSequence >= MaxSequences) {
            res.kind = NumberResult::TableFull;
            return res;
        }
        NumberedCount = 0;
        CurSequence += 1;
        // Cleared so that every selected node can be numbered once more in the new sequence.
        std::memset(m_numbered, 0, sizeof m_numbered);
        res.newSequence = true;
    }
    NumberedCount += 1;
    // Numbers are 1-based, matching point() and the k loop in gridData.
    m_points[CurSequence][NumberedCount] = TGridPoint{spoke, ring};
    m_numbered[spoke][ring] = true;
    res.kind = NumberResult::Numbered;
    res.number = NumberedCount;
    return res;
}

// An unfinished last sequence is written whole: its places not yet numbered carry the table's old
// points.
GridData GridConstruction::gridData(const Session& s) const {
    GridData g;
    g.numSpokes = s.NumSpokes;
    g.numRings = s.NumRings;
    g.pointsPerSeq = PointsPerSeq;
    g.numSequences = CurSequence;
    for (int r = 1; r <= std::min<int>(s.NumRings, MaxRings); ++r)
        g.radii.append(s.RingRadius[r]);
    for (int q = 1; q <= CurSequence; ++q) {
        QList<TGridPoint> seq;
        for (int k = 1; k <= PointsPerSeq; ++k)
            seq.append(m_points[q][k]);
        g.sequences.append(seq);
    }
    return g;
}

QString GridConstruction::saveRefusal(const Session& s) const {
    if (PointsPerSeq < MinGridPoints)
        return QStringLiteral("A grid needs at least %1 points in a sequence; this one has %2.\n"
                              "Select more nodes, then number them.")
            .arg(MinGridPoints)
            .arg(PointsPerSeq);
    GridData back;
    // The file is formatted and parsed back under NewGridFileName, so only the parser's own
    // verdict decides whether it would load.
    const Status st =
        ParseGridFile(FormatGridFile(gridData(s)), QString::fromLatin1(NewGridFileName), back);
    return st.ok() ? QString() : st.message();
}

QString SavedGridMessage(const QString& path, const Session& s) {
    QString without, with;
    const auto name = [&](int entry, QString& out) {
        // The table's own lines are good; a bad one names no file.
        const QString line = s.GridTable[entry].trimmed();
        // A line without a space gives indexOf -1, and left(-1) returns the whole trimmed line.
        out = line.left(line.indexOf(QLatin1Char(' ')));
    };
    name(0, without);
    name(1, with);
    return QStringLiteral("The grid is saved as %1.\n\n"
                          "To test with it, copy it over %2 (the grid without the parafoveal "
                          "ring) or over %3 (the grid with it) in the same folder, after keeping "
                          "a copy of that file. The program reads %2 when it starts, and the "
                          "other grid when \"Parafoveal ring?\" is switched in the parameters.")
        .arg(path, without, with);
}

int GridConstruction::selectedCount() const {
    int n = 0;
    // Every cell is counted, including those outside the wheel in force, so the cap in
    // toggleSelected applies to the whole selection.
    for (const auto& row : m_selected)
        n += int(std::count(std::begin(row), std::end(row), true));
    return n;
}

bool GridConstruction::isSelected(int spoke, int ring) const {
    return inTable(spoke, ring) && m_selected[spoke][ring];
}

bool GridConstruction::isNumbered(int spoke, int ring) const {
    return inTable(spoke, ring) && m_numbered[spoke][ring];
}

TGridPoint GridConstruction::point(int seq, int k) const {
    // Out-of-range indices give NoPoint instead of reading outside the table.
    if (seq < 1 || seq > MaxSequences || k < 1 || k > MaxGridPoints)
        return NoPoint;
    return m_points[seq][k];
}

} // namespace zeltran
