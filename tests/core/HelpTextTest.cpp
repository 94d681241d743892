// Reading help files: line counts (they size the help window), the three
// kinds of text, and a clear failure for a missing file.
#include "HelpText.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace zeltran;

namespace {
// Writes the bytes to Help/Test.hlp in a fresh temporary folder, creating the Help folder, and
// loads it; a refused load fails the test right there.
struct HelpTextFixture : testing::Test {
    QTemporaryDir dir;
    HelpText load(const QByteArray& bytes) {
        const QString path = test::writeFile(dir.path(), QStringLiteral("Help/Test.hlp"), bytes);
        HelpText h;
        const Status st = LoadHelpText(path, h);
        EXPECT_TRUE(st.ok()) << st.message().toStdString();
        return h;
    }
};
} // namespace

TEST_F(HelpTextFixture, PlainTextCountsItsLines) {
    struct Case {
        QByteArray bytes;
        int lines;
    };
    // The cases fix the counting rules: empty text has no lines, a final line break adds none, and
    // CR LF counts as one break with the CR dropped from the text.
    const Case cases[] = {
        {"", 0},
        {"one", 1},
        {"one\n", 1},
        {"one\ntwo", 2},
        {"one\r\ntwo\r\n", 2},
        {"one\n\n\nfour\n", 4}, // blank lines count
        {QByteArray("line\n").repeated(40), 40},
    };
    for (const Case& c : cases) {
        const HelpText h = load(c.bytes);
        EXPECT_FALSE(h.html);
        EXPECT_EQ(h.lineCount, c.lines) << c.bytes.constData();
        EXPECT_FALSE(h.text.contains(QLatin1Char('\r')));
    }
}

TEST_F(HelpTextFixture, EncodingsAreRecognised) {
    EXPECT_EQ(load("Sch\xc3\xa4rfe\n").text, QStringLiteral("Sch\u00e4rfe\n")); // UTF-8
    // The byte E4 followed by r is not valid UTF-8, so the text must be taken as Latin-1.
    EXPECT_EQ(load("Sch\xe4rfe\n").text, QStringLiteral("Sch\u00e4rfe\n"));     // Latin-1
    EXPECT_EQ(load("\xef\xbb\xbfHello").text, QStringLiteral("Hello"));         // BOM dropped
}

TEST_F(HelpTextFixture, HtmlIsShownAsRichText) {
    const HelpText h = load("<html><body><h1>Help</h1><p>First</p><p>Second</p></body></html>");
    EXPECT_TRUE(h.html);
    // The heading and the two paragraphs count as three lines.
    EXPECT_EQ(h.lineCount, 3);
}

TEST_F(HelpTextFixture, RtfIsShownAsItsText) {
    const HelpText h =
        load("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"
             "{\\*\\generator Writer;}\\f0\\fs20 Sch\\'e4rfe\\par\n"
             "\\b Bold\\b0\\tab x \\{y\\}\\par\n"
             "\\uc1\\u8364?uro\\par}");
    EXPECT_FALSE(h.html);
    EXPECT_EQ(h.text, QStringLiteral("Sch\u00e4rfe\nBold\tx {y}\n\u20acuro\n"));
    EXPECT_EQ(h.lineCount, 3);
}

TEST_F(HelpTextFixture, MissingFileIsRefusedWithItsName) {
    // A refused load must leave the HelpText passed in untouched, and its message must name the
    // file.
    HelpText h;
    h.text = QStringLiteral("kept");
    const Status st = LoadHelpText(QDir(dir.path()).filePath(QStringLiteral("Help/None.hlp")), h);
    EXPECT_FALSE(st.ok());
    EXPECT_TRUE(st.message().contains(QStringLiteral("None.hlp"))) << st.message().toStdString();
    EXPECT_EQ(h.text, QStringLiteral("kept"));
    // A folder is no help file either.
    QDir(dir.path()).mkpath(QStringLiteral("Help/Dir.hlp"));
    EXPECT_FALSE(LoadHelpText(QDir(dir.path()).filePath(QStringLiteral("Help/Dir.hlp")), h).ok());
}

TEST(HelpFilePath, EitherSlashResolvesBelowTheFolder) {
    // Backslashes turn into slashes, a relative name goes below the folder, an empty folder leaves
    // the name relative and an absolute path is kept as it is.
    EXPECT_EQ(HelpFilePath(QStringLiteral("/w"), QStringLiteral("Help\\General.hlp")),
              QStringLiteral("/w/Help/General.hlp"));
    EXPECT_EQ(HelpFilePath(QStringLiteral("/w"), QString::fromLatin1(HelpFile::WordTrial)),
              QStringLiteral("/w/Help/WTrial.hlp"));
    EXPECT_EQ(HelpFilePath(QString(), QStringLiteral("Help/Calibr.hlp")),
              QStringLiteral("Help/Calibr.hlp"));
    EXPECT_EQ(HelpFilePath(QStringLiteral("/w"), QStringLiteral("/abs/x.hlp")),
              QStringLiteral("/abs/x.hlp"));
}

// Every help file the program opens ships with the working folder.
TEST(HelpFile, EveryNamedFileShips) {
    for (const char* name :
         {HelpFile::General, HelpFile::Calibration, HelpFile::DataBase, HelpFile::Parameters,
          HelpFile::Options, HelpFile::WordTrial, HelpFile::LetterTrial, HelpFile::Manual}) {
        HelpText h;
        // Each name must resolve below the shipped working folder, load, and hold at least one
        // line.
        const Status st = LoadHelpText(HelpFilePath(test::dataDir(), QString::fromLatin1(name)), h);
        EXPECT_TRUE(st.ok()) << st.message().toStdString();
        EXPECT_GT(h.lineCount, 0) << name;
    }
}
