#pragma once
// The contents of the results table and its printout as text lines, free
// of widgets.

#include "Session.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace zeltran {

inline constexpr int TableColumns = 6;
// Titles of columns 0..4; column 5 is titled with the chosen unit.
extern const std::array<const char*, 5> TableTitles;
// Share of the table's width given to each column.
extern const std::array<float, TableColumns> TableColFrac;

// The title row and one row per trial of the phase, in rec.TrialOrder (run
// SortTrials or PrepareResults first), letter sizes in the given unit.
QList<QStringList> ResultsTableRows(const Session& s, int phase, int unit);

// One printed row: every cell right-aligned in a field of 10 characters; a
// longer text is kept whole and pushes the rest of the row to the right.
QString PrintedTableRow(const QStringList& cells);

// The printed page as lines: the title, the information lines, an empty
// line, then the table rows.
QStringList ResultsTablePrintLines(const QStringList& info, const QList<QStringList>& rows);

inline constexpr const char* PrintTitle = "               Z E L T R A N   T E S T";

} // namespace zeltran
