// Session.ini and Stimuli.ini: reading, writing back, and the start-up load.
#include "MessageBox.h"
#include "Session.h"
#include "SessionFile.h"
#include "SharedRoutines.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace zeltran;
using zeltran::test::readFile;
using zeltran::test::writeFile;

namespace {

// Builds a Session.ini text with CR LF line ends: seven numbers on line one, a grid line, the two
// colour indices, the option flags, the font and the alias. Then come luminanceLines values with
// two decimals, entry i being 10.5 times i, so entry 15 is 157.50.
QByteArray iniText(const QByteArray& line1 = "  57.3  20.0   8.0  10.0      12      40 0 // x",
                   const QByteArray& line4 = "101 // flags", int luminanceLines = 16,
                   const QByteArray& alias = "Vision") {
    QByteArray t = line1 + "\r\n" + "whatever.grd ignored\r\n" + "     2    13 // fg bg\r\n" + line4 +
                   "\r\n" + "ztSloan1\r\n" + alias + "\r\n";
    for (int i = 0; i < luminanceLines; ++i)
        t += QByteArray::number(i * 10.5, 'f', 2) + "\r\n";
    return t;
}

// Each test gets its own copy of the shipped working folder, with WorkDir set to it and the
// message history and queued answers cleared.
class WorkFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(zeltran::test::copyDataDir(dir.path()));
        s.WorkDir = dir.path();
        MessageBox::clearHistory();
        MessageBox::clearAnswers();
    }
    QTemporaryDir dir;
    Session s;
};

} // namespace

TEST(SessionIni, ReadsEveryLine) {
    Session s;
    ASSERT_TRUE(ParseSessionIni(s, iniText()).ok());
    EXPECT_FLOAT_EQ(s.ViewerDist, 57.3f);
    EXPECT_FLOAT_EQ(s.WheelDiam, 20.0f);
    EXPECT_FLOAT_EQ(s.MaxEccent, 8.0f);
    EXPECT_FLOAT_EQ(s.WheelAngl, 10.0f);
    EXPECT_FLOAT_EQ(s.WheelMargin, 2.0f);
    EXPECT_EQ(s.newPeID, 12);
    EXPECT_EQ(s.newTest, 40);
    EXPECT_EQ(s.myForegrInd, 2);
    EXPECT_EQ(s.myBackgrInd, 13);
    // OptionFlags keeps the first five characters of line four: here 101, a space and a slash.
    EXPECT_EQ(s.OptionFlags, QStringLiteral("101 /"));
    EXPECT_EQ(s.FontName, QStringLiteral("ztSloan1"));
    EXPECT_EQ(s.DBAlias, QStringLiteral("Vision"));
    EXPECT_FLOAT_EQ(s.GrayLuminance[15], 157.5f);
}

// Every malformed text gives the same message and must leave the session as it was, checked here
// on ViewerDist. Integers written as reals, values beyond a float and a decimal comma all count as
// malformed.
TEST(SessionIni, RefusesMalformedFiles) {
    const struct {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"word for a number", iniText("  57.3  abc   8.0  10.0      12      40 0 //")},
        {"integer written as real", iniText("  57.3  20.0   8.0  10.0    12.5      40 0 //")},
        {"line 1 too short", iniText("  57.3  20.0   8.0")},
        {"beyond a float", iniText("  1e39  20.0   8.0  10.0      12      40 0 //")},
        {"comma decimal", iniText("  57,3  20.0   8.0  10.0      12      40 0 //")},
        {"not a number word in luminances", iniText().replace("21.00", "bright")},
        {"only three lines", QByteArray("1 2 3 4 5 6\r\ngrid\r\n0 15\r\n")},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases) {
        Session s;
        const float before = s.ViewerDist;
        const Status st = ParseSessionIni(s, c.text);
        EXPECT_FALSE(st.ok()) << c.name;
        EXPECT_EQ(st.message(), QStringLiteral("Can not read Session.ini file")) << c.name;
        EXPECT_EQ(s.ViewerDist, before) << c.name << ": a refused file changes nothing";
    }
}

TEST(SessionIni, MissingLuminanceLinesStayUnmeasured) {
    Session s;
    ASSERT_TRUE(ParseSessionIni(s, iniText("  57.3  20.0   8.0  10.0      12      40 0", "101", 10)).ok());
    // Ten lines fill entries 0 to 9, so entry 9 is 94.5, and the other six keep -1, the value for
    // unmeasured.
    EXPECT_FLOAT_EQ(s.GrayLuminance[9], 94.5f);
    for (int i = 10; i < 16; ++i)
        EXPECT_EQ(s.GrayLuminance[i], -1.0f) << i;
}

TEST(SessionIni, OptionFlagsSetTheThreeKeptOptions) {
    const struct {
        QByteArray line4;
        bool warn, full, foveal;
    } cases[] = {
        {"011 // x", false, true, true},
        {"101 // x", true, false, true},
        {"000", false, false, false},
        {"1", true, false, false},
    };
    // The three characters stand for WarnNewName, FullWords and RandomFovealTrials in that order.
    // ApplyOptionFlags sets them, and characters missing from a short line, as in 1, count as off.
    for (const auto& c : cases) {
        Session s;
        ASSERT_TRUE(ParseSessionIni(s, iniText("1 2 3 4 5 6", c.line4)).ok());
        ApplyOptionFlags(s);
        EXPECT_EQ(s.WarnNewName, c.warn) << c.line4.constData();
        EXPECT_EQ(s.FullWords, c.full) << c.line4.constData();
        EXPECT_EQ(s.RandomFovealTrials, c.foveal) << c.line4.constData();
    }
}

TEST(SessionIni, WritesFixedWidthLines) {
    Session s;
    s.ViewerDist = 57.3f;
    s.WheelDiam = 20;
    s.MaxEccent = 8;
    s.WheelAngl = 9;
    s.newPeID = 7;
    s.newTest = 40;
    s.GridFileName = "32@8x4.grd";
    s.GridComment = "32 test points on 4 rings";
    s.DBAlias = "Vision";
    s.GrayLuminance[0] = 5;
    const QList<QByteArray> lines = FormatSessionIni(s).split('\n');
    // Line one writes each real in a six-character field with one decimal and each integer in
    // eight characters. The colour indices, flags and font come from a default session, and unset
    // luminances are written as -1.00 in fields of ten.
    ASSERT_EQ(lines.size(), 23); // 22 lines, each ended by CR LF
    EXPECT_EQ(lines[0], "  57.3  20.0   8.0   9.0       7      40 0 // ViewerDist WheelDiam MaxEccent "
                        "WheelAngl newPeID newTest, (Reserved)\r");
    EXPECT_EQ(lines[1], "32@8x4.grd 32 test points on 4 rings\r");
    EXPECT_EQ(lines[2], "     0    15 //  myForegrInd myBackgrInd\r");
    EXPECT_EQ(lines[3], "101 // WarnNewNam FullWords RandomFovealTrial \r");
    EXPECT_EQ(lines[4], "ztSloan1\r");
    EXPECT_EQ(lines[5], "Vision\r");
    EXPECT_EQ(lines[6], "      5.00\r");
    EXPECT_EQ(lines[21], "     -1.00\r");
    EXPECT_EQ(lines[22], "");
}

TEST(SessionIni, WideValuesStillReadBack) {
    Session s;
    s.ViewerDist = 57.3f;
    s.WheelDiam = 1000.0f; // one character wider than its field
    s.MaxEccent = -100.0f;
    s.newPeID = 123456789;
    s.newTest = -1234567;
    const QByteArray text = FormatSessionIni(s);
    // A value wider than its field widens the line but stays separated by a space, so it still
    // reads back unchanged.
    EXPECT_TRUE(text.startsWith("  57.3 1000.0 -100.0   9.0 123456789 -1234567 0 //")) << text.constData();
    Session back;
    ASSERT_TRUE(ParseSessionIni(back, text).ok());
    EXPECT_FLOAT_EQ(back.WheelDiam, 1000.0f);
    EXPECT_FLOAT_EQ(back.MaxEccent, -100.0f);
    EXPECT_EQ(back.newPeID, 123456789);
    EXPECT_EQ(back.newTest, -1234567);
}

TEST_F(WorkFolder, ShippedSessionIniRoundTripsByteForByte) {
    // Loading and then saving the shipped file unchanged must reproduce it byte for byte.
    ASSERT_TRUE(LoadSession(s).ok()) << s.WorkDir.toStdString();
    const QByteArray original = readFile(s.filePath("Session.ini"));
    s.SessionChanged = true;
    ASSERT_TRUE(SaveSession(s));
    EXPECT_EQ(readFile(s.filePath("Session.ini")), original);

    // And once more after a change the program makes itself.
    s.ViewerDist = 63.1f;
    s.newTest = 12345;
    s.GrayLuminance[3] = 12.25f;
    ASSERT_TRUE(SaveSession(s));
    const QByteArray written = readFile(s.filePath("Session.ini"));
    // Reading the changed file back and saving it again must give the same bytes, so the written
    // form is stable.
    Session again;
    again.WorkDir = s.WorkDir;
    ASSERT_TRUE(LoadSession(again).ok());
    again.SessionChanged = true;
    ASSERT_TRUE(SaveSession(again));
    EXPECT_EQ(readFile(s.filePath("Session.ini")), written);
}

TEST_F(WorkFolder, SaveWritesOnlyWhenChanged) {
    ASSERT_TRUE(LoadSession(s).ok());
    // SessionChanged stays false, so the changed ViewerDist is not saved.
    s.ViewerDist = 99;
    const QByteArray original = readFile(s.filePath("Session.ini"));
    ASSERT_TRUE(SaveSession(s));
    EXPECT_EQ(readFile(s.filePath("Session.ini")), original);
}

TEST_F(WorkFolder, AnUnchangedTextIsNotWrittenAndAFailedOpenKeepsTheAlias) {
    ASSERT_TRUE(LoadSession(s).ok());
    const QString ini = s.filePath("Session.ini");
    // Returns the inode number of Session.ini, or 0 when stat fails.
    const auto inode = [&ini] {
        struct stat st {};
        return ::stat(QFile::encodeName(ini).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t before = inode();
    // Flagged, but nothing that the file holds changed: left alone (a
    // rewrite replaces the file).
    s.SessionChanged = true;
    ASSERT_TRUE(SaveSession(s));
    EXPECT_EQ(inode(), before);

    // A data base that failed to open empties DBAlias; the file keeps it.
    s.DBAlias.clear();
    s.ViewerDist = 63.5f;
    ASSERT_TRUE(SaveSession(s));
    // With ViewerDist changed the text differs, so the file is replaced, yet reading it back still
    // gives the alias Vision that the shipped file holds.
    EXPECT_NE(inode(), before);
    Session again;
    again.WorkDir = s.WorkDir;
    ASSERT_TRUE(LoadSession(again).ok());
    EXPECT_EQ(again.DBAlias, QStringLiteral("Vision"));
    EXPECT_FLOAT_EQ(again.ViewerDist, 63.5f);
}

TEST_F(WorkFolder, FailedWriteSaysSoAndKeepsTheOldFile) {
    ASSERT_TRUE(LoadSession(s).ok());
    s.SessionChanged = true;
    // WorkDir now names a folder that does not exist, so the save must fail.
    s.WorkDir = QDir(dir.path()).filePath("no/such/folder");
    EXPECT_FALSE(SaveSession(s));
    EXPECT_EQ(MessageBox::lastText(), QStringLiteral("Cannot write to disk"));
    // The real copy in the temporary folder must still match the shipped file byte for byte.
    EXPECT_EQ(readFile(QDir(dir.path()).filePath("Session.ini")),
              readFile(QDir(zeltran::test::dataDir()).filePath("Session.ini")));
}

TEST_F(WorkFolder, LoadSessionStartsOnTheFirstGridWhateverLineTwoSays) {
    QByteArray ini = readFile(s.filePath("Session.ini"));
    ini.replace("32@8x4.grd 32 test points on 4 rings",
                "40@8x5.grd 40 test points on 5 rings including parafoveal area");
    writeFile(dir.path(), "Session.ini", ini);
    // Whatever grid line two names, the load starts with grid index 0: the 32-point grid with its
    // own comment, and field and wheel sizes starting at MaxEccent and WheelAngl.
    ASSERT_TRUE(LoadSession(s).ok());
    EXPECT_EQ(s.GridIndex, 0);
    EXPECT_EQ(s.GridFileName, QStringLiteral("32@8x4.grd"));
    EXPECT_EQ(s.GridFileName0, s.GridFileName);
    EXPECT_EQ(s.GridComment, QStringLiteral("32 test points on 4 rings"));
    EXPECT_EQ(s.NumRings, 4);
    EXPECT_EQ(s.NumGridPoints, 32);
    EXPECT_FLOAT_EQ(s.FieldSize, s.MaxEccent);
    EXPECT_FLOAT_EQ(s.WheelSize, s.WheelAngl);
    // The letters lie in entries up to 14 and words start at entry 15, so at least 30 words from
    // Stimuli.ini put WordLast at 44 or beyond; no trials exist yet.
    EXPECT_EQ(s.Stimuli[1], QStringLiteral("C"));
    EXPECT_EQ(s.Stimuli[14], QStringLiteral("R"));
    EXPECT_GE(s.WordLast, 15 + 29);
    EXPECT_FALSE(AnyTrials(s));
}

TEST_F(WorkFolder, LoadSessionFailuresCarryTheirMessages) {
    const struct {
        const char* file;
        QByteArray contents; // empty with remove = the file is missing
        bool remove;
        const char* message;
    } cases[] = {
        {"Session.ini", {}, true, "Can not read Session.ini file"},
        {"Stimuli.ini", {}, true, "Can not read Stimuli.ini"},
        {"Stimuli.ini", "", false, "Bad file with stimuli"},
        {"32@8x4.grd", {}, true, "Cannot read file 32@8x4.grd"},
        {"32@8x4.grd", "8 4 11 1\n", false, "Bad grid file 32@8x4.grd"},
    };
    for (const auto& c : cases) {
        // Each case spoils one file in its own fresh copy, so the failures do not mix; a missing
        // Stimuli.ini and an empty one give different messages.
        QTemporaryDir d;
        ASSERT_TRUE(zeltran::test::copyDataDir(d.path()));
        if (c.remove)
            QFile::remove(QDir(d.path()).filePath(c.file));
        else
            writeFile(d.path(), c.file, c.contents);
        Session fresh;
        fresh.WorkDir = d.path();
        const Status st = LoadSession(fresh);
        EXPECT_FALSE(st.ok()) << c.file;
        EXPECT_EQ(st.message(), QString::fromLatin1(c.message)) << c.file;
    }
}

// Words fill the table from entry 15, one line each, in capitals and cut to five letters, as
// PLANET becomes PLANE.
TEST(StimuliIni, FillsWordsFromEntryFifteen) {
    const struct {
        const char* name;
        QByteArray text;
        int wordLast;
        const char* first;
    } cases[] = {
        {"one six-letter word", "PLANET\n", 15, "PLANE"},
        {"crlf lines", "CAT\r\nDOG\r\n", 16, "CAT"},
        {"empty line gives an empty entry", "\nDOG\n", 16, ""},
        {"no final line break", "CAT\nDOG", 16, "CAT"},
        // Answers are typed in capitals: words are read the same way.
        {"lower-case words", "house\nDog\n", 16, "HOUSE"},
        // Blanks around a word are no part of it: the first letter scores.
        {"blanks around a word", "  cat \t\nDOG\n", 16, "CAT"},
    };
    for (const auto& c : cases) {
        Session s;
        InitStimulusLetters(s);
        ASSERT_TRUE(ParseStimuliIni(s, c.text).ok()) << c.name;
        EXPECT_EQ(s.WordFirst, 15) << c.name;
        EXPECT_EQ(s.WordLast, c.wordLast) << c.name;
        EXPECT_EQ(s.Stimuli[15], QString::fromLatin1(c.first)) << c.name;
    }
}

TEST(StimuliIni, StopsAtTheEndOfTheTable) {
    QByteArray text;
    for (int i = 0; i < 120; ++i)
        text += "W" + QByteArray::number(i) + "\n";
    Session s;
    InitStimulusLetters(s);
    // The table ends at entry 100, so of 120 lines only W0 to W85 fit and the rest are dropped.
    ASSERT_TRUE(ParseStimuliIni(s, text).ok());
    EXPECT_EQ(s.WordLast, 100);
    EXPECT_EQ(s.Stimuli[100], QStringLiteral("W85"));
    EXPECT_EQ(s.Stimuli[14], QStringLiteral("R")) << "letters untouched";
}
