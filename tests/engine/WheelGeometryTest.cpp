// Wheel layout, conversions and pointer clearance against hand-computed values.
#include "WheelGeometry.h"

#include "SharedRoutines.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zeltran;

namespace {

constexpr double Pi = 3.14159265358979323846;

// Default settings: 16 spokes, 8 rings at 10..80, field 8°, wheel 9°.
struct WheelFixture : ::testing::Test {
    Session s;
    WheelGeometry g;
    void layout(int w, int h) { g.ComputeGeometry(s, w, h); }
};

TEST(RoundEvenTest, HalvesGoToTheEvenNeighbourAndExtremesAreBounded) {
    EXPECT_EQ(RoundEven(2.5), 2);
    EXPECT_EQ(RoundEven(3.5), 4);
    EXPECT_EQ(RoundEven(-2.5), -2);
    EXPECT_EQ(RoundEven(2.5000001), 3);
    EXPECT_EQ(RoundEven(std::nan("")), 0);
    EXPECT_EQ(RoundEven(1e300), std::numeric_limits<int>::max());
    EXPECT_EQ(TruncInt(-3.9), -3);
    EXPECT_EQ(TruncInt(-1e300), std::numeric_limits<int>::min());
}

TEST_F(WheelFixture, FullHdLayoutWithTheDefaults) {
    s.FieldSize = 5; // a retrieved test's field is replaced by the settings in force
    layout(1920, 1080);
    EXPECT_EQ(g.MinSide, 1080);
    EXPECT_EQ(g.CX, 960);
    EXPECT_EQ(g.CY, 540);
    // trunc(540 × cos(π/64)) = trunc(539.349)
    EXPECT_EQ(g.R, 539);
    EXPECT_FLOAT_EQ(s.FieldSize, 8);
    EXPECT_FLOAT_EQ(s.WheelSize, 9);
    EXPECT_DOUBLE_EQ(g.PxPerArcmin, 539.0 / 540);
    EXPECT_EQ(g.BaseLetterPx, 5);
    EXPECT_EQ(g.MaxLetterPx, 21); // 21' × 0.998 px
    EXPECT_DOUBLE_EQ(g.PointerApex, 0.3 * 539);
    // The outer ring at 8/9 of R, ring i at i/8 of it.
    EXPECT_NEAR(g.RingR[8], 539.0 * 8 / 9, 1e-3);
    for (int i = 0; i <= 8; ++i)
        EXPECT_NEAR(g.RingR[i], 539.0 * 8 / 9 * i / 8, 1e-3) << "ring " << i;
    EXPECT_EQ(g.Node[1][8], QPoint(1439, 540)); // right
    EXPECT_EQ(g.Node[5][8], QPoint(960, 61));   // up: spokes go counter-clockwise
    EXPECT_EQ(g.Node[9][8], QPoint(481, 540));  // left
    EXPECT_EQ(g.Node[13][4], QPoint(960, 780)); // down, ring 4 at 239.56 px
    EXPECT_EQ(g.Node[3][2], QPoint(1045, 455)); // 45°, 119.78 px
    EXPECT_EQ(g.Node[7][0], QPoint(960, 540));
    EXPECT_EQ(g.LabelSize, 11); // trunc(sin(π/16) × 59.89)
    EXPECT_EQ(g.FixOuter, 30);  // half a degree: 29.94 px
    EXPECT_EQ(g.FixInner, 5);   // 5': 4.99 px
    EXPECT_EQ(g.PointerCount, 8);
    EXPECT_DOUBLE_EQ(g.PointerStart, Pi / 8);
    EXPECT_DOUBLE_EQ(g.PointerSpacing, Pi / 4);
}

TEST_F(WheelFixture, BaseLetterIsFiveMinutesRoundedHalfToEven) {
    struct Case {
        int w, h, r, base;
    } cases[] = {
        {1920, 1080, 539, 5},  // 4.99
        {800, 800, 399, 4},    // 3.69
        {640, 480, 239, 2},    // 2.21
        {3840, 2160, 1078, 10} // 9.98
    };
    for (const Case& c : cases) {
        layout(c.w, c.h);
        EXPECT_EQ(g.R, c.r) << c.w << "x" << c.h;
        EXPECT_EQ(g.BaseLetterPx, c.base) << c.w << "x" << c.h;
        EXPECT_EQ(g.BaseLetterPx, RoundEven(5.0 * g.R / 540));
    }
    // Windows that place the wheel themselves: exact halves.
    layout(1920, 1080);
    g.R = 270; // 2.5 px
    g.ComputeScales(s);
    EXPECT_EQ(g.BaseLetterPx, 2);
    g.R = 378; // 3.5 px
    g.ComputeScales(s);
    EXPECT_EQ(g.BaseLetterPx, 4);
}

TEST_F(WheelFixture, RingsFollowTheRelativeRadiiOfTheGrid) {
    s.NumRings = 4;
    s.RingRadius = {};
    s.RingRadius[1] = 5;
    s.RingRadius[2] = 15;
    s.RingRadius[3] = 30;
    s.RingRadius[4] = 60;
    s.NumSpokes = 8;
    layout(1000, 1000);
    const double outer = g.RingR[4];
    EXPECT_NEAR(outer, g.R * 8.0 / 9, 1e-3);
    EXPECT_NEAR(g.RingR[1], outer / 12, 1e-3);
    EXPECT_NEAR(g.RingR[2], outer / 4, 1e-3);
    EXPECT_NEAR(g.RingR[3], outer / 2, 1e-3);
    EXPECT_FLOAT_EQ(g.RingR[5], 0);
    // 8 spokes: spoke 3 points up.
    EXPECT_EQ(g.Node[3][4], QPoint(500, 500 - RoundEven(outer)));
    EXPECT_NEAR(s.SpokeStep, Pi / 4, 1e-12);
    PolarPos p = g.NodeToPolar(3, 2);
    EXPECT_FLOAT_EQ(p.Direction, 90);
    EXPECT_FLOAT_EQ(p.Eccentric, 2);
}

TEST_F(WheelFixture, PolarAndPixelConvertBothWays) {
    layout(1920, 1080);
    EXPECT_EQ(g.PolarToPixel(0, 8), QPoint(1439, 540));
    EXPECT_EQ(g.PolarToPixel(90, 4), QPoint(960, 300));
    EXPECT_EQ(g.PolarToPixel(180, 0), QPoint(960, 540));
    const PolarPos centre = g.PixelToPolar(QPoint(960, 540));
    EXPECT_FLOAT_EQ(centre.Direction, 0);
    EXPECT_FLOAT_EQ(centre.Eccentric, 0);

    // Round trip: the error is at most what a pixel's rounding can cause.
    const double degPerPx = g.FieldSize / g.RingR[8];
    for (double dir = 0; dir < 360; dir += 7.5) {
        for (double ecc : {0.5, 1.0, 2.7, 4.0, 8.0}) {
            const QPoint px = g.PolarToPixel(dir, ecc);
            const PolarPos back = g.PixelToPolar(px);
            EXPECT_NEAR(back.Eccentric, ecc, 0.75 * degPerPx) << dir << " " << ecc;
            double dd = std::fabs(back.Direction - dir);
            dd = std::min(dd, 360 - dd);
            const double rho = ecc / degPerPx;
            EXPECT_LE(dd, std::atan(0.75 / rho) * 180 / Pi + 1e-4) << dir << " " << ecc;
            EXPECT_GE(back.Direction, 0);
            EXPECT_LT(back.Direction, 360);
        }
    }
    // Nodes convert to their spoke angle and ring eccentricity.
    ComputeWheelGeometry(s);
    for (int sp = 1; sp <= 16; ++sp) {
        for (int r = 1; r <= 8; ++r) {
            const PolarPos n = g.NodeToPolar(sp, r);
            EXPECT_FLOAT_EQ(n.Direction, float(s.SpokeAngle[sp]));
            EXPECT_FLOAT_EQ(n.Eccentric, float(s.RingEcc[r]));
            const PolarPos viaPx = g.PixelToPolar(g.Node[sp][r]);
            EXPECT_NEAR(viaPx.Eccentric, n.Eccentric, 0.75 * degPerPx);
        }
    }
}

TEST_F(WheelFixture, PixelToNodeFindsTheNearestNode) {
    layout(1920, 1080);
    EXPECT_EQ(g.PixelToNode(QPoint(960, 540)), (TGridPoint{1, 0}));
    EXPECT_EQ(g.PixelToNode(g.Node[5][3] + QPoint(3, -2)), (TGridPoint{5, 3}));
    EXPECT_EQ(g.PixelToNode(g.Node[16][8]), (TGridPoint{16, 8}));
    // Near the centre the ring is 0 and the spoke becomes 1.
    EXPECT_EQ(g.PixelToNode(QPoint(960, 540 - 20)), (TGridPoint{1, 0}));
    // Beyond the outer ring: the outer ring.
    EXPECT_EQ(g.PixelToNode(QPoint(960 + 530, 540)), (TGridPoint{1, 8}));
    // Exactly halfway between two rings goes outward.
    g.RingR[2] = 100;
    g.RingR[3] = 150;
    EXPECT_EQ(g.PixelToNode(QPoint(960 + 125, 540)).Ring, 3);
    EXPECT_EQ(g.PixelToNode(QPoint(960 + 124, 540)).Ring, 2);
    EXPECT_EQ(g.PixelToNode(QPoint(960 - 126, 540)), (TGridPoint{9, 3}));
}

TEST_F(WheelFixture, RotatePointTurnsClockwiseOnTheScreenForPositiveAngles) {
    layout(1920, 1080);
    // dx = 100, dy = 0 rotated by π/2: (CX + round(100 cos), CY + round(−100 sin)).
    EXPECT_EQ(g.RotatePoint(1060, 540, Pi / 2), QPoint(960, 440));
    EXPECT_EQ(g.RotatePoint(960, 440, Pi / 2), QPoint(860, 540));
    EXPECT_EQ(g.RotatePoint(1060, 540, 0), QPoint(1060, 540));
    EXPECT_EQ(g.RotatePoint(1030, 580, 2 * Pi), QPoint(1030, 580));
}

TEST_F(WheelFixture, LetterSizeGrowsTwoMinutesPerDegreeUnlessConstant) {
    layout(1920, 1080);
    const QPoint centre(960, 540);
    EXPECT_EQ(g.LetterSize(s, centre), 5);
    EXPECT_EQ(g.LetterSize(s, centre + QPoint(300, 0)), 15);  // 10 + 5
    EXPECT_EQ(g.LetterSize(s, centre + QPoint(0, -450)), 20); // 15 + 5
    s.SizeAdjust = 2.5f;                                      // 12.5 + 10
    EXPECT_EQ(g.LetterSize(s, centre + QPoint(300, 0)), 22);  // 22.5 → 22
    s.ConstLetSize = true;
    for (QPoint p : {centre, centre + QPoint(300, 0), g.Node[7][8]})
        EXPECT_EQ(g.LetterSize(s, p), 12) << p.x() << "," << p.y(); // 12.5 → 12
}

TEST_F(WheelFixture, PointerOverlapOnAnAxisAndBetweenPointers) {
    layout(1920, 1080);
    // Pointers sit at screen angles 22.5° + k × 45°: the even spokes lie on
    // their axes, the odd spokes halfway between.
    for (int r = 3; r <= 8; ++r) {
        EXPECT_TRUE(g.PointerOverlap(s, g.Node[2][r])) << "spoke 2 ring " << r;
        EXPECT_TRUE(g.PointerOverlap(s, g.Node[8][r])) << "spoke 8 ring " << r;
        EXPECT_FALSE(g.PointerOverlap(s, g.Node[1][r])) << "spoke 1 ring " << r;
        EXPECT_FALSE(g.PointerOverlap(s, g.Node[7][r])) << "spoke 7 ring " << r;
    }
    // On an axis but inside the tip: the tip is 161.7 px out, far from a letter.
    EXPECT_FALSE(g.PointerOverlap(s, g.Node[2][1]));
    EXPECT_FALSE(g.PointerOverlap(s, g.Node[2][2]));
    EXPECT_FALSE(g.PointerOverlap(s, QPoint(960, 540)));
    // On the axis 10 px short of the tip (151.7 px out).
    s.SizeAdjust = 2; // round(5.06 + 10) = 15, half 7.5 < 10
    const double a = Pi / 8;
    auto onAxis = [&](double d, double off) {
        return QPoint(960 + RoundEven(std::cos(a + off) * d),
                      540 + RoundEven(std::sin(a + off) * d));
    };
    EXPECT_FALSE(g.PointerOverlap(s, onAxis(g.PointerApex - 10, 0)));
    s.SizeAdjust = 4; // round(5.06 + 20) = 25, half 12.5 > 10
    EXPECT_TRUE(g.PointerOverlap(s, onAxis(g.PointerApex - 10, 0)));
    s.SizeAdjust = 1;
    // The margin: 1.5 × the drawn half angle (4.22°). At 300 px a letter is
    // 15 px: 5° off the axis leaves 4.1 px (touching), 8° leaves 19.8 px.
    EXPECT_TRUE(g.PointerOverlap(s, onAxis(300, 5 * Pi / 180)));
    EXPECT_FALSE(g.PointerOverlap(s, onAxis(300, 8 * Pi / 180)));
    EXPECT_TRUE(g.PointerOverlap(s, onAxis(300, -5 * Pi / 180)));
    EXPECT_FALSE(g.PointerOverlap(s, onAxis(300, -8 * Pi / 180)));
}

TEST_F(WheelFixture, PointerDistanceIsTheFreeRoomAroundAPoint) {
    layout(1920, 1080);
    EXPECT_NEAR(g.PointerDistance(QPoint(960, 540)), g.PointerApex, 1e-9);
    // Between pointers near the rim the rim is nearer.
    const QPoint nearRim(960 + 530, 540);
    EXPECT_NEAR(g.PointerDistance(nearRim), 539 - 530, 1e-9);
    // Between pointers at 300 px: sin(22.5° − 4.22°) × 300.
    EXPECT_NEAR(g.PointerDistance(QPoint(1260, 540)), std::sin(Pi / 8 - 1.5 * Pi / 64) * 300, 1e-9);
    // On a pointer, in its margin, or outside the disc: none.
    EXPECT_EQ(g.PointerDistance(g.Node[2][6]), 0);
    EXPECT_EQ(g.PointerDistance(QPoint(960 + 600, 540)), 0);
}

TEST_F(WheelFixture, MinSizeAdjustSnapsUpOntoTheLadder) {
    s.SizeAdjust = 3;
    s.SizeStep = 6;
    // 2 px a minute: a 5' letter is already 10 px.
    g.R = 1080;
    s.FieldSize = 8;
    s.WheelSize = 9;
    ComputeWheelGeometry(s);
    g.ComputeScales(s);
    ASSERT_DOUBLE_EQ(g.PxPerArcmin, 2);
    g.ComputeMinSizeAdjust(s);
    EXPECT_FLOAT_EQ(s.MinSizeAdjust, 1);
    EXPECT_EQ(s.MinSizeStep, 1);
    EXPECT_FLOAT_EQ(s.SizeAdjust, 1);
    EXPECT_EQ(s.SizeStep, 1);

    // Full HD: 10 / (5 × 0.998) = 2.004, so the next step up, 2.5 (step 5).
    layout(1920, 1080);
    g.ComputeMinSizeAdjust(s);
    EXPECT_FLOAT_EQ(s.MinSizeAdjust, 2.5f);
    EXPECT_EQ(s.MinSizeStep, 5);
    EXPECT_FLOAT_EQ(s.SizeAdjust, 2.5f);
    EXPECT_EQ(s.SizeStep, 5);

    // Beyond the ladder: the factor itself, the step stays.
    g.R = 30;
    g.ComputeScales(s);
    g.ComputeMinSizeAdjust(s);
    EXPECT_NEAR(s.MinSizeAdjust, 10 / (5 * 30 / 540.0), 1e-4);
    EXPECT_EQ(s.MinSizeStep, 5);
    EXPECT_FLOAT_EQ(s.SizeAdjust, s.MinSizeAdjust);
}

// The factor stored with a test is the one its letters are drawn with: a new
// minimum (at start-up, after a new test field) puts both in force together.
TEST_F(WheelFixture, TheStoredSizeAdjustmentFollowsANewMinimum) {
    s.SizeAdjust = 1.25f;
    s.TestSizeAdjust = 1.25f;
    layout(1920, 1080);
    g.ComputeMinSizeAdjust(s);
    ASSERT_FLOAT_EQ(s.SizeAdjust, 2.5f);
    EXPECT_FLOAT_EQ(s.TestSizeAdjust, 2.5f);
}

TEST_F(WheelFixture, DegenerateSettingsGiveFiniteLayouts) {
    s.WheelAngl = 0; // never valid, but must not divide by zero
    layout(1920, 1080);
    EXPECT_EQ(g.PxPerArcmin, 0);
    EXPECT_EQ(g.BaseLetterPx, 0);
    EXPECT_EQ(g.FixOuter, 0);
    g.ComputeMinSizeAdjust(s); // leaves the adjustment alone
    EXPECT_FLOAT_EQ(s.SizeAdjust, 1);
    const PolarPos p = g.PixelToPolar(QPoint(100, 100));
    EXPECT_EQ(p.Eccentric, 0);
    layout(0, 0);
    EXPECT_EQ(g.R, 0);
    EXPECT_EQ(g.NodePixel(99, 0), QPoint(0, 0));
}

} // namespace
