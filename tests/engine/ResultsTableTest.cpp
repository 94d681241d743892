// Rows of the results table and its printout as text lines.
#include "ResultsTable.h"
#include "Scoring.h"
#include "SharedRoutines.h"

#include <gtest/gtest.h>

namespace zeltran {
namespace {

// Four Global trials viewed at 57.3 cm. Trial slots are filled from 1, and the phase count is set
// to the last slot used.
class ResultsTableTest : public ::testing::Test {
protected:
    ResultsTableTest() {
        s.Distance = 57.3f;
        auto& r = s.rec;
        // Recording order: two at (4, 90), one at (4, 0), one at (2, 45).
        const struct {
            float dir, ecc;
            uint8_t score;
            const char *shown, *answer;
            double mm;
        } trials[] = {{90, 4, 2, "K", "K", 5},
                      {0, 4, 1, "Z", "N", 14.54},
                      {45, 2, 0, "D", "/", 3},
                      {90, 4, 2, "HOUSE", "HOUSE", 4}};
        // Pre-incremented, so the first trial lands in slot 1 and the final i, 4, becomes the
        // trial count.
        int i = 0;
        for (const auto& t : trials) {
            ++i;
            r.TrialPos[PhaseGlobal][i] = {t.dir, t.ecc};
            r.TrialScore[PhaseGlobal][i] = t.score;
            r.TrialShown[PhaseGlobal][i] = QString::fromLatin1(t.shown);
            r.TrialAnswer[PhaseGlobal][i] = QString::fromLatin1(t.answer);
            r.TrialLetSize[PhaseGlobal][i] = t.mm;
        }
        r.PhaseTrialCount[PhaseGlobal] = uint8_t(i);
    }
    Session s;
};

TEST_F(ResultsTableTest, RowsFollowTheSortedOrder) {
    MapState map;
    // PrepareResults sorts the phase's trials first, so the rows come out in that sorted order.
    PrepareResults(s, map, PhaseGlobal, NoPoint);
    const QList<QStringList> rows = ResultsTableRows(s, PhaseGlobal, UnitMUnits);
    // One title row, then one row for each of the four trials.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0], (QStringList{"Ecc", "Angle", "Shown", "Answer", "Score", "M units"}));
    // Nearest first; at 4 degrees ascending direction; the two at (4, 90)
    // keep their recording order.
    EXPECT_EQ(rows[1], (QStringList{"2.0", "45.0", "D", "/", "0.0", "2.1"}));
    // Score 1 prints as 0.5 and score 2 as 1.0. The 14.54 mm letter is 10.0 M units at this
    // distance.
    EXPECT_EQ(rows[2], (QStringList{"4.0", "0.0", "Z", "N", "0.5", "10.0"}));
    EXPECT_EQ(rows[3], (QStringList{"4.0", "90.0", "K", "K", "1.0", "3.4"}));
    EXPECT_EQ(rows[4][2], "HOUSE");
    // Column 5 holds the letter size in the chosen unit: 5 mm at 57.3 cm gives 20/120 as a Snellen
    // fraction and 0.17 as visus.
    EXPECT_EQ(ResultsTableRows(s, PhaseGlobal, UnitFraction)[3][5], "20/120");
    EXPECT_EQ(ResultsTableRows(s, PhaseGlobal, UnitVisus)[3][5], "0.17");
    EXPECT_EQ(ResultsTableRows(s, PhaseGlobal, UnitPoints)[2][5], " 41");
}

// With no Words trials recorded, only the title row is left.
TEST_F(ResultsTableTest, EmptyPhaseHasOnlyTheTitleRow) {
    EXPECT_EQ(ResultsTableRows(s, PhaseWords, UnitMM).size(), 1);
}

TEST_F(ResultsTableTest, PrintLinesAreRightAlignedInTenCharacterFields) {
    MapState map;
    PrepareResults(s, map, PhaseGlobal, NoPoint);
    // Slot 4 is the HOUSE trial. Only its shown text is replaced, so its answer still reads HOUSE.
    s.rec.TrialShown[PhaseGlobal][4] = QStringLiteral("ABCDEFGHIJKL"); // longer than a field
    const QStringList info{"Name: Doe, Jane",    "Patient ID: 7", "Test #: 3",
                           "Opt. Correction: 0", "Eye: Left",     "Dilated? No",
                           "Date: 01/02/2024"};
    const QStringList lines =
        ResultsTablePrintLines(info, ResultsTableRows(s, PhaseGlobal, UnitMM));
    // The layout is the title line, the seven info lines, a blank line, then the header and the
    // four trial rows.
    ASSERT_EQ(lines.size(), 1 + 7 + 1 + 5);
    EXPECT_EQ(lines[0], "               Z E L T R A N   T E S T");
    EXPECT_EQ(lines.mid(1, 7), info);
    EXPECT_EQ(lines[8], "");
    EXPECT_EQ(lines[9], "       Ecc     Angle     Shown    Answer     Score        mm");
    EXPECT_EQ(lines[10], "       2.0      45.0         D         /       0.0       3.0");
    // The long text is printed whole and shifts the rest of its row.
    EXPECT_EQ(lines[13], "       4.0      90.0ABCDEFGHIJKL     HOUSE       1.0       4.0");
}

} // namespace
} // namespace zeltran
