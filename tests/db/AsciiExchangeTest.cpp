// Stored tests read back, written as ASCII test files and read in again,
// against real SQLite files and a hand-written expected file.

#include "DbFixture.h"

#include "AsciiExport.h"
#include "AsciiImport.h"
#include "DateTimeValue.h"
#include "Schema.h"
#include "StoredTests.h"
#include "TextFile.h"

#include <QDate>

using namespace zeltran;
using namespace zeltran::test;

namespace {

// The known test: number 7 of Anna Smith (patient 1), stored phase by phase
// in an order the export must sort, with a stray row of phase 7.
struct TrialRow {
    // One stored trial row, in the value order of the TRIALS insert.
    int phase;
    double ecc, dir, size;
    int score;
    const char* shown;
    const char* answer;
};
// The rows give phase counts 2, 5, 0, 1 and 0, which is the counts line of the expected file.
// Within each phase the export sorts by eccentricity and direction. The phase 7 row only adds to
// the stored row count.
const TrialRow KnownTrials[] = {
    {0, 12.5, 337.5, 10.26, 2, "HOUSE", "HOUSE"},
    {0, 2, 45, 0.4, 1, "K", "H"},
    {1, 4, 90, 3.14159, 2, "K", "K"},
    {1, 2, 45, 0.5, 1, "D", "O"},
    {1, 2, 0, 0.42, 0, "C", ""},
    {1, 0, 0, 0.36, 3, "N", "N"},
    {1, 4, 90, 2.0, 0, "R", ""},
    {7, 1, 1, 1, 2, "X", "X"}, // not a phase of ours: never loaded
    {3, 6, 270, 1.26, 1, "S", "Z"},
};

// The file of test 7 as the export must write it, by hand.
const char* const ExpectedLines[] = {
    "7",
    "Anna",
    "Smith",
    "1",
    " 3.65260000000000E+0004",
    "14:03:27",
    "5:23",
    "L",
    "N",
    "1.5",
    "-1.25",
    "57.3",
    "8",
    "9",
    "0",
    "0.25",
    "S",
    "15",
    "0",
    "N",
    "Y",
    "   2   5   0   1   0",
    " 0  2.0   45.0   0.4  1     K    H",
    " 0 12.5  337.5  10.3  2 HOUSEHOUSE",
    " 1  0.0    0.0   0.4  2     N    N",
    " 1  2.0    0.0   0.4  0     C    /",
    " 1  2.0   45.0   0.5  1     D    O",
    " 1  4.0   90.0   3.1  2     K    K",
    " 1  4.0   90.0   2.0  0     R    /",
    " 3  6.0  270.0   1.3  1     S    Z",
    "1",
    " 1.83370000000000E+0004",
    "FieldEnd",
    "12 Elm St",
    "Springfield",
    "FieldEnd",
    "555-0100",
    "FieldEnd",
    "Dr. Who",
    "FieldEnd",
    "AMD",
    "FieldEnd",
    "",
    "FieldEnd",
    "2019: normal",
    "2021: scotoma",
    "",
    "FieldEnd",
};

// Converts the hand-written lines with Latin-1, so the expected file must stay ASCII.
QStringList expectedLines() {
    QStringList out;
    for (const char* l : ExpectedLines)
        out << QString::fromLatin1(l);
    return out;
}

// The lines of a file written with CR LF line ends (and nothing else).
QStringList fileLines(const QByteArray& bytes) {
    // The first check fails on a missing final CR LF, the second on any bare LF. Splitting after
    // the final CR LF leaves an empty last piece, which is dropped so that the line counts match.
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << "every line ends with CR LF";
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void expectSameLines(const QStringList& actual, const QStringList& expected) {
    // On a line-count mismatch, the whole file is printed joined by '|' because the per-line
    // checks below would not run.
    ASSERT_EQ(actual.size(), expected.size()) << qPrintable(actual.join(QLatin1Char('|')));
    for (int i = 0; i < expected.size(); ++i) {
        // Column by column, so that a shifted field names its column.
        const QString& a = actual[i];
        const QString& e = expected[i];
        // Only the first differing column of each line is reported, which is enough to locate a
        // shifted field.
        EXPECT_EQ(a.size(), e.size()) << "line " << i + 1 << ": \"" << qPrintable(a) << "\"";
        for (int c = 0; c < std::min(a.size(), e.size()); ++c)
            if (a[c] != e[c]) {
                ADD_FAILURE() << "line " << i + 1 << " column " << c + 1 << ": \"" << qPrintable(a)
                              << "\" where \"" << qPrintable(e) << "\"";
                break;
            }
    }
}

// Builds test rows in the fixture's open data base db and loads them into the fixture's session s.
class AsciiExchange : public OpenDbFixture {
protected:
    void addName(const QString& last, const QString& first, int pers) {
        exec(*db,
             QStringLiteral("INSERT INTO \"NAMES\" (LAST_NAME, FIRST_NAME, PERS_INDEX) "
                            "VALUES (?, ?, ?)"),
             {last, first, pers});
    }
    // These header values reappear in the expected file. Distance is 57.3, field size 8, wheel
    // size 9, size adjust 1.5 and optical correction -1.25. The date 2000-01-01 is written as day
    // number 36526. The time is "14:03:27" and the duration "5:23".
    void addTest(int testNum, int pers, const QString& eye = QStringLiteral("L")) {
        exec(*db, schema::InsertStatement(schema::Tests),
             {testNum, pers, eye, QStringLiteral("N"), -1.25, QDate(2000, 1, 1),
              QStringLiteral("14:03:27"), QStringLiteral("5:23"), 1.5, 0.0, 0.25,
              QStringLiteral("S"), 0, 15, 57.3, 8.0, 9.0, QStringLiteral("Y"),
              QStringLiteral("N")});
    }
    void addTrial(int testNum, const TrialRow& t) {
        // The values follow the column order of the TRIALS insert statement.
        exec(*db, schema::InsertStatement(schema::Trials),
             {testNum, t.phase, t.ecc, t.dir, t.size, t.score, QString::fromLatin1(t.shown),
              QString::fromLatin1(t.answer)});
    }
    // Anna Smith, patient 1, with her personal row and test 7.
    void addKnownTest() {
        addName(QStringLiteral("Smith"), QStringLiteral("Anna"), 1);
        PersonalDetails d;
        d.BirthDate = QDate(1950, 3, 15);
        // The address holds a line break, so the file writes it as two lines before FieldEnd.
        // PrevTests ends with a line break, which becomes the empty line before the last FieldEnd.
        d.Address = QStringLiteral("12 Elm St\nSpringfield");
        d.PhoneNum = QStringLiteral("555-0100");
        d.RefPhysic = QStringLiteral("Dr. Who");
        d.Diagnosis = QStringLiteral("AMD");
        d.Comments = QString();
        d.PrevTests = QStringLiteral("2019: normal\n2021: scotoma\n");
        ASSERT_TRUE(db->SavePersonal(1, d).ok());
        addTest(7, 1);
        for (const TrialRow& t : KnownTrials)
            addTrial(7, t);
    }

    // The filter gives no name and no patient number, only the test number. Anything but exactly
    // one matching row gives nullopt.
    std::optional<StoredTest> stored(DataBase& base, int32_t testNum) {
        const auto rows = QueryStoredTests(base, TestFilter{QString(), 0, testNum});
        if (!rows || rows->size() != 1)
            return std::nullopt;
        return rows->first();
    }

    // Loads a test of a data base and writes its file; the file's bytes.
    QByteArray exportTest(DataBase& base, Session& session, int32_t testNum,
                          const ExportName& name = {}) {
        // Loading and writing follow the order the export needs: the stored header first, then the
        // trials into the session record, then the file. Every call writes the same out.txt, so
        // each call replaces the previous file.
        const auto t = stored(base, testNum);
        if (!t) {
            ADD_FAILURE() << "no test " << testNum;
            return {};
        }
        LoadStoredTest(session, *t);
        EXPECT_TRUE(LoadTrials(base, session, session.TestNum).ok());
        const QString path = QDir(dir()).filePath(QStringLiteral("out.txt"));
        EXPECT_TRUE(WriteAsciiTest(base, session, *t, name, path).ok());
        return readFile(path);
    }

    // The answer to the import's question.
    static void answerImport(MessageBox::Answer answer) { MessageBox::setNextAnswer(answer); }

    int rowsIn(const char* table) {
        // The table name is quoted in the statement, so lower-case names such as "personal" are
        // used exactly as written.
        return count(*db, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QLatin1String(table)));
    }
};

} // namespace

// ---- Texts of numbers ------------------------------------------------------------

TEST(ExportFormat, ScientificRealsAndTrialLines) {
    // Each text is 23 characters: a blank or minus sign, one digit, a point, 14 decimals, E, a
    // signed exponent of four digits. For example, 0.00125 gives " 1.25000000000000E-0003".
    const struct {
        double value;
        const char* text;
    } reals[] = {
        {36526, " 3.65260000000000E+0004"}, {0, " 0.00000000000000E+0000"},
        {-1.5, "-1.50000000000000E+0000"},  {0.00125, " 1.25000000000000E-0003"},
        {1e100, " 1.00000000000000E+0100"}, {45235.5, " 4.52355000000000E+0004"},
    };
    for (const auto& r : reals) {
        EXPECT_EQ(ScientificReal(r.value), QString::fromLatin1(r.text)) << r.value;
        EXPECT_EQ(ScientificReal(r.value).size(), 23);
    }
    {
        // Under a locale with a decimal comma, the texts must not change.
        CommaLocale comma;
        ASSERT_TRUE(comma.ok()) << "de_DE.UTF-8 is not installed: run scripts/setup";
        for (const auto& r : reals)
            EXPECT_EQ(ScientificReal(r.value), QString::fromLatin1(r.text)) << "comma locale";
    }
    // A value that fills or outgrows its field pushes the line on, never
    // cuts it, and keeps a blank before it so that it reads back alone.
    EXPECT_EQ(
        TrialLine(4, 123.3, -12.0, 12345.6, 2, QStringLiteral("WORDS"), QStringLiteral("WORLD")),
        QStringLiteral(" 4 123.3  -12.0 12345.6  2 WORDSWORLD"));
    // Values too wide for their columns, such as -10.0 and 99999.0, push the rest of the line to
    // the right. The two words stay right-aligned in fields of five characters.
    EXPECT_EQ(TrialLine(1, -10, 99999, 999.9, 0, QStringLiteral("K"), QStringLiteral("/")),
              QStringLiteral(" 1 -10.0 99999.0 999.9  0     K    /"));
    // Zero has no sign, as it reads back.
    EXPECT_EQ(TrialLine(2, -0.04, -0.0, 0.0, 2, QStringLiteral("K"), QStringLiteral("K")),
              QStringLiteral(" 2  0.0    0.0   0.0  2     K    K"));
}

// The chosen extension is replaced by .txt. Several files get numbers from 0 placed before .txt. A
// dot in a folder name, or the leading dot of a hidden file, is not taken as an extension.
TEST(ExportFormat, FileNamesDropTheExtension) {
    const struct {
        const char* chosen;
        int count;
        QStringList files;
    } cases[] = {
        {"/data/test.dat", 1, {"/data/test.txt"}},
        {"/data/subj", 3, {"/data/subj0.txt", "/data/subj1.txt", "/data/subj2.txt"}},
        {"/data/my.tests.txt", 2, {"/data/my.tests0.txt", "/data/my.tests1.txt"}},
        {"/data.d/plain", 1, {"/data.d/plain.txt"}},
        {"/data/.hidden", 1, {"/data/.hidden.txt"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExportFileNames(QString::fromLatin1(c.chosen), c.count), c.files) << c.chosen;
}

// ---- Retrieval ---------------------------------------------------------------------

TEST_F(AsciiExchange, QueryListsTestsOfExistingSubjectsByNumber) {
    addName(QStringLiteral("Smith"), QStringLiteral("Anna"), 1);
    addName(QStringLiteral("Jones"), QStringLiteral("Bob"), 2);
    addTest(5, 2);
    addTest(3, 1);
    addTest(9, 1);
    // Test 4 belongs to patient 8, who has no NAMES row, so only 3, 5 and 9 are listed, in
    // ascending order.
    addTest(4, 8); // its subject is gone: never listed
    const auto numbers = [this](const TestFilter& f) {
        QList<int32_t> out;
        const auto found = QueryStoredTests(*db, f);
        for (const StoredTest& t : found.value())
            out << t.TestNum;
        return out;
    };
    EXPECT_EQ(numbers({}), (QList<int32_t>{3, 5, 9}));
    EXPECT_EQ(numbers({QStringLiteral("Smith"), 0, 0}), (QList<int32_t>{3, 9}));
    // As the entry mask writes the name.
    EXPECT_EQ(numbers({QStringLiteral(" smith "), 0, 0}), (QList<int32_t>{3, 9}));
    EXPECT_EQ(numbers({QString(), 2, 0}), (QList<int32_t>{5}));
    EXPECT_EQ(numbers({QString(), 0, 9}), (QList<int32_t>{9}));
    // A test of another subject than the name typed: nothing.
    EXPECT_EQ(numbers({QStringLiteral("Jones"), 0, 9}), (QList<int32_t>{}));
    // Text that would break a pasted statement is only ever a value.
    EXPECT_EQ(numbers({QStringLiteral("x' OR '1'='1"), 0, 0}), (QList<int32_t>{}));

    // The cells below follow the column order NumTestColumns counts. The stored date shows as
    // day/month/year text here, while the export writes it as a day number.
    const StoredTest t = QueryStoredTests(*db, {QString(), 0, 9})->first();
    const QStringList cells = [&] {
        QStringList c;
        for (int i = 0; i < NumTestColumns; ++i)
            c << TestCellText(t, i);
        return c;
    }();
    EXPECT_EQ(cells, (QStringList{"9", "Anna", "Smith", "1",     "01/01/2000", "14:03:27", "5:23",
                                  "L", "N",    "1.5",   "-1.25", "57.3",       "8",        "9",
                                  "0", "0.25", "S",     "15",    "0",          "N",        "Y"}));
    // ColWheelSize indexes the label array with the same column numbers as TestCellText.
    EXPECT_EQ(QString::fromLatin1(TestColumnLabels[ColWheelSize]),
              QStringLiteral("Wag. Wheel Diam."));
}

// LoadStoredTest copies only the test's own header values into the session. The examiner's viewer
// distance, eccentricity limit and stimulus duration stay as they were.
TEST_F(AsciiExchange, LoadingATestSetsItsHeaderAndReadsItsTrialsInStoredOrder) {
    addKnownTest();
    s.ViewerDist = 40;
    s.MaxEccent = 10;
    s.StimDuration = 0.5f;
    const StoredTest t = *stored(*db, 7);
    LoadStoredTest(s, t);
    EXPECT_EQ(s.TestNum, 7);
    EXPECT_FLOAT_EQ(s.Distance, 57.3f);
    EXPECT_FLOAT_EQ(s.FieldSize, 8);
    EXPECT_FLOAT_EQ(s.WheelSize, 9);
    EXPECT_FLOAT_EQ(s.SizeAdjust, 1.5f);
    EXPECT_EQ(s.ImportHeader.Time, QStringLiteral("14:03:27"));
    EXPECT_EQ(s.ImportHeader.Duration, QStringLiteral("5:23"));
    EXPECT_EQ(s.ImportHeader.Date, 36526);
    // The live settings stay.
    EXPECT_FLOAT_EQ(s.ViewerDist, 40);
    EXPECT_FLOAT_EQ(s.MaxEccent, 10);
    EXPECT_FLOAT_EQ(s.StimDuration, 0.5f);

    // Three trials of phase 4 are put in the record first. After loading, phase 4 must be empty,
    // so LoadTrials replaces the whole record.
    addTrials(s, 4, 3); // left over from another test: must go
    ASSERT_TRUE(LoadTrials(*db, s, 7).ok());
    const TestRecord& r = s.rec;
    EXPECT_EQ((std::array<int, 5>{r.PhaseTrialCount[0], r.PhaseTrialCount[1], r.PhaseTrialCount[2],
                                  r.PhaseTrialCount[3], r.PhaseTrialCount[4]}),
              (std::array<int, 5>{2, 5, 0, 1, 0}));
    // Trial 1 of phase 0 is the row stored first, so trials load in stored order. The letter size
    // 3.14159 keeps full precision in the record, though the file prints it as 3.1.
    EXPECT_FLOAT_EQ(r.TrialPos[0][1].Eccentric, 12.5f);
    EXPECT_FLOAT_EQ(r.TrialPos[0][1].Direction, 337.5f);
    EXPECT_DOUBLE_EQ(r.TrialLetSize[1][1], 3.14159);
    // Stored scores 3 (and anything but 0 and 1) load as 2; an empty answer as "/".
    EXPECT_EQ(r.TrialScore[1][4], ScoreRight);
    EXPECT_EQ(r.TrialAnswer[1][3], QStringLiteral("/"));
    EXPECT_EQ(r.TrialShown[0][1], QStringLiteral("HOUSE"));
    EXPECT_EQ(r.TrialShown[3][1], QStringLiteral("S"));
    EXPECT_TRUE(MessageBox::texts().isEmpty());
}

// The scores are stored in phase 2. On a server, 0.5 and 1e12 cannot be stored, so only the first
// six values are inserted and checked.
TEST_F(AsciiExchange, StoredScoresReadAsCodes) {
    addName(QStringLiteral("Smith"), QStringLiteral(""), 1);
    addTest(1, 1);
    // A server's whole-number column holds no fractions or huge values.
    const double scores[] = {0, 1, 2, 3, -1, 255, 0.5, 1e12};
    const uint8_t codes[] = {0, 1, 2, 2, 2, 2, 2, 2};
    const int stored = onServer() ? 6 : 8;
    for (double sc : std::span(scores, stored))
        exec(*db, schema::InsertStatement(schema::Trials),
             {1, 2, 1.0, 1.0, 1.0, sc, QStringLiteral("K"), QStringLiteral("K")});
    ASSERT_TRUE(LoadTrials(*db, s, 1).ok());
    ASSERT_EQ(s.rec.PhaseTrialCount[2], stored);
    for (int k = 1; k <= stored; ++k)
        EXPECT_EQ(s.rec.TrialScore[2][k], codes[k - 1]) << "stored " << scores[k - 1];
}

// Phase 1 gets 70 rows. Loading stops at the 65th, reports the inconsistency with the test number
// padded to nine places, keeps 64 trials and never reaches the phase 2 row stored after them.
TEST_F(AsciiExchange, APhaseOfMoreThan64TrialsKeepsItsFirst64) {
    addName(QStringLiteral("Smith"), QStringLiteral(""), 1);
    addTest(3, 1);
    for (int k = 1; k <= 70; ++k)
        addTrial(3, {1, double(k), 0, 1, 2, "K", "K"});
    addTrial(3, {2, 1, 0, 1, 2, "K", "K"}); // after the overflow: not read
    EXPECT_FALSE(LoadTrials(*db, s, 3).ok());
    EXPECT_EQ(MessageBox::texts(),
              QStringList{QStringLiteral("Inconsitency: too many trials for test #        3")});
    EXPECT_EQ(s.rec.PhaseTrialCount[1], MaxTrials);
    EXPECT_FLOAT_EQ(s.rec.TrialPos[1][64].Eccentric, 64);
    EXPECT_EQ(s.rec.PhaseTrialCount[2], 0);
}

// Unknown eye letters, and an empty one, give an empty name. StimTypeOf gives 1 for E, 2 for C and
// 0 for anything else. NoYesOf answers No only for "N", so an empty value reads as Yes.
TEST_F(AsciiExchange, EyeAndTypeLettersOutsideTheirSets) {
    const struct {
        const char* letter;
        const char* eye;
        int type;
    } cases[] = {{"L", "Left", 0}, {"R", "Right", 0}, {"B", "Binocular", 0}, {"X", "", 0},
                 {"", "", 0},      {"E", "", 1},      {"C", "", 2},          {"S", "", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(EyeNameOf(QString::fromLatin1(c.letter)), QString::fromLatin1(c.eye)) << c.letter;
        EXPECT_EQ(StimTypeOf(QString::fromLatin1(c.letter)), c.type) << c.letter;
    }
    EXPECT_EQ(NoYesOf(QStringLiteral("N")), QStringLiteral("No"));
    EXPECT_EQ(NoYesOf(QStringLiteral("Y")), QStringLiteral("Yes"));
    EXPECT_EQ(NoYesOf(QString()), QStringLiteral("Yes"));
}

// ---- Export --------------------------------------------------------------------------

TEST_F(AsciiExchange, ExportWritesTheHandWrittenFile) {
    addKnownTest();
    expectSameLines(fileLines(exportTest(*db, s, 7)), expectedLines());
}

// A desktop in German or French must not change a byte of the file: the
// reader takes a point only.
TEST_F(AsciiExchange, ExportUnderACommaLocaleWritesPointsAndReadsBack) {
    // The export is read back under the same comma locale and still yields a distance of 57.3, so
    // reading also expects a point.
    addKnownTest();
    QByteArray file;
    {
        CommaLocale comma;
        ASSERT_TRUE(comma.ok()) << "de_DE.UTF-8 is not installed: run scripts/setup";
        file = exportTest(*db, s, 7);
        expectSameLines(fileLines(file), expectedLines());
        QString why;
        const auto test = ReadAsciiTest(file, &why);
        ASSERT_TRUE(test.has_value()) << qPrintable(why);
        EXPECT_FLOAT_EQ(test->Header.Distance, 57.3f);
    }
}

// With the name hidden, the first-name line holds ID: and the subject's pseudonym, and the
// last-name line holds the comment. mid(0, 30) keeps the 21 header lines, the counts and the eight
// trial lines. The personal section still says 1 and writes birth date 0. Only its diagnosis is
// kept; the other five fields are empty.
TEST_F(AsciiExchange, ExportWithTheNameHidden) {
    addKnownTest();
    QStringList expected = expectedLines();
    // Nothing that identifies Anna: the label for the names, no patient
    // number, and of her personal row only the diagnosis.
    expected[1] = QStringLiteral("ID:1");
    expected[2] = QStringLiteral("Study A, eye clinic");
    expected[3] = QStringLiteral("0");
    expected = expected.mid(0, 30);
    expected << QStringLiteral("1") << ScientificReal(0) << QStringLiteral("FieldEnd");
    for (const char* value : {"", "", "", "AMD", "", ""})
        expected << QString::fromLatin1(value) << QStringLiteral("FieldEnd");
    expectSameLines(fileLines(exportTest(*db, s, 7, {true, QStringLiteral("Study A, eye clinic")})),
                    expected);
    // An empty comment leaves line 3 empty; a long one is cut to 40.
    expected[2] = QString();
    expectSameLines(fileLines(exportTest(*db, s, 7, {true, QString()})), expected);
    // A 55-character comment is cut to its first 40 characters.
    expected[2] = QString(40, QLatin1Char('x'));
    expectSameLines(fileLines(exportTest(*db, s, 7, {true, QString(55, QLatin1Char('x'))})),
                    expected);
}

TEST(ExportFormat, HiddenNamesArePseudonymsNumberedWithinOneExport) {
    // The same subject keeps its pseudonym within the export; the patient
    // numbers themselves never appear.
    EXPECT_EQ(ExportPseudonyms({57, 12, 57, 3, 12}), (QList<int>{1, 2, 1, 3, 2}));
    EXPECT_TRUE(ExportPseudonyms({}).isEmpty());
}

// This subject has no first name and no personal row. The counts line says 32 trials in phase 0,
// and a missing first name is written as "0". After the 22 header and count lines come the 32
// trial lines and a single "0" in place of the personal section.
TEST_F(AsciiExchange, ExportOfEmptyFieldsAndMissingPersonalRows) {
    addName(QStringLiteral("Brown"), QStringLiteral(""), 2); // no first name, no personal row
    addTest(4, 2);
    for (int k = 1; k <= 32; ++k)
        addTrial(4, {0, double(k % 8), double(45 * (k / 8)), 1, 2, "K", "K"});
    const QStringList lines = fileLines(exportTest(*db, s, 4));
    ASSERT_GE(lines.size(), 22 + 32 + 1);
    EXPECT_EQ(lines[1], QStringLiteral("0"));
    EXPECT_EQ(lines[2], QStringLiteral("Brown"));
    EXPECT_EQ(lines[21], QStringLiteral("  32   0   0   0   0"));
    EXPECT_EQ(lines.size(), 22 + 32 + 1);
    for (int i = 22; i < 22 + 32; ++i)
        EXPECT_TRUE(lines[i].startsWith(QStringLiteral(" 0"))) << i;
    EXPECT_EQ(lines.last(), QStringLiteral("0"));

    // Without the personal table every file ends with "0".
    addKnownTest();
    // With the personal table marked unavailable, even the test whose subject has a personal row
    // ends with "0".
    s.PersonalAvailable = false;
    EXPECT_EQ(fileLines(exportTest(*db, s, 7)).last(), QStringLiteral("0"));
}

// ---- Import --------------------------------------------------------------------------

TEST_F(AsciiExchange, ExportImportExportGivesTheSameFileButForTheTestNumber) {
    addKnownTest();
    const QByteArray first = exportTest(*db, s, 7);

    // Another, empty data base beside it.
    writeFile(dir(), QStringLiteral("Aliases.ini"),
              "Vision=Vision.sqlite\r\nOther=Other.sqlite\r\n");
    Session s2;
    initSession(s2);
    s2.DBAlias = QStringLiteral("Other");
    DataBase other(s2);
    ASSERT_TRUE(other.CreateDataBase().ok());
    ASSERT_TRUE(other.OpenDataBase());
    ASSERT_TRUE(s2.PersonalAvailable);

    QString why;
    const auto test = ReadAsciiTest(first, &why);
    ASSERT_TRUE(test.has_value()) << qPrintable(why);
    // ApplyAsciiTest fills the session's names, trials and import header, including the personal
    // details read from the file.
    ApplyAsciiTest(s2, *test);
    EXPECT_EQ(s2.FirstName, QStringLiteral("Anna"));
    EXPECT_EQ(s2.ImportHeader.ImportPersonal.Address, QStringLiteral("12 Elm St\nSpringfield"));
    answerImport(MessageBox::Answer::Yes);
    // Answering Yes inserts the name as subject 1 with the file's personal row and stores the test
    // as number 1. Afterwards the session's trials and last name are cleared.
    EXPECT_EQ(ImportNameAndStore(other, s2, QStringLiteral("first.txt")), ImportOutcome::Stored);
    EXPECT_EQ(MessageBox::texts(),
              (QStringList{QStringLiteral("Anna Smith is not in the data base. Do you want to "
                                          "insert this name?"),
                           QStringLiteral("The imported test was saved as # 1")}));
    // The new subject is number 1 and has the file's personal details.
    ASSERT_TRUE(other.FindSubject(1).has_value());
    EXPECT_EQ(other.FindSubject(1)->FirstName, QStringLiteral("Anna"));
    const auto personal = other.LoadPersonal(1);
    ASSERT_TRUE(personal.has_value());
    EXPECT_EQ(personal->BirthDate, QDate(1950, 3, 15));
    EXPECT_EQ(personal->PrevTests, QStringLiteral("2019: normal\n2021: scotoma\n"));
    EXPECT_EQ(personal->Comments, QString());
    EXPECT_FALSE(AnyTrials(s2));
    EXPECT_TRUE(s2.LastName.isEmpty());

    const QByteArray second = exportTest(other, s2, 1);
    // The round trip must reproduce every line except the test number, which the second data base
    // assigns as 1.
    QStringList expected = fileLines(first);
    expected[0] = QStringLiteral("1");
    expectSameLines(fileLines(second), expected);
}

TEST_F(AsciiExchange, ImportOfAnExistingNameAsksBeforeAddingAnother) {
    addKnownTest();
    const QByteArray file = exportTest(*db, s, 7);
    const auto test = ReadAsciiTest(file);
    ASSERT_TRUE(test.has_value());
    // With newTest at 8, the three imports below store tests 8, 9 and 10.
    s.newTest = 8;

    // No: stored under the one subject of that name, with the next number.
    MessageBox::clearHistory();
    ApplyAsciiTest(s, *test);
    answerImport(MessageBox::Answer::No);
    EXPECT_EQ(ImportNameAndStore(*db, s, QStringLiteral("t.txt")), ImportOutcome::Stored);
    EXPECT_EQ(MessageBox::texts().value(0),
              QStringLiteral("Name Anna Smith is in the Data Base\n\rDo you want to insert "
                             "this name anyway with another ID?"));
    EXPECT_EQ(rows(*db, QStringLiteral("SELECT PERS_INDEX FROM \"TESTS\" WHERE TEST_NUM = 8")),
              (QList<QVariantList>{{1}}));
    // Eight trials are stored: the known rows except the one of phase 7, which was never loaded.
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"TRIALS\" WHERE TEST_NUM = 8")), 8);
    EXPECT_EQ(rowsIn("NAMES"), 1);
    // The personal details of the file are not applied to an existing subject.
    EXPECT_EQ(rowsIn("personal"), 1);

    // Yes: a second Anna Smith with her own number and personal row.
    ApplyAsciiTest(s, *test);
    answerImport(MessageBox::Answer::Yes);
    EXPECT_EQ(ImportNameAndStore(*db, s, QStringLiteral("t.txt")), ImportOutcome::Stored);
    EXPECT_EQ(rows(*db, QStringLiteral("SELECT PERS_INDEX FROM \"TESTS\" WHERE TEST_NUM = 9")),
              (QList<QVariantList>{{2}}));
    EXPECT_EQ(rowsIn("NAMES"), 2);
    EXPECT_EQ(rowsIn("personal"), 2);

    // Now two subjects bear the name: No leaves the choice to the examiner.
    ApplyAsciiTest(s, *test);
    answerImport(MessageBox::Answer::No);
    EXPECT_EQ(ImportNameAndStore(*db, s, QStringLiteral("t.txt")), ImportOutcome::ChooseName);
    ASSERT_EQ(db->Query1.Rows.size(), 2);
    EXPECT_TRUE(AnyTrials(s)); // waiting to be stored
    EXPECT_EQ(rowsIn("TESTS"), 3);
    db->Query1.Current = 1;
    const int32_t chosen = db->Query1.Rows[1].PersIndex;
    ASSERT_TRUE(db->StoreImportedTest().ok());
    EXPECT_EQ(rows(*db, QStringLiteral("SELECT PERS_INDEX FROM \"TESTS\" WHERE TEST_NUM = 10")),
              (QList<QVariantList>{{chosen}}));
}

TEST_F(AsciiExchange, DecliningANewNameClearsTheImportedTrials) {
    addKnownTest();
    QByteArray file = exportTest(*db, s, 7);
    // The changed last name is not in the data base, so the question is whether to insert a new
    // name.
    file.replace("Smith", "Stone");
    ApplyAsciiTest(s, *ReadAsciiTest(file));
    ASSERT_TRUE(AnyTrials(s));
    answerImport(MessageBox::Answer::No);
    EXPECT_EQ(ImportNameAndStore(*db, s, QStringLiteral("t.txt")), ImportOutcome::NotStored);
    // Left in the record, "Save data" would store them under another subject.
    EXPECT_FALSE(AnyTrials(s));
    EXPECT_EQ(rowsIn("TESTS"), 1);
    EXPECT_EQ(rowsIn("NAMES"), 1);

    // No last name: a message, nothing stored, nothing left.
    QByteArray hidden = exportTest(*db, s, 7, {true, QString()});
    ApplyAsciiTest(s, *ReadAsciiTest(hidden));
    MessageBox::clearHistory();
    EXPECT_EQ(ImportNameAndStore(*db, s, QStringLiteral("t.txt")), ImportOutcome::NotStored);
    EXPECT_EQ(MessageBox::texts(), QStringList{QStringLiteral("No Last Name in import file")});
    EXPECT_FALSE(AnyTrials(s));
    EXPECT_EQ(rowsIn("TESTS"), 1);
}

TEST_F(AsciiExchange, ANameWrittenAsZeroComesBackEmpty) {
    // Miller without a first name: exported as "0", found again on import.
    addName(QStringLiteral("Miller"), QStringLiteral(""), 1);
    addTest(4, 1);
    for (int k = 1; k <= 3; ++k)
        addTrial(4, {1, double(k), 90, 1, 2, "K", "K"});
    const QByteArray file = exportTest(*db, s, 4);
    ASSERT_EQ(fileLines(file)[1], QStringLiteral("0"));
    // The "0" in the first-name line reads back as an empty first name, so the existing subject
    // with an empty first name is found.
    ApplyAsciiTest(s, *ReadAsciiTest(file));
    EXPECT_EQ(s.FirstName, QString());
    EXPECT_EQ(s.LastName, QStringLiteral("Miller"));
    answerImport(MessageBox::Answer::No);
    EXPECT_EQ(ImportNameAndStore(*db, s, QStringLiteral("t.txt")), ImportOutcome::Stored);
    // Asked about the Miller that is there (the number of the stored test
    // is said after it).
    EXPECT_TRUE(MessageBox::texts().join(QLatin1Char('\n')).contains(
        QStringLiteral("Miller is in the Data Base")))
        << qPrintable(MessageBox::texts().join(QLatin1Char('\n')));
    EXPECT_EQ(rowsIn("NAMES"), 1);
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"TESTS\" WHERE PERS_INDEX = 1")), 2);

    // A last name "0" is no last name.
    QStringList lines = fileLines(file);
    // The lines are changed and joined again with CR LF, ending with one more, so only the names
    // differ from the exported file.
    lines[2] = QStringLiteral("0");
    const auto noLast = ReadAsciiTest((lines.join(QStringLiteral("\r\n")) + "\r\n").toUtf8());
    ASSERT_TRUE(noLast.has_value());
    EXPECT_EQ(noLast->LastName, QString());
    // Names that only hold a 0 among other text stay as they are.
    lines[1] = QStringLiteral("0 ");
    lines[2] = QStringLiteral("10");
    const auto kept = ReadAsciiTest((lines.join(QStringLiteral("\r\n")) + "\r\n").toUtf8());
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->FirstName, QStringLiteral("0 "));
    EXPECT_EQ(kept->LastName, QStringLiteral("10"));
}

TEST_F(AsciiExchange, APersonalRowThatCannotBeWrittenRefusesTheImportWithItsReason) {
    addKnownTest();
    const QByteArray file = exportTest(*db, s, 7);
    // Once the personal insert fails, the whole import is refused. The message names the file and
    // the table, and the new NAMES row does not remain.
    addFailingTrigger(*db, "no_personal", "INSERT", "personal");
    ApplyAsciiTest(s, *ReadAsciiTest(file));
    answerImport(MessageBox::Answer::Yes); // a new subject, with the file's personal row
    EXPECT_EQ(ImportNameAndStore(*db, s, QStringLiteral("t.txt")), ImportOutcome::NotStored);
    EXPECT_TRUE(MessageBox::texts().last().startsWith(
        QStringLiteral("Can not process t.txt\n\rCannot write to PersTable: ")))
        << qPrintable(MessageBox::texts().last());
    EXPECT_EQ(rowsIn("NAMES"), 1);
    EXPECT_EQ(rowsIn("TESTS"), 1);
}

TEST_F(AsciiExchange, AHiddenNameIsLookedUpAsIdAndComment) {
    addKnownTest();
    // The comment "Trial B" becomes the last name and ID:1 the first name. Answering Yes stores
    // them as new subject 2.
    const QByteArray file = exportTest(*db, s, 7, {true, QStringLiteral("Trial B")});
    ApplyAsciiTest(s, *ReadAsciiTest(file));
    EXPECT_EQ(s.FirstName, QStringLiteral("ID:1"));
    EXPECT_EQ(s.LastName, QStringLiteral("Trial B"));
    answerImport(MessageBox::Answer::Yes);
    EXPECT_EQ(ImportNameAndStore(*db, s, QStringLiteral("t.txt")), ImportOutcome::Stored);
    EXPECT_EQ(db->FindSubject(2).value(),
              (NameRow{QStringLiteral("Trial B"), QStringLiteral("ID:1"), 2}));
}

TEST_F(AsciiExchange, AFileEndingAfterItsTrialsHasNoPersonalSection) {
    addKnownTest();
    QStringList lines = fileLines(exportTest(*db, s, 7));
    // The joined lines end without a final CR LF, and the reader still accepts the file, with a
    // personal count of 0.
    lines = lines.mid(0, 30); // the header, the counts and the eight trial lines
    const auto test = ReadAsciiTest(lines.join(QStringLiteral("\r\n")).toUtf8());
    ASSERT_TRUE(test.has_value());
    EXPECT_EQ(test->Header.ImportPersonal.Count, 0);
    EXPECT_EQ(test->Counts[1], 5);
    EXPECT_EQ(test->Trials[0][1].Shown, QStringLiteral("HOUSE"));
    EXPECT_EQ(test->Trials[0][1].Answer, QStringLiteral("HOUSE"));
    EXPECT_EQ(test->Trials[1][1].Answer, QStringLiteral("/"));
    // Stored under a new name without a personal row.
    QString text = lines.join(QStringLiteral("\n")); // plain line feeds read the same
    text.replace(QStringLiteral("Smith"), QStringLiteral("Stone"));
    ApplyAsciiTest(s, *ReadAsciiTest(text.toUtf8()));
    answerImport(MessageBox::Answer::Yes);
    EXPECT_EQ(ImportNameAndStore(*db, s, QStringLiteral("t.txt")), ImportOutcome::Stored);
    EXPECT_EQ(rowsIn("NAMES"), 2);
    EXPECT_EQ(rowsIn("personal"), 1);
}

TEST_F(AsciiExchange, ReaderTakesNumbersAsTokens) {
    addKnownTest();
    QStringList lines = fileLines(exportTest(*db, s, 7));
    // Exponents, signs and extra blanks are numbers too; a value's line may
    // carry more after it.
    lines[9] = QStringLiteral("  15E-1   trailing words");
    lines[10] = QStringLiteral("-1.25e0");
    lines[21] = QStringLiteral("2 5\t0 1 0");
    const auto test = ReadAsciiTest(lines.join(QStringLiteral("\r\n")).toUtf8());
    ASSERT_TRUE(test.has_value());
    EXPECT_FLOAT_EQ(test->Header.SizeAdjust, 1.5f);
    EXPECT_FLOAT_EQ(test->Header.OptCorrection, -1.25f);
    EXPECT_EQ(test->Header.Time, QStringLiteral("14:03:27"));
    EXPECT_EQ(test->Header.Eye, QStringLiteral("L"));
    EXPECT_EQ(test->Header.Backgr, 15);
    EXPECT_EQ(test->Header.Date, 36526);
    EXPECT_EQ(test->Header.ImportPersonal.BirthDate, 18337);
    EXPECT_EQ(test->Header.ImportPersonal.Diagnosis, QStringLiteral("AMD"));
    EXPECT_EQ(test->Header.ImportPersonal.PhoneNum, QStringLiteral("555-0100"));
    // A Latin-1 file of an older system reads as well.
    QByteArray latin = lines.join(QStringLiteral("\r\n")).toLatin1();
    // The replaced byte makes the file invalid UTF-8, and the name still comes back with its
    // umlaut.
    latin.replace("Smith", "M\xfcller");
    const auto old = ReadAsciiTest(latin);
    ASSERT_TRUE(old.has_value());
    EXPECT_EQ(old->LastName, QStringLiteral("M\u00fcller"));
}

TEST_F(AsciiExchange, RefusedFilesLeaveTheDataBaseAndTheSessionAsTheyWere) {
    addKnownTest();
    const QStringList good = fileLines(exportTest(*db, s, 7));
    const auto with = [&](int line, const QString& text) {
        QStringList l = good;
        l[line] = text;
        return l.join(QStringLiteral("\r\n")).toUtf8();
    };
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"ends in the header", good.mid(0, 12).join(QStringLiteral("\r\n")).toUtf8()},
        {"ends before its last trial line", good.mid(0, 29).join(QStringLiteral("\r\n")).toUtf8()},
        {"a count above 64", with(21, QStringLiteral("  65   5   0   1   0"))},
        {"a negative count", with(21, QStringLiteral("  -1   5   0   1   0"))},
        {"a trial of another phase",
         with(23, QStringLiteral(" 1 12.5  337.5  10.3  2 HOUSEHOUSE"))},
        {"a comma for a point", with(9, QStringLiteral("1,5"))},
        {"a word for a number", with(11, QStringLiteral("far"))},
        {"not a finite number", with(11, QStringLiteral("inf"))},
        {"beyond a float", with(12, QStringLiteral("1e39"))},
        {"a fraction for a whole number", with(17, QStringLiteral("15.0"))},
        {"a gray level above 15", with(18, QStringLiteral("16"))},
        {"not a date", with(4, QStringLiteral("1e9"))},
        {"a score that is not whole",
         with(24, QStringLiteral(" 1  0.0    0.0   0.4 2.5     N    N"))},
    };
    s.FirstName = QStringLiteral("Kept");
    s.LastName = QStringLiteral("Kept");
    // Three phase 2 trials in the session should still be there after every refused read.
    addTrials(s, 2, 3);
    for (const auto& c : cases) {
        QString why;
        EXPECT_FALSE(ReadAsciiTest(c.bytes, &why).has_value()) << c.what;
        EXPECT_FALSE(why.isEmpty()) << c.what;
    }
    EXPECT_EQ(s.LastName, QStringLiteral("Kept"));
    EXPECT_EQ(s.rec.PhaseTrialCount[2], 3);
    EXPECT_EQ(rowsIn("TESTS"), 1);
    EXPECT_EQ(rowsIn("TRIALS"), int(std::size(KnownTrials)));
}

TEST_F(AsciiExchange, ImportWithoutADataBaseStoresNothing) {
    addKnownTest();
    const auto test = ReadAsciiTest(exportTest(*db, s, 7));
    ApplyAsciiTest(s, *test);
    // With no data base alias, nothing is stored and no message is shown, but the imported trials
    // are still cleared.
    s.DBAlias.clear();
    EXPECT_EQ(ImportNameAndStore(*db, s, QStringLiteral("t.txt")), ImportOutcome::NotStored);
    EXPECT_TRUE(MessageBox::texts().isEmpty());
    EXPECT_FALSE(AnyTrials(s));
    EXPECT_EQ(rowsIn("TESTS"), 1);
}

TEST_F(AsciiExchange, AFailedStoreTakesTheNewSubjectOutAgain) {
    addKnownTest();
    QByteArray file = exportTest(*db, s, 7);
    file.replace("Smith", "Stone");
    ApplyAsciiTest(s, *ReadAsciiTest(file));
    // Every trial append fails.
    addFailingTrigger(*db, "no_trials", "INSERT", "TRIALS");
    answerImport(MessageBox::Answer::Yes);
    EXPECT_EQ(ImportNameAndStore(*db, s, QStringLiteral("t.txt")), ImportOutcome::NotStored);
    EXPECT_TRUE(shownFirstLines().contains(QStringLiteral("Cannot write to TrialsTable")));
    EXPECT_EQ(rowsIn("NAMES"), 1);
    EXPECT_EQ(rowsIn("personal"), 1);
    EXPECT_EQ(rowsIn("TESTS"), 1);
}
