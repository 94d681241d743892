// The small routines every part of the program shares.
#include "Session.h"
#include "SharedRoutines.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QtMath>

using namespace zeltran;

// The cases pin the size ladder by its neighbours. 2.4 drops to 2, 1.59 to 1.25, 12.4 to 10 and 13
// to 12.5, so each value goes down to the step at or below it. A value already on a step, such as
// 8 or 12.5, stays. 0.5 lies below every case and is raised to 1.
TEST(SnapToSizeStep, RoundsDownOntoTheLadder) {
    Session s;
    const struct {
        float x, expected;
    } cases[] = {{2.4f, 2.0f}, {0.5f, 1.0f}, {13.0f, 12.5f}, {8.0f, 8.0f}, {1.0f, 1.0f},
                 {1.59f, 1.25f}, {12.4f, 10.0f}, {12.5f, 12.5f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(SnapToSizeStep(s, c.x), c.expected) << c.x;
}

// With 16 spokes the result always lies in 1..16, never 0. Both 0 and -16 give 16, -1 gives 15,
// and 17 and 33 give 1. A wrap of more than one turn in either direction still lands in range.
TEST(WrapSpoke, WrapsBothWays) {
    Session s;
    s.NumSpokes = 16;
    const struct {
        int i, expected;
    } cases[] = {{-1, 15}, {17, 1}, {0, 16}, {16, 16}, {1, 1}, {-16, 16}, {-17, 15}, {33, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(WrapSpoke(s, c.i), c.expected) << c.i;
}

// The angle is measured from the positive x axis and kept in [0, 2π) rather than (-π, π]. For
// example, (y=-1, x=1) gives 7π/4, not -π/4. The origin gives 0.
TEST(PolarAngle, CoversTheCircle) {
    const struct {
        double y, x, expected;
    } cases[] = {{0, 0, 0},          {0, 1, 0},
                 {1, 0, M_PI / 2},   {0, -1, M_PI},
                 {-1, 0, 3 * M_PI / 2}, {1, 1, M_PI / 4},
                 {-1, 1, 7 * M_PI / 4}, {1, -1, 3 * M_PI / 4}};
    for (const auto& c : cases) {
        const double a = PolarAngle(c.y, c.x);
        EXPECT_NEAR(a, c.expected, 1e-12) << c.y << "," << c.x;
        EXPECT_GE(a, 0);
        EXPECT_LT(a, 2 * M_PI);
    }
}

// The initialisers give Direction first, then Eccentric. Trial 3 (eccentricity 2) comes first.
// Trial 2 (direction 0, eccentricity 4) then comes before trial 1 (direction 90, eccentricity 4).
// TrialOrder is zero-based and holds 1-based trial numbers.
TEST(SortTrials, ByEccentricityThenDirectionThenNumber) {
    Session s;
    auto& r = s.rec;
    r.PhaseTrialCount[1] = 3;
    r.TrialPos[1][1] = {90, 4};
    r.TrialPos[1][2] = {0, 4};
    r.TrialPos[1][3] = {45, 2};
    SortTrials(s, 1);
    EXPECT_EQ(r.TrialOrder[0], 3);
    EXPECT_EQ(r.TrialOrder[1], 2);
    EXPECT_EQ(r.TrialOrder[2], 1);

    // Equal keys keep ascending trial number.
    r.PhaseTrialCount[2] = 4;
    r.TrialPos[2][1] = {10, 3};
    r.TrialPos[2][2] = {10, 3};
    // Trial 3, at direction 0 and eccentricity 0, sorts before the three trials with equal keys.
    r.TrialPos[2][3] = {0, 0};
    r.TrialPos[2][4] = {10, 3};
    SortTrials(s, 2);
    EXPECT_EQ(r.TrialOrder[0], 3);
    EXPECT_EQ(r.TrialOrder[1], 1);
    EXPECT_EQ(r.TrialOrder[2], 2);
    EXPECT_EQ(r.TrialOrder[3], 4);
}

// The positions are direction k*37 mod 360 and eccentricity k*7 mod 9. Across 64 trials this gives
// many equal eccentricities, so the direction tie-break is exercised many times. The loop checks
// that each neighbouring pair is in order.
TEST(SortTrials, FullPhaseIsAPermutation) {
    Session s;
    s.rec.PhaseTrialCount[0] = MaxTrials;
    for (int k = 1; k <= MaxTrials; ++k)
        s.rec.TrialPos[0][k] = {float((k * 37) % 360), float((k * 7) % 9)};
    SortTrials(s, 0);
    QSet<int> seen;
    for (int i = 0; i < MaxTrials; ++i) {
        seen.insert(s.rec.TrialOrder[i]);
        if (i > 0) {
            const auto& a = s.rec.TrialPos[0][s.rec.TrialOrder[i - 1]];
            const auto& b = s.rec.TrialPos[0][s.rec.TrialOrder[i]];
            EXPECT_TRUE(a.Eccentric < b.Eccentric ||
                        (a.Eccentric == b.Eccentric && a.Direction <= b.Direction));
        }
    }
    // The set is filled from exactly MaxTrials entries, so its size equals MaxTrials only if no
    // trial number appears twice. The order is therefore a permutation.
    EXPECT_EQ(seen.size(), MaxTrials);
}

// Entries 1..10 hold ten distinct one-letter words. The loop never sets LastStimulus, so
// PickStimulus must record its own last pick in the session for consecutive picks to differ.
TEST(PickStimulus, NeverRepeatsWhenItCanAndNeverHangs) {
    Session s;
    for (int i = 1; i <= 10; ++i)
        s.Stimuli[i] = QString(QChar('A' + i));
    QString last;
    for (int n = 0; n < 500; ++n) {
        const QString pick = PickStimulus(s, 1, 10);
        EXPECT_NE(pick, last);
        last = pick;
    }
    // First = Last gives that entry even when it repeats.
    s.Stimuli[15] = "SUN";
    s.LastStimulus = "SUN";
    // A range of one entry returns that entry even though it equals LastStimulus.
    EXPECT_EQ(PickStimulus(s, 15, 15), QStringLiteral("SUN"));
    // A range of identical words accepts the repeat instead of looping forever.
    for (int i = 15; i <= 20; ++i)
        s.Stimuli[i] = "SAME";
    s.LastStimulus = "SAME";
    EXPECT_EQ(PickStimulus(s, 15, 20), QStringLiteral("SAME"));
    // Case counts: "same" differs from "SAME".
    s.Stimuli[16] = "same";
    // Entry 15 is still "SAME", the last pick, so only entry 16, "same", differs from it. Because
    // the comparison is case-sensitive, "same" must be the one returned.
    EXPECT_EQ(PickStimulus(s, 15, 16), QStringLiteral("same"));
}

// A blank entry (an empty line of Stimuli.ini) shows the subject nothing and
// would be scored as not seen: it is never picked while the range holds a
// word, even one that repeats the last.
TEST(PickStimulus, NeverPicksABlankEntryBesideAWord) {
    Session s;
    s.Stimuli[15] = "";
    s.Stimuli[16] = "DOG";
    // An entry of spaces only counts as blank, just like the empty entries 15 and 18.
    s.Stimuli[17] = "   ";
    s.Stimuli[18] = "";
    for (int n = 0; n < 200; ++n)
        EXPECT_EQ(PickStimulus(s, 15, 18), QStringLiteral("DOG"));
    // Nothing but blanks: the range's own entry, without hanging.
    EXPECT_TRUE(PickStimulus(s, 17, 18).trimmed().isEmpty());
}

// The 32 grid points are laid out 8 across and 4 down. Four foveal trials are added, giving 36.
// Over 50 seeds, every foveal trial lands within the first 32 positions, with exactly one in each
// block of eight, and the grid points keep their relative order.
TEST(InsertFovealTrials, OneFovealTrialInEachQuarter) {
    Session s;
    s.NumGridPoints = 32;
    for (int seed = 0; seed < 50; ++seed) {
        s.rng.seed(seed);
        TGridPoint pts[MaxGridPoints + 1];
        for (int k = 1; k <= 32; ++k)
            pts[k] = TGridPoint{(k - 1) % 8 + 1, (k - 1) / 8 + 1};
        // The third argument is the capacity of the array. The return value is the new total
        // count.
        ASSERT_EQ(InsertFovealTrials(s, pts, MaxGridPoints), 36);
        int quarter[4] = {};
        int next = 1;
        for (int i = 1; i <= 36; ++i) {
            if (pts[i] == FovealPoint) {
                ASSERT_LE(i, 32);
                // Position i maps to quarter (i-1)/8. For example, position 9 falls in quarter 1
                // and position 32 in quarter 3.
                ++quarter[(i - 1) / 8];
            } else {
                // The grid points keep their order.
                EXPECT_EQ(pts[i], (TGridPoint{(next - 1) % 8 + 1, (next - 1) / 8 + 1}));
                ++next;
            }
        }
        for (int q = 0; q < 4; ++q)
            EXPECT_EQ(quarter[q], 1) << "seed " << seed << " quarter " << q;
    }
}

// When the grid plus its foveal trials would exceed the capacity, the routine returns 0 instead of
// a count. Two cases show this: 80 points against MaxGridPoints, and 61 points against MaxTrials.
TEST(InsertFovealTrials, RefusesWhatWouldNotFit) {
    Session s;
    s.NumGridPoints = 80;
    TGridPoint pts[MaxGridPoints + 1];
    EXPECT_EQ(InsertFovealTrials(s, pts, MaxGridPoints), 0);
    s.NumGridPoints = 61;
    EXPECT_EQ(InsertFovealTrials(s, pts, MaxTrials), 0);
}

// The argument is a fraction of a day, so each case divides its seconds by 86400. The text is
// minutes, then two-digit seconds, and hours are dropped: 3600+5*60+1 seconds gives "5:01".
TEST(FormatTestDuration, MinutesAndSeconds) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{3 * 60 + 7, "3:07"}, {12 * 60 + 40, "12:40"}, {0, "0:00"}, {59, "0:59"},
                 {3600 + 5 * 60 + 1, "5:01"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatTestDuration(c.seconds / 86400.0), QString::fromLatin1(c.text)) << c.seconds;
}

// ScoreCode keeps 0 and 1 and turns every other value, including 3 and -1, into 2. GrayColor
// scales levels 0..15 by 17: 7 gives 119 and 15 gives 255. The value 200, beyond 15, is used as
// the gray value itself.
TEST(SmallRoutines, ScoreCodeGrayColorFormat) {
    EXPECT_EQ(ScoreCode(0), 0);
    EXPECT_EQ(ScoreCode(1), 1);
    EXPECT_EQ(ScoreCode(2), 2);
    EXPECT_EQ(ScoreCode(3), 2);
    EXPECT_EQ(ScoreCode(-1), 2);
    Session s;
    EXPECT_EQ(GrayColor(s, 0), qRgb(0, 0, 0));
    EXPECT_EQ(GrayColor(s, 15), qRgb(255, 255, 255));
    EXPECT_EQ(GrayColor(s, 7), qRgb(119, 119, 119));
    EXPECT_EQ(GrayColor(s, 200), qRgb(200, 200, 200));
    EXPECT_EQ(FormatFixed2(1.6), QStringLiteral("1.60"));
    EXPECT_EQ(FormatFixed2(12.5), QStringLiteral("12.50"));
}

// SpokeStep is 2π/16. RingEcc[r] equals r for r in 0..8. SpokeAngle is in degrees, counted from
// spoke 1 at 0, so spoke k lies at (k-1)*22.5: spoke 2 at 22.5 and spoke 16 at 337.5.
TEST(ComputeWheelGeometry, DefaultWheel) {
    Session s; // 16 spokes, 8 rings at 10..80
    ComputeWheelGeometry(s);
    EXPECT_DOUBLE_EQ(s.SpokeStep, M_PI / 8);
    EXPECT_DOUBLE_EQ(s.PointerHalfAngle, M_PI / 64 * 1.5);
    for (int r = 0; r <= 8; ++r)
        EXPECT_NEAR(s.RingEcc[r], r, 1e-12);
    EXPECT_DOUBLE_EQ(s.SpokeAngle[2], 22.5);
    EXPECT_DOUBLE_EQ(s.SpokeAngle[16], 337.5);
}

// ResetTestRecord empties every phase and sets LocalCentre back to NoPoint. It leaves the test
// number, patient number and names alone. It calls onRecordReset exactly once. After the reset,
// FirstPhaseWithTrials reports -1.
TEST(TestRecord, ResetKeepsSubjectAndNumbers) {
    Session s;
    int repaints = 0;
    s.onRecordReset = [&] { ++repaints; };
    s.TestNum = 5;
    s.PersIndex = 9;
    s.LastName = "Doe";
    s.rec.PhaseTrialCount[3] = 4;
    s.rec.LocalCentre = {2, 2};
    EXPECT_TRUE(AnyTrials(s));
    EXPECT_TRUE(OnePhaseOnly(s));
    EXPECT_EQ(FirstPhaseWithTrials(s), 3);
    ResetTestRecord(s);
    EXPECT_FALSE(AnyTrials(s));
    EXPECT_EQ(FirstPhaseWithTrials(s), -1);
    EXPECT_EQ(s.rec.LocalCentre, NoPoint);
    EXPECT_EQ(s.TestNum, 5);
    EXPECT_EQ(s.PersIndex, 9);
    EXPECT_EQ(s.LastName, QStringLiteral("Doe"));
    EXPECT_EQ(repaints, 1);
}
