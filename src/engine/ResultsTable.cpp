/*
 * Builds the results table as rows of strings, one row per trial in the order SortTrials left in
 * rec.TrialOrder, and prints those rows as fixed-width text lines below a title and the
 * information lines.
 */
#include "ResultsTable.h"

#include "Scoring.h"

#include <algorithm>

namespace zeltran {

const std::array<const char*, 5> TableTitles = {"Ecc", "Angle", "Shown", "Answer", "Score"};
const std::array<float, TableColumns> TableColFrac = {0.1f, 0.18f, 0.15f, 0.15f, 0.1f, 0.2f};

QList<QStringList> ResultsTableRows(const Session& s, int phase, int unit) {
    QList<QStringList> rows;
    QStringList title;
    for (const char* t : TableTitles)
        title << QString::fromLatin1(t);
    title << LetterUnitName(unit);
    rows << title;
    // A phase out of range yields only the title row.
    if (phase < 0 || phase >= NumPhases)
        return rows;
    const int n = std::min<int>(s.rec.PhaseTrialCount[phase], MaxTrials);
    for (int r = 0; r < n; ++r) {
        // TrialOrder maps a display position to a 1-based trial index of the phase.
        const int i = s.rec.TrialOrder[r];
        if (i < 1 || i > n)
            continue; // TrialOrder belongs to another phase; never read past
        const TrialPosition& pos = s.rec.TrialPos[phase][i];
        // The stored score is halved for display: 2 reads "1.0", 1 reads "0.5", 0 reads "0.0".
        rows << QStringList{QString::asprintf("%3.1f", double(pos.Eccentric)),
                            QString::asprintf("%3.1f", double(pos.Direction)),
                            s.rec.TrialShown[phase][i],
                            s.rec.TrialAnswer[phase][i],
                            QString::asprintf("%.1f", s.rec.TrialScore[phase][i] * 0.5),
                            FormatLetterSize(s.rec.TrialLetSize[phase][i], s.Distance, unit)};
    }
    return rows;
}

QString PrintedTableRow(const QStringList& cells) {
    QString line;
    for (const QString& c : cells)
        line += c.rightJustified(10, QLatin1Char(' '), false);
    return line;
}

QStringList ResultsTablePrintLines(const QStringList& info, const QList<QStringList>& rows) {
    // The title line goes first, then the information lines and an empty line, then the table
    // rows.
    QStringList lines{QString::fromLatin1(PrintTitle)};
    lines << info << QString();
    for (const QStringList& row : rows)
        lines << PrintedTableRow(row);
    return lines;
}

} // namespace zeltran
