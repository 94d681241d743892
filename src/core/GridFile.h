#pragma once
// Grid files: spokes, rings, relative ring radii and point sequences.

#include "Session.h"
#include "Status.h"

#include <QList>
#include <QString>

namespace zeltran {

// Splits a grid table line "file description" into its two parts. On a bad
// line the message is shown, false returned and the outputs left unchanged.
bool SplitGridLine(const QString& line, QString& fileName, QString& comment);

// The fewest points a sequence of a grid file may have.
inline constexpr int MinGridPoints = 12;

// The contents of a grid file.
struct GridData {
    int numSpokes = 0;
    int numRings = 0;
    int pointsPerSeq = 0;
    int numSequences = 0;
    QList<float> radii;                 // numRings entries, ring 1 first
    QList<QList<TGridPoint>> sequences; // numSequences lists of pointsPerSeq points
};

// Parses grid file text; fileName only names the file in messages.
// "Bad grid file <name>" for counts out of range, "Cannot read file <name>"
// for a short or malformed file.
Status ParseGridFile(const QByteArray& bytes, const QString& fileName, GridData& out);

// Reads s.GridFileName from the working folder into the session's grid.
// The session is changed only when the whole file is good.
Status ReadGridFile(Session& s);

// Puts a parsed grid in force.
void ApplyGrid(Session& s, const GridData& grid);

// Fixed-width grid text: counts in 4, 4, 5, 4 characters, radii in 5 with no
// decimals, points as two 5-character fields.
QByteArray FormatGridFile(const GridData& grid);

// Writes a grid file; shows "Cannot write grid file" on failure.
bool WriteGridFile(const QString& path, const GridData& grid);

} // namespace zeltran
