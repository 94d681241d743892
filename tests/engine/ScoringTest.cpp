// Phase scores, the threshold size suggestion, the node-pick rule and the
// letter-size units of the results windows.
#include "Scoring.h"

#include "GridFile.h"
#include "InMemoryScreen.h"
#include "SharedRoutines.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>

#include <initializer_list>
#include <vector>

namespace zeltran {
namespace {

struct Trial {
    float ecc;
    float dir;
    uint8_t score;
};

class ScoringTest : public ::testing::Test {
protected:
    ScoringTest() {
        s.NumRings = 8;
        s.NumSpokes = 16;
        s.FieldSize = 8;
        s.Distance = 57.3f;
    }
    void record(int phase, std::initializer_list<Trial> trials) {
        int i = 0;
        for (const Trial& t : trials) {
            ++i;
            s.rec.TrialPos[phase][i] = {t.dir, t.ecc};
            s.rec.TrialScore[phase][i] = t.score;
        }
        s.rec.PhaseTrialCount[phase] = uint8_t(i);
    }
    PhaseScore score(int phase = PhaseGlobal) { return ComputePhaseScore(s, phase); }
    Session s;
};

TEST_F(ScoringTest, FovealTrialsWeighFourThreeTwoOneThenNothing) {
    // Scores 2, 1, 0, 2 on the first four; the fifth and sixth, fully
    // recognised, add nothing to the weighted score and nothing to its maximum
    // (a sixth must not weigh -1 and take points away).
    record(PhaseGlobal, {{0, 0, 2}, {0, 0, 1}, {0, 0, 0}, {0, 0, 2}, {0, 0, 2}, {0, 0, 2}});
    const PhaseScore c = score();
    EXPECT_FLOAT_EQ(c.A, 2 * 4 + 1 * 3 + 0 * 2 + 2 * 1);
    EXPECT_FLOAT_EQ(c.E, 2 * (4 + 3 + 2 + 1));
    EXPECT_FLOAT_EQ(c.C, 1 + 0.5f + 0 + 1 + 1 + 1);
    EXPECT_FLOAT_EQ(c.G, 6);
    EXPECT_FLOAT_EQ(c.B, 0);
    EXPECT_FLOAT_EQ(c.F, 0);
    EXPECT_FLOAT_EQ(c.D, 0);
    EXPECT_FLOAT_EQ(c.H, 0);
}

TEST_F(ScoringTest, RingWeightsAndHalfCredit) {
    // One trial on each ring 1..8: full recognition earns each ring's weight,
    // a wrong answer half of it.
    record(
        PhaseGlobal,
        {{1, 0, 2}, {2, 0, 2}, {3, 0, 2}, {4, 0, 2}, {5, 0, 1}, {6, 0, 1}, {7, 0, 1}, {8, 0, 1}});
    const PhaseScore c = score();
    const float full = 6 + 4 + 4 + 3;
    const float half = (3 + 2 + 2 + 1) * 0.5f;
    EXPECT_FLOAT_EQ(c.A, full + half);
    EXPECT_FLOAT_EQ(c.E, 25);
    EXPECT_FLOAT_EQ(c.B, full + half);
    EXPECT_FLOAT_EQ(c.F, 25);
    EXPECT_FLOAT_EQ(c.C, 4 + 4 * 0.5f);
    EXPECT_FLOAT_EQ(c.G, 8);
    EXPECT_FLOAT_EQ(c.D, 6);
    EXPECT_FLOAT_EQ(c.H, 8);
    EXPECT_EQ(ScoreText(c).toStdString(), "Score: 21.0/25 (without fovea 21.0/25)\n"
                                          "Linear: 6.0/8 (without fovea 6.0/8)");
}

TEST_F(ScoringTest, PhaseWithoutTrialsScoresZero) {
    record(PhaseLocal, {{3, 0, 2}});
    EXPECT_EQ(ScoreText(score(PhaseGlobal)).toStdString(), "Score: 0.0/0 (without fovea 0.0/0)\n"
                                                           "Linear: 0.0/0 (without fovea 0.0/0)");
}

TEST_F(ScoringTest, RingIndexRoundsHalfWayToTheEvenRing) {
    // 8 rings over 8 degrees: ring = round(eccentricity); a half-way
    // eccentricity goes to the even ring, whose weight differs from the odd one.
    struct Case {
        float ecc;
        float weight; // 0: counted as foveal
    };
    const Case cases[] = {
        {0.5f, 0}, {1.4f, 6}, {1.5f, 4}, {2.5f, 4}, {3.5f, 3},
        {4.5f, 3}, {5.5f, 2}, {6.5f, 2}, {7.5f, 1}, {0.6f, 6},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.ecc);
        record(PhaseGlobal, {{k.ecc, 90, 2}});
        const PhaseScore c = score();
        if (k.weight == 0) {
            EXPECT_FLOAT_EQ(c.E, 8); // first foveal trial, 2 × 4
            EXPECT_FLOAT_EQ(c.H, 0);
        } else {
            EXPECT_FLOAT_EQ(c.E, k.weight);
            EXPECT_FLOAT_EQ(c.H, 1);
        }
    }
}

// Each ring of a grid weighs as that ring, however unequally the rings are
// spaced: a trial at a node counts on the node's own ring. The shipped grids
// have rings at 2, 3.5, 5.5 and 8 degrees (and 1 degree on the 40-point grid).
TEST_F(ScoringTest, EveryNodeWeighsAsItsOwnRing) {
    struct Case {
        const char* name;
        std::vector<float> radii;   // a file of data/ when empty
        std::vector<float> weights; // ring 1 first
    };
    const Case cases[] = {
        {"32@8x4.grd", {}, {6, 4, 4, 3}},
        {"40@8x5.grd", {}, {6, 4, 4, 3, 3}},
        // A constructed grid: rings crowded inwards, then wide apart.
        {"crowded", {10, 15, 20, 80}, {6, 4, 4, 3}},
        // Equally spaced, as the default grid.
        {"equal", {10, 20, 30, 40, 50, 60, 70, 80}, {6, 4, 4, 3, 3, 2, 2, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.radii.empty()) {
            const QString name = QString::fromLatin1(k.name);
            GridData grid;
            ASSERT_TRUE(
                ParseGridFile(test::readFile(QDir(test::dataDir()).filePath(name)), name, grid)
                    .ok());
            ApplyGrid(s, grid);
        } else {
            s.NumRings = uint8_t(k.radii.size());
            for (size_t r = 0; r < k.radii.size(); ++r)
                s.RingRadius[r + 1] = k.radii[r];
        }
        ASSERT_EQ(size_t(s.NumRings), k.weights.size());
        s.MaxEccent = 8;
        s.WheelAngl = 10;
        ComputeWheelGeometry(s);
        // The places a Global run records: its screen's polar place of each node.
        InMemoryScreen screen(s, 1920, 1080);
        for (int r = 1; r <= s.NumRings; ++r) {
            SCOPED_TRACE(r);
            record(PhaseGlobal, {{screen.nodeToPolar({3, r}).Eccentric, 90, 2}});
            EXPECT_FLOAT_EQ(score().E, k.weights[r - 1]);
        }
    }
}

// Between two rings the nearer one counts; beyond the outermost ring (a
// Manual click out to the rim) the rings go on at the outermost spacing.
TEST_F(ScoringTest, BetweenUnequalRingsTheNearerCounts) {
    s.NumRings = 5;
    s.RingRadius = {0, 10, 20, 35, 55, 80}; // 1, 2, 3.5, 5.5, 8 degrees
    struct Case {
        float ecc;
        float weight; // 0: foveal
    };
    const Case cases[] = {
        {0.4f, 0}, {0.6f, 6}, {1.4f, 6}, {1.6f, 4}, {4.4f, 4}, {4.6f, 3}, {8.0f, 3}, {9.4f, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.ecc);
        record(PhaseGlobal, {{k.ecc, 90, 2}});
        EXPECT_FLOAT_EQ(score().E, k.weight == 0 ? 8 : k.weight);
    }
}

TEST_F(ScoringTest, RingsNineAndTenWeighOne) {
    s.NumRings = 10;
    s.FieldSize = 10;
    record(PhaseGlobal, {{8, 0, 2}, {9, 0, 2}, {10, 0, 1}});
    const PhaseScore c = score();
    EXPECT_FLOAT_EQ(c.E, 3);
    EXPECT_FLOAT_EQ(c.A, 1 + 1 + 0.5f);
    EXPECT_EQ(RingWeight(9), 1);
    EXPECT_EQ(RingWeight(10), 1);
}

TEST_F(ScoringTest, PrepareResultsSortsAndSuggestsThresholdSize) {
    // Threshold trials at 4 degrees, the last letter 5 mm at 57.3 cm: 30
    // minutes of arc, Snellen 20/120, so the letter was drawn at size
    // adjustment 120 / 20 - 0.4 × 4 = 4.4, which snaps down to the ladder's 4.
    record(PhaseThreshold, {{4, 45, 1}, {4, 45, 1}, {4, 45, 2}});
    s.rec.TrialLetSize[PhaseThreshold][1] = 3;
    s.rec.TrialLetSize[PhaseThreshold][2] = 4;
    s.rec.TrialLetSize[PhaseThreshold][3] = 5;
    MapState map;
    const auto adj = PrepareResults(s, map, PhaseThreshold, TGridPoint{3, 4});
    ASSERT_TRUE(adj.has_value());
    EXPECT_FLOAT_EQ(*adj, 4.0f);
    EXPECT_NEAR(map.ThresholdSnellen, 120.0, 0.05);
    EXPECT_EQ(map.CurrentPhase, PhaseThreshold);
    EXPECT_EQ(map.MapCentre, (TGridPoint{3, 4}));
    EXPECT_EQ(s.rec.TrialOrder[0], 1);
    EXPECT_EQ(s.rec.TrialOrder[2], 3);
}

TEST_F(ScoringTest, PrepareResultsSuggestsNothingElsewhere) {
    record(PhaseThreshold, {{4, 45, 2}});
    s.rec.TrialLetSize[PhaseThreshold][1] = 5;
    record(PhaseGlobal, {{4, 90, 2}, {4, 0, 2}, {2, 45, 1}});
    MapState map;
    // Another phase: sorted, but no size suggestion from its last trial.
    EXPECT_FALSE(PrepareResults(s, map, PhaseGlobal, NoPoint).has_value());
    EXPECT_EQ(map.CurrentPhase, PhaseGlobal);
    EXPECT_EQ(s.rec.TrialOrder[0], 3);
    EXPECT_EQ(s.rec.TrialOrder[1], 2);
    EXPECT_EQ(s.rec.TrialOrder[2], 1);
    // A test without a viewing distance has no visual angle to go by.
    s.Distance = 0;
    EXPECT_FALSE(PrepareResults(s, map, PhaseThreshold, NoPoint).has_value());
    // An empty Threshold phase, and a phase number out of range.
    s.Distance = 57.3f;
    s.rec.PhaseTrialCount[PhaseThreshold] = 0;
    EXPECT_FALSE(PrepareResults(s, map, PhaseThreshold, NoPoint).has_value());
    EXPECT_FALSE(PrepareResults(s, map, 7, NoPoint).has_value());
    EXPECT_EQ(map.CurrentPhase, PhaseThreshold);
}

TEST_F(ScoringTest, SnappedSuggestionStaysOnTheLadder) {
    struct Case {
        double mm;
        float ecc;
        float expected;
    };
    // 1 mm at 57.3 cm gives 1.2: onto the ladder's 1; 40 mm is far above it:
    // 12.5. 5 mm gives 5.9994, just under 6: rounding down keeps the step
    // below; at 10 degrees 4 of it is owed to eccentricity: 1.9994, so 1.6.
    const Case cases[] = {{1, 0, 1.0f}, {40, 0, 12.5f}, {5, 0, 5.0f}, {5, 10, 1.6f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mm);
        record(PhaseThreshold, {{k.ecc, 0, 2}});
        s.rec.TrialLetSize[PhaseThreshold][1] = k.mm;
        MapState map;
        EXPECT_FLOAT_EQ(PrepareResults(s, map, PhaseThreshold, NoPoint).value_or(-1), k.expected);
    }
}

TEST_F(ScoringTest, NodePickRule) {
    s.rec.ScoreMap[PhaseGlobal][3][2] = 2;
    s.rec.ScoreMap[PhaseGlobal][4][2] = 1;
    s.rec.ScoreMap[PhaseGlobal][5][8] = 2;
    for (int sp = 1; sp <= 16; ++sp)
        s.rec.ScoreMap[PhaseGlobal][sp][0] = 2;
    s.rec.ScoreMap[PhaseLocal][6][3] = 2;
    MapState map;
    map.CurrentPhase = PhaseGlobal;
    struct Case {
        TGridPoint node;
        bool accepted;
    };
    const Case cases[] = {
        {{3, 2}, true},   // recognised, inside
        {{4, 2}, false},  // half recognised only
        {{5, 8}, false},  // on the largest circle
        {{1, 0}, false},  // the fovea
        {{6, 3}, false},  // recognised in another phase only
        {{0, 2}, false},  // no such spoke
        {{17, 2}, false}, // beyond the spokes
        {{3, 11}, false}, // beyond the rings
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.node.Spoke << "," << k.node.Ring);
        EXPECT_EQ(NodePickAccepted(s, map, k.node), k.accepted);
    }
    map.SelectedPoint = {3, 2};
    EXPECT_FALSE(NodePickAccepted(s, map, {3, 2}));
}

TEST(LetterUnits, ConversionsOfTheTable) {
    struct Case {
        double mm;
        double distance;
        int unit;
        const char* text;
    };
    const Case cases[] = {
        {14.54, 57.3, UnitMM, "14.5"},    {14.54, 57.3, UnitMUnits, "10.0"},
        {14.54, 57.3, UnitPoints, " 41"}, {5, 57.3, UnitFraction, "20/120"},
        {5, 57.3, UnitVisus, "0.17"},     {1.5, 100, UnitFraction, "20/21"},
        {1.5, 100, UnitVisus, "0.97"},    {5, 0, UnitFraction, "-"}, // no viewing distance
        {0, 57.3, UnitVisus, "-"}, // an uncalibrated screen records 0 mm
        // logMAR: 1.4544 mm at 1 m is 5 minutes of arc; 5 mm at 57.3 cm is 30.
        {1.4544, 100, UnitLogMAR, "0.00"}, {5, 57.3, UnitLogMAR, "0.78"},
        {14.544, 100, UnitLogMAR, "1.00"}, {1.4, 100, UnitLogMAR, "-0.02"},
        {1.45, 100, UnitLogMAR, "0.00"}, // -0.0013: no minus sign on a zero
        {5, 0, UnitLogMAR, "-"},           {0, 57.3, UnitLogMAR, "-"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.mm << " mm, unit " << k.unit);
        EXPECT_EQ(FormatLetterSize(k.mm, k.distance, k.unit).toStdString(), k.text);
    }
    EXPECT_NEAR(SnellenDenominator(5, 57.3), 120.0, 0.05);
    EXPECT_EQ(LetterUnitName(UnitVisus), "Visus");
    EXPECT_EQ(LetterUnitName(UnitLogMAR), "logMAR");
}

} // namespace
} // namespace zeltran
