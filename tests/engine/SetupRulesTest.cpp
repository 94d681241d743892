// Calibration, test parameters, gray-level contrast and the size ladder:
// the rules of the set-up windows, without any window.
#include "CalibrationRules.h"
#include "GrayContrast.h"
#include "MessageBox.h"
#include "ParameterRules.h"
#include "Session.h"
#include "SessionFile.h"
#include "SizeLadder.h"
#include "TestUtil.h"
#include "TypedNumber.h"
#include "WheelGeometry.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

using namespace zeltran;

namespace {
// Each test gets a fresh Session s. SetUp clears the message history and any queued answers, so a
// test's checks on MessageBox::texts() see only the boxes that test raised.
class SetupRules : public ::testing::Test {
protected:
    void SetUp() override {
        MessageBox::clearHistory();
        MessageBox::clearAnswers();
    }
    Session s;
};
} // namespace

// ---- Calibration --------------------------------------------------------

TEST_F(SetupRules, TwentyCentimetresAtNineDegreesGiveSixtyThreePointOne) {
    // The distance depends on WheelAngl, so the angle is set before the diameter is accepted. The
    // expected 63.1 matches half the diameter over tan of the angle, 10 / tan 9° = 63.14, kept
    // with one decimal.
    s.WheelAngl = 9;
    ASSERT_TRUE(AcceptMeasuredDiameter(s, QStringLiteral("20")));
    EXPECT_FLOAT_EQ(s.WheelDiam, 20.0f);
    EXPECT_FLOAT_EQ(s.ViewerDist, 63.1f); // 63.14, as the settings file keeps it
    EXPECT_TRUE(s.SessionChanged);
    EXPECT_TRUE(CalibrationUsable(s));
}

// Usability flips between 1.55 and 1.56. Zero and negative diameters are valid numbers but never
// usable.
TEST_F(SetupRules, DiametersAroundTheFiveCentimetreLimit) {
    struct Case {
        const char* text;
        bool usable;
    } cases[] = {// the diameter is kept with one decimal, as the settings file has it
                 {"1.5", false}, {"1.55", false}, {"1.56", true},
                 {"1.59", true}, {"0", false},    {"-20", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Every text here parses, so AcceptMeasuredDiameter returns true even for 0 and -20.
        // CalibrationUsable judges the result on its own, and ViewerDist is printed when it
        // disagrees.
        ASSERT_TRUE(AcceptMeasuredDiameter(s, QString::fromLatin1(c.text)));
        EXPECT_EQ(CalibrationUsable(s), c.usable) << s.ViewerDist;
    }
}

// The starting values are set by hand and SessionChanged starts false. Any write by a refused text
// would therefore show up in one of the three checks.
TEST_F(SetupRules, TextThatIsNoUsableNumberChangesNothing) {
    s.WheelDiam = 30;
    s.ViewerDist = 94.7f;
    // Some of these are not numbers at all. Others mix separators, carry a unit, or cannot be held
    // as a finite float: 1e39 exceeds the float maximum of about 3.4e38.
    for (const char* text : {"", "abc", "2,5,1", "2.5,1", ",", "20 cm", "inf", "nan", "1e39"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(AcceptMeasuredDiameter(s, QString::fromLatin1(text)));
        EXPECT_FLOAT_EQ(s.WheelDiam, 30.0f);
        EXPECT_FLOAT_EQ(s.ViewerDist, 94.7f);
        EXPECT_FALSE(s.SessionChanged);
    }
}

// A German or French keyboard types a decimal comma: every typed number
// takes it as well as a point.
TEST_F(SetupRules, TypedNumbersTakeADecimalComma) {
    // A comma counts as the decimal point only when it is the one separator. Surrounding spaces
    // are trimmed, and an exponent still works after the comma (1,5e1 = 15). A comma together with
    // a point, or any repeated separator, gives no value.
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {{"30,5", 30.5},   {" 30,5 ", 30.5}, {"30.5", 30.5},  {",5", 0.5},
                 {"-1,25", -1.25}, {"1,5e1", 15.0},  {"1,000.5", {}}, {"1,2,3", {}},
                 {"1.2.3", {}},    {"", {}},         {"x", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto v = ParseTypedReal(QString::fromLatin1(c.text));
        ASSERT_EQ(v.has_value(), c.value.has_value());
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.value);
        }
    }
    // The same comma rule reaches the diameter, the seconds and the test-field parsers.
    s.WheelAngl = 9;
    ASSERT_TRUE(AcceptMeasuredDiameter(s, QStringLiteral("30,5")));
    EXPECT_FLOAT_EQ(s.WheelDiam, 30.5f);
    EXPECT_FLOAT_EQ(*ParseSeconds(QStringLiteral("0,1")), 0.1f);
    EXPECT_FLOAT_EQ(*ParseTestField(QStringLiteral("7,5")), 7.5f);
}

// FormatDiameter pads to four characters with one decimal: 0 gives " 0.0", and 20.04 rounds to
// "20.0".
TEST_F(SetupRules, DiameterShownWithOneDecimalInFourCharacters) {
    EXPECT_EQ(FormatDiameter(0), QStringLiteral(" 0.0"));
    EXPECT_EQ(FormatDiameter(20.04), QStringLiteral("20.0"));
}

// ---- Parameter grid -------------------------------------------------------

TEST_F(SetupRules, ParameterRowTexts) {
    // The expected list holds one text per row, in row order.
    s.SizeAdjust = 1.6f;
    s.StimDuration = 0.1f;
    s.myForegrInd = 15;
    s.myBackgrInd = 0;
    s.Contrast = 0;
    s.DelayScale = 1;
    s.MaxEccent = 8;
    s.GridIndex = 1;
    s.ConstLetSize = true;
    // The size factor has two decimals and the seconds four. The polarity row names the two gray
    // indices. A zero contrast leaves its cell empty. The last two rows show the grid index 1 and
    // the constant size flag as Yes.
    const QStringList expected = {"1.60", "0.1000", "Light on Dark (G15/G0)", "", "1.00", "8.00",
                                  "Yes",  "Yes"};
    for (int row = 0; row < NumParamRows; ++row)
        EXPECT_EQ(ParamRowText(s, row, false), expected[row]) << row;
    // With the third argument true, the parafoveal row reads N/A instead of its flag.
    EXPECT_EQ(ParamRowText(s, RowParafoveal, true), QStringLiteral("N/A"));
    // Swapping the indices flips the polarity wording and the order of the G numbers.
    std::swap(s.myForegrInd, s.myBackgrInd);
    EXPECT_EQ(ParamRowText(s, RowPolarity, false), QStringLiteral("Dark on Light (G0/G15)"));
    // A nonzero contrast is shown with two decimals, where 0 gave an empty cell.
    s.Contrast = 0.9f;
    EXPECT_EQ(ParamRowText(s, RowContrast, false), QStringLiteral("0.90"));
}

// Values above 5 are clamped to 5. Zero and "0." are kept, and spaces are trimmed. Negatives, a
// lone sign, an exponent without digits and non-numbers give no value.
TEST_F(SetupRules, TypedSecondsAreCappedAtFiveAndNegativesRefused) {
    struct Case {
        const char* text;
        std::optional<float> value;
    } cases[] = {{"7.5", 5.0f}, {"0.1", 0.1f}, {"5", 5.0f},      {"0", 0.0f},
                 {"0.", 0.0f},  {"-0.5", {}},  {"-", {}},        {"1e", {}},
                 {"abc", {}},   {"", {}},      {" 0.25 ", 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto v = ParseSeconds(QString::fromLatin1(c.text));
        ASSERT_EQ(v.has_value(), c.value.has_value());
        if (v) {
            EXPECT_FLOAT_EQ(*v, *c.value);
        }
    }
}

// Above 20 the field is clamped to 20. Zero, negatives and non-numbers give no value.
TEST_F(SetupRules, TestFieldIsCappedAtTwentyAndMustBePositive) {
    EXPECT_FLOAT_EQ(*ParseTestField(QStringLiteral("25")), 20.0f);
    EXPECT_FLOAT_EQ(*ParseTestField(QStringLiteral("6.5")), 6.5f);
    for (const char* bad : {"0", "-3", "abc", ""})
        EXPECT_FALSE(ParseTestField(QString::fromLatin1(bad))) << bad;
}

// The numbers agree with margin = field / NumRings and angle = field + margin: 20 / 8 = 2.5, and
// 20 + 2.5 = 22.5. The distance 24.142 is 10 / tan 22.5° for the 20 cm wheel.
TEST_F(SetupRules, NewTestFieldMovesRimAndViewingDistance) {
    s.NumRings = 8;
    s.WheelDiam = 20;
    ApplyTestField(s, 20);
    EXPECT_FLOAT_EQ(s.MaxEccent, 20.0f);
    EXPECT_FLOAT_EQ(s.WheelAngl, 22.5f);
    EXPECT_FLOAT_EQ(s.WheelMargin, 2.5f);
    EXPECT_FLOAT_EQ(s.ViewerDist, 24.1f); // 24.142 as the settings file keeps it

    // With 4 rings a field of 8 gives a margin of 8 / 4 = 2 and an angle of 10.
    s.NumRings = 4;
    ApplyTestField(s, 8);
    EXPECT_FLOAT_EQ(s.WheelAngl, 10.0f);
    EXPECT_FLOAT_EQ(s.WheelMargin, 2.0f);
}

// The settings file keeps the field, the wheel's angle, the distance and the
// diameter with one decimal: what is in force after a change is what the
// next session reads back, and the distance belongs to the angle in force.
TEST_F(SetupRules, FieldAndCalibrationInForceAreWhatSessionIniReadsBack) {
    // Various ring counts make field / rings produce margins with more than one decimal. The
    // fields themselves land on one decimal: 7.25 and 7.35 both become 7.3, 6.33 becomes 6.3, and
    // 25 is clamped to 20.
    const struct {
        int rings;
        const char* field;
        float maxEccent;
    } cases[] = {{8, "7.25", 7.3f}, {8, "7.35", 7.3f}, {4, "7.1", 7.1f},
                 {3, "7.1", 7.1f},  {5, "6.33", 6.3f}, {8, "25", 20.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        Session t;
        t.NumRings = uint8_t(c.rings);
        t.WheelDiam = 30;
        const auto field = ParseTestField(QString::fromLatin1(c.field));
        ASSERT_TRUE(field);
        ApplyTestField(t, *field);
        EXPECT_FLOAT_EQ(t.MaxEccent, c.maxEccent);
        Session back;
        // Format then parse must give back the exact same floats, not just near ones. That holds
        // only if the values in force already have the one-decimal form the file writes.
        ASSERT_TRUE(ParseSessionIni(back, FormatSessionIni(t)).ok());
        EXPECT_EQ(back.MaxEccent, t.MaxEccent);
        EXPECT_EQ(back.WheelAngl, t.WheelAngl);
        EXPECT_EQ(back.WheelMargin, t.WheelMargin);
        EXPECT_EQ(back.ViewerDist, t.ViewerDist);
        // The stored distance comes from the rounded angle, and stays within 0.05 of the exact
        // distance for that angle.
        EXPECT_NEAR(t.ViewerDist, ViewingDistance(t.WheelDiam, t.WheelAngl), 0.05);
    }
    // A field that the file would write as 0.0 has no scale.
    EXPECT_FALSE(ParseTestField(QStringLiteral("0.04")));

    // Diameters typed with more than one decimal (30.55, 47.123, 1.59) are rounded when accepted,
    // so they too read back exactly.
    for (const char* typed : {"30.55", "20", "1.59", "47.123"}) {
        SCOPED_TRACE(typed);
        Session t;
        t.WheelAngl = 9;
        ASSERT_TRUE(AcceptMeasuredDiameter(t, QString::fromLatin1(typed)));
        Session back;
        ASSERT_TRUE(ParseSessionIni(back, FormatSessionIni(t)).ok());
        EXPECT_EQ(back.WheelDiam, t.WheelDiam);
        EXPECT_EQ(back.ViewerDist, t.ViewerDist);
    }
}

// A stimulus shorter than one frame of the display may never reach the
// glass: the examiner would read a field defect into a test that showed
// nothing.
TEST_F(SetupRules, DurationsShorterThanOneFrameAreRefused) {
    // At 60 Hz one frame lasts 1 / 60 = 0.016667 s, so 0.0166 is refused and 0.0167 passes. At 144
    // Hz a frame is 0.00694 s, so 0.01 passes and 0.005 does not. With a rate of 0, only a zero
    // duration is refused.
    const struct {
        float seconds;
        double hz;
        bool refused;
    } cases[] = {{0, 60, true},        {0.01f, 60, true},  {0.0166f, 60, true},
                 {0.0167f, 60, false}, {0.25f, 60, false}, {0.01f, 144, false},
                 {0.005f, 144, true},  {0.02f, 0, false},  {0, 0, true}};
    for (const auto& c : cases)
        EXPECT_EQ(DurationBelowOneFrame(c.seconds, c.hz), c.refused) << c.seconds << " s, " << c.hz;
    // The message gives the one-frame duration to four decimals, 1 / 60 = 0.0167.
    EXPECT_EQ(ShortDurationMessage(60),
              QStringLiteral("A stimulus must stay on the screen for at least one display "
                             "frame: 0.0167 sec or more at 60 Hz"));
}

// The cases go E, Sloan, C, so each switch moves the range away from the previous one: tumbling E
// and Landolt C use entries 11 to 14, Sloan uses 1 to 10.
TEST_F(SetupRules, StimulusTypeSwitchesTheLetterRange) {
    struct Case {
        int type;
        int first, last;
    } cases[] = {{StimTumblingE, 11, 14}, {StimSloan, 1, 10}, {StimLandoltC, 11, 14}};
    for (const Case& c : cases) {
        ApplyStimType(s, c.type);
        EXPECT_EQ(s.StimType, c.type);
        EXPECT_EQ(s.LetterFirst, c.first);
        EXPECT_EQ(s.LetterLast, c.last);
    }
}

// Only whole numbers from 0 to 255 are taken. Fractions, negatives, 256 and empty text give no
// value.
TEST_F(SetupRules, LetterSpacingMustBeAByte) {
    EXPECT_EQ(ParseLetterSpacing(QStringLiteral("3")), std::optional<uint8_t>(3));
    EXPECT_EQ(ParseLetterSpacing(QStringLiteral("0")), std::optional<uint8_t>(0));
    for (const char* bad : {"", "x", "2.5", "-1", "256"})
        EXPECT_FALSE(ParseLetterSpacing(QString::fromLatin1(bad))) << bad;
}

// ---- Grid switch ----------------------------------------------------------

class GridSwitch : public SetupRules {
protected:
    // The test data is copied into a temporary directory, so a test can delete grid files. The
    // session loads from there, and SessionChanged is cleared so a test can see whether a switch
    // sets it.
    void SetUp() override {
        SetupRules::SetUp();
        ASSERT_TRUE(test::copyDataDir(dir.path()));
        s.WorkDir = dir.path();
        ASSERT_TRUE(LoadSession(s).ok());
        s.SessionChanged = false;
    }
    // QTemporaryDir removes its directory when the fixture is destroyed, so deleted files never
    // touch the shared data.
    QTemporaryDir dir;
};

// The session loads on grid index 0 with the 32-point file. A switch toggles GridIndex, reads the
// other file, takes its name, comment and ring and point counts, and marks the session changed.
TEST_F(GridSwitch, SwitchReadsTheOtherGridAndBack) {
    ASSERT_EQ(s.GridFileName, QStringLiteral("32@8x4.grd"));
    const int rings0 = s.NumRings, points0 = s.NumGridPoints;
    ASSERT_TRUE(SwitchGrid(s).ok());
    EXPECT_EQ(s.GridIndex, 1);
    EXPECT_EQ(s.GridFileName, QStringLiteral("40@8x5.grd"));
    // GridFileName0 follows the file now in force.
    EXPECT_EQ(s.GridFileName0, s.GridFileName);
    EXPECT_EQ(s.GridComment, QStringLiteral("40 test points on 5 rings including parafoveal area"));
    EXPECT_EQ(s.NumRings, 5);
    EXPECT_EQ(s.NumGridPoints, 40);
    EXPECT_TRUE(s.SessionChanged);

    // The second switch brings back index 0 and the original counts. Neither switch raises a
    // message box.
    ASSERT_TRUE(SwitchGrid(s).ok());
    EXPECT_EQ(s.GridIndex, 0);
    EXPECT_EQ(s.GridFileName, QStringLiteral("32@8x4.grd"));
    EXPECT_EQ(s.NumRings, rings0);
    EXPECT_EQ(s.NumGridPoints, points0);
    EXPECT_TRUE(MessageBox::texts().isEmpty());
}

// Once the second grid's file is deleted, the switch fails with one message naming the file.
// Index, names, comment, ring count, a sample point and SessionChanged all keep their earlier
// values.
TEST_F(GridSwitch, UnreadableGridKeepsTheGridInForce) {
    ASSERT_TRUE(QFile::remove(dir.filePath("40@8x5.grd")));
    // One grid point is sampled before the switch, to show the point table is not half-overwritten
    // by the failed read.
    const TGridPoint first = s.GridPoints[1][1];
    const int rings = s.NumRings;
    const Status st = SwitchGrid(s);
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(MessageBox::texts(), QStringList{"Cannot read file 40@8x5.grd"});
    EXPECT_EQ(s.GridIndex, 0);
    EXPECT_EQ(s.GridFileName, QStringLiteral("32@8x4.grd"));
    EXPECT_EQ(s.GridFileName0, QStringLiteral("32@8x4.grd"));
    EXPECT_EQ(s.GridComment, QStringLiteral("32 test points on 4 rings"));
    EXPECT_EQ(s.NumRings, rings);
    EXPECT_EQ(s.GridPoints[1][1], first);
    EXPECT_FALSE(s.SessionChanged);
}

// ---- Gray levels and contrast ----------------------------------------------

TEST_F(SetupRules, ContrastFigures) {
    // When either level lacks a measurement, the figures use the gray indices as luminances: 2 and
    // 12 give Michelson 10 / 14 = 71.43 % and Weber 10 / 12 = 83.33 %. Measured 5 and 95 give 90 /
    // 100 and 90 / 95 = 94.74 %. A zero background leaves Weber empty, and two zero luminances
    // store 0.
    struct Case {
        const char* name;
        int fg, bg;
        float lumFg, lumBg; // -1: not measured
        double contrast;
        const char* caption;
    } cases[] = {
        {"unmeasured black on white", 0, 15, -1, -1, 1.0,
         "(non-calibrated)\r\nMichelson: 100.00 % (stored)\r\nWeber: 100.00 %"},
        {"measured", 0, 15, 5, 95, 0.9, "Michelson: 90.00 % (stored)\r\nWeber: 94.74 %"},
        {"black field leaves Weber empty", 15, 0, 50, 0, 1.0,
         "Michelson: 100.00 % (stored)\r\nWeber:  %"},
        {"both luminances 0", 3, 4, 0, 0, 0.0,
         "Michelson: undefined, both luminances are 0\r\nWeber:  %"},
        {"one level unmeasured", 2, 12, 10, -1, 10.0 / 14,
         "(non-calibrated)\r\nMichelson: 71.43 % (stored)\r\nWeber: 83.33 %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session t;
        t.myForegrInd = uint8_t(c.fg);
        t.myBackgrInd = uint8_t(c.bg);
        t.GrayLuminance[c.fg] = c.lumFg;
        t.GrayLuminance[c.bg] = c.lumBg;
        EXPECT_EQ(ApplyContrast(t), QString::fromLatin1(c.caption));
        EXPECT_NEAR(t.Contrast, c.contrast, 1e-6);
    }
}

// ComputeContrast only reports the figures. ApplyContrast writes the Michelson value, 90 / 100,
// into s.Contrast.
TEST_F(SetupRules, MeasuredPairStoresNinetyPercent) {
    s.myForegrInd = 0;
    s.myBackgrInd = 15;
    s.GrayLuminance[0] = 5;
    s.GrayLuminance[15] = 95;
    const ContrastFigures c = ComputeContrast(s);
    EXPECT_TRUE(c.calibrated);
    EXPECT_EQ(c.weber, QStringLiteral("94.74"));
    ApplyContrast(s);
    EXPECT_FLOAT_EQ(s.Contrast, 0.9f);
}

TEST_F(SetupRules, LevelsBeyondTheTableCountAsUnmeasured) {
    // Session.ini may hold any byte for the two levels.
    s.myForegrInd = 40;
    // Index 40 lies outside the gray table, so the pair counts as unmeasured even though every
    // entry is 10. The figures fall back to the indices: (40 - 15) / (40 + 15) = 25 / 55.
    s.myBackgrInd = 15;
    s.GrayLuminance.fill(10);
    const ContrastFigures c = ComputeContrast(s);
    EXPECT_FALSE(c.calibrated);
    EXPECT_NEAR(c.contrast, 25.0 / 55, 1e-9);
}

// Spaces are trimmed, and only whole numbers from 0 to 15 are taken.
TEST_F(SetupRules, GrayLevelBoxesTakeOnlyTheSixteenLevels) {
    EXPECT_EQ(ParseGrayLevel(QStringLiteral("0")), std::optional<uint8_t>(0));
    EXPECT_EQ(ParseGrayLevel(QStringLiteral(" 15 ")), std::optional<uint8_t>(15));
    for (const char* bad : {"16", "-1", "255", "1.5", "x", ""})
        EXPECT_FALSE(ParseGrayLevel(QString::fromLatin1(bad))) << bad;
}

// Cells are read in order: a number is stored and a blank keeps the old value. The first bad cell
// stops the pass with a message naming its zero-based index. Cells before it stay written and
// cells after it stay unread.
TEST_F(SetupRules, ReadLuminancesStopsAtTheFirstBadCell) {
    s.GrayLuminance.fill(-1);
    s.GrayLuminance[1] = 7;
    // The list is sized to the whole table, and its untouched cells are empty strings. The second
    // pass succeeds, so those empty cells count as blanks and keep their values.
    QStringList cells(NumGrayLevels);
    cells[0] = QStringLiteral("1.5");
    cells[1] = QStringLiteral("   ");
    cells[2] = QStringLiteral("2.5");
    cells[3] = QStringLiteral("bright");
    cells[4] = QStringLiteral("9");
    EXPECT_FALSE(ReadLuminances(s, cells));
    EXPECT_EQ(MessageBox::texts(), QStringList{"Wrong value in cell 3"});
    EXPECT_FLOAT_EQ(s.GrayLuminance[0], 1.5f);
    EXPECT_FLOAT_EQ(s.GrayLuminance[1], 7.0f); // blank keeps its value
    EXPECT_FLOAT_EQ(s.GrayLuminance[2], 2.5f);
    EXPECT_FLOAT_EQ(s.GrayLuminance[3], -1.0f);
    EXPECT_FLOAT_EQ(s.GrayLuminance[4], -1.0f); // not read after the bad cell

    // Only the message history is cleared before the corrected pass. Cell 4, skipped the first
    // time, is now read.
    MessageBox::clearHistory();
    cells[3] = QStringLiteral("3");
    EXPECT_TRUE(ReadLuminances(s, cells));
    EXPECT_TRUE(MessageBox::texts().isEmpty());
    EXPECT_FLOAT_EQ(s.GrayLuminance[4], 9.0f);
}

// ---- Size ladder ----------------------------------------------------------

TEST_F(SetupRules, LadderTexts) {
    // A default session lists twelve factors from 1.00 to 12.50, each with two decimals.
    EXPECT_EQ(SizeLadderTexts(s), QStringList({"1.00", "1.25", "1.60", "2.00", "2.50", "3.00",
                                               "4.00", "5.00", "6.00", "8.00", "10.00", "12.50"}));
}

// The numbers agree with SizeStep = index + 1. Choosing 1.25, below the 1.60 minimum, returns true
// so the caller can warn, yet the factor is kept and copied to TestSizeAdjust. Choosing 1.60 or
// above returns false.
TEST_F(SetupRules, FactorBelowTheMinimumWarnsAndStays) {
    s.MinSizeAdjust = 1.6f;
    s.MinSizeStep = 3;
    EXPECT_TRUE(AcceptSizeChoice(s, 1));
    EXPECT_FLOAT_EQ(s.SizeAdjust, 1.25f);
    EXPECT_EQ(s.SizeStep, 2);
    EXPECT_FLOAT_EQ(s.TestSizeAdjust, 1.25f);
    // The warning text puts \n before \r, exactly as expected here.
    EXPECT_EQ(
        MinSizeWarningText(s.MinSizeAdjust),
        QStringLiteral("For the current video mode resolution, the Size Adjustment\n\rmust be "
                       "1.60 or more to see sharp letters in fovea"));
    EXPECT_FALSE(AcceptSizeChoice(s, 2));
    EXPECT_FALSE(AcceptSizeChoice(s, 11));
    EXPECT_FLOAT_EQ(s.SizeAdjust, 12.5f);
    EXPECT_EQ(s.SizeStep, 12);
}

// An index of -1 means no choice. Factor and step stay, TestSizeAdjust takes the factor in force,
// and no warning is asked for.
TEST_F(SetupRules, OkWithoutAChoiceOnlyCopiesTheFactor) {
    s.SizeAdjust = 2.5f;
    s.SizeStep = 5;
    s.TestSizeAdjust = 1;
    EXPECT_FALSE(AcceptSizeChoice(s, -1));
    EXPECT_FLOAT_EQ(s.SizeAdjust, 2.5f);
    EXPECT_EQ(s.SizeStep, 5);
    EXPECT_FLOAT_EQ(s.TestSizeAdjust, 2.5f);
}

// ---- The screen's smallest factor -------------------------------------------

TEST_F(SetupRules, ScreenMinimumSitsOnTheLadder) {
    // Each case sets the minimum, its step and the factor in force to one ladder entry. Across the
    // cases the chosen factor times PxPerArcmin reaches 2 or more while the step below stays under
    // 2: 1.5 × 1.25 = 1.875 against 1.5 × 1.6 = 2.4.
    struct Case {
        double pxPerArcmin;
        float minimum;
        int step;
    } cases[] = {{1.5, 1.6f, 3}, {2.0, 1.0f, 1}, {3.0, 1.0f, 1}, {0.5, 4.0f, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pxPerArcmin);
        Session t;
        WheelGeometry g;
        g.PxPerArcmin = c.pxPerArcmin;
        g.ComputeMinSizeAdjust(t);
        EXPECT_FLOAT_EQ(t.MinSizeAdjust, c.minimum);
        EXPECT_EQ(t.MinSizeStep, c.step);
        EXPECT_FLOAT_EQ(t.SizeAdjust, c.minimum);
    }
    // 1.25 on the 1.5-pixel screen: warned about, kept.
    Session t;
    WheelGeometry g;
    g.PxPerArcmin = 1.5;
    g.ComputeMinSizeAdjust(t);
    // On this screen 1.25 triggers the warning return but is still kept as the factor in force.
    EXPECT_TRUE(AcceptSizeChoice(t, 1));
    EXPECT_FLOAT_EQ(t.SizeAdjust, 1.25f);
    EXPECT_TRUE(
        MinSizeWarningText(t.MinSizeAdjust).contains(QStringLiteral("must be 1.60 or more")));
}
