// zeltran-cli's data base commands, run as a process on a working folder.

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#ifdef ZELTRAN_CLI_BINARY

using namespace zeltran;

namespace {

struct CliRun {
    int code = -1;
    QString out;
    QString err;
};

// A hand-written test file: three Global trials of Anna Smith.
const char* const AnnaFile = "12\r\n"
                             "Anna\r\n"
                             "Smith\r\n"
                             "4\r\n"
                             " 3.65260000000000E+0004\r\n"
                             "14:03:27\r\n"
                             "5:23\r\n"
                             "R\r\n"
                             "Y\r\n"
                             "1\r\n"
                             "0\r\n"
                             "57.3\r\n"
                             "8\r\n"
                             "9\r\n"
                             "0\r\n"
                             "0.25\r\n"
                             "S\r\n"
                             "15\r\n"
                             "0\r\n"
                             "N\r\n"
                             "N\r\n"
                             "   0   3   0   0   0\r\n"
                             " 1  4.0   90.0   5.0  2     K    K\r\n"
                             " 1  0.0    0.0   2.0  1     D    O\r\n"
                             " 1  2.0   45.0   5.0  0     C    /\r\n"
                             "0\r\n";

// Fixture that gives each test a fresh temporary working folder, with a data base created under
// the alias Vision and the Anna test file written into it; every command goes through run, so all
// of them target that one folder.
class Cli : public ::testing::Test {
protected:
    // Both steps assert, so a failed copy or a failed create-db stops the test before any command
    // runs against a half-prepared folder.
    void SetUp() override {
        ASSERT_TRUE(test::copyDataDir(dir.path()));
        anna = test::writeFile(dir.path(), QStringLiteral("anna.txt"), AnnaFile);
        // The data base is made on request only.
        ASSERT_EQ(run({"create-db", "--alias", "Vision"}).code, 0);
    }

    // Appends --workdir with the fixture folder to every argument list, starts the binary and
    // waits up to 60 seconds. On timeout it kills the process, records a failure and returns the
    // default CliRun with code -1 and empty output. Both streams are read only after the process
    // has finished and are decoded as UTF-8.
    CliRun run(QStringList args) {
        args << QStringLiteral("--workdir") << dir.path();
        QProcess p;
        p.start(QStringLiteral(ZELTRAN_CLI_BINARY), args);
        CliRun r;
        if (!p.waitForFinished(60000)) {
            p.kill();
            ADD_FAILURE() << "zeltran-cli did not finish";
            return r;
        }
        // exitCode means something only after a normal exit, so a crash becomes -1 and can never
        // match an expected 0, 1 or 2.
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    // Drops the single empty element that a final newline leaves, so "a\nb\n" gives two lines.
    // Text without a final newline keeps its last line, and empty output gives an empty list.
    QStringList lines(const QString& text) {
        QStringList l = text.split(QLatin1Char('\n'));
        if (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        return l;
    }
    // Runs one raw SQL statement on Vision.sqlite through a connection named cli-test, to put the
    // data base into states the CLI commands would not produce themselves.
    void sql(const QString& statement) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "cli-test");
            db.setDatabaseName(dir.filePath(QStringLiteral("Vision.sqlite")));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(statement));
        }
        // The connection is removed only after the inner block has destroyed db and q; removing it
        // while they are alive would leave the connection in use.
        QSqlDatabase::removeDatabase(QStringLiteral("cli-test"));
    }

    QTemporaryDir dir;
    QString anna;
};

} // namespace

// Import test numbers run 1 to 4 below; each successful import prints only the number of the test
// it stored.
TEST_F(Cli, ImportAnswersItsQuestionsFromOptions) {
    // No option for a name that is not there: nothing stored.
    CliRun r = run({"import", anna});
    // A refused import exits 1, prints nothing and stores nothing, so the following list finds no
    // tests and fails as well.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains("Anna Smith is not in the data base")) << qPrintable(r.err);
    EXPECT_EQ(run({"list"}).code, 1);

    r = run({"import", anna, "--insert-name"});
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_EQ(r.out, QStringLiteral("1\n"));

    // Now the name is there: the question changes.
    r = run({"import", anna, "--insert-name"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("Name Anna Smith is in the Data Base")) << qPrintable(r.err);
    // --as-existing attaches test 2 to patient 1, while --as-new creates a second Anna Smith with
    // patient ID 2 and stores test 3 under her.
    EXPECT_EQ(run({"import", anna, "--as-existing"}).out, QStringLiteral("2\n"));
    EXPECT_EQ(run({"import", anna, "--as-new"}).out, QStringLiteral("3\n"));
    // Two Anna Smiths: the patient ID decides.
    r = run({"import", anna, "--as-existing"});
    // With two subjects of the same name, --as-existing is ambiguous, and the message lists both
    // IDs. ID 5 matches neither of them and fails; ID 2 stores test 4.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("patient IDs 1, 2")) << qPrintable(r.err);
    EXPECT_EQ(run({"import", anna, "--as-existing", "--patient-id", "5"}).code, 1);
    EXPECT_EQ(run({"import", anna, "--as-existing", "--patient-id", "2"}).out,
              QStringLiteral("4\n"));

    // Listing patient 2 gives the header plus tests 3 and 4, in test number order.
    r = run({"list", "--patient-id", "2"});
    EXPECT_EQ(r.code, 0);
    const QStringList l = lines(r.out);
    ASSERT_EQ(l.size(), 3);
    EXPECT_TRUE(l[0].startsWith("Test#\tFirst Name\tLast Name\tPatient ID\tDate\tTime\t"));
    // The header has 21 tab-separated columns, the same count as the fields in the row checked
    // next.
    EXPECT_EQ(l[0].split('\t').size(), 21);
    EXPECT_EQ(l[1],
              QStringLiteral("3\tAnna\tSmith\t2\t01/01/2000\t14:03:27\t5:23\tR\tY\t1\t0\t57.3\t"
                             "8\t9\t0\t0.25\tS\t15\t0\tN\tN"));
    EXPECT_TRUE(l[2].startsWith("4\tAnna\tSmith\t2\t"));

    // A file that is not a test file.
    const QString bad = test::writeFile(dir.path(), "bad.txt", "1\r\nAnna\r\nSmith\r\n");
    r = run({"import", bad, "--as-new"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("Can not process " + bad)) << qPrintable(r.err);
    // The rejected file added nothing: the list still shows the header and tests 1 to 4.
    EXPECT_EQ(lines(run({"list"}).out).size(), 1 + 4);
}

TEST_F(Cli, TableExportAndConsistency) {
    ASSERT_EQ(run({"import", anna, "--insert-name"}).code, 0);
    // The table lists the global trials sorted by eccentricity rather than in file order. File
    // scores 2, 1 and 0 appear as 1.0, 0.5 and 0.0, so the Linear total is 1.0 + 0.5 + 0.0 = 1.5
    // of 3. Without the fovea trial at eccentricity 0.0, the total is 1.0 of 2.
    CliRun r = run({"table", "--test", "1", "--phase", "global", "--unit", "fraction"});
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_EQ(lines(r.out),
              (QStringList{"Ecc\tAngle\tShown\tAnswer\tScore\tFractions",
                           "0.0\t0.0\tD\tO\t0.5\t20/48", "2.0\t45.0\tC\t/\t0.0\t20/120",
                           "4.0\t90.0\tK\tK\t1.0\t20/120", "Score: 8.0/18 (without fovea 4.0/10)",
                           "Linear: 1.5/3 (without fovea 1.0/2)"}));
    r = run({"table", "--test", "1", "--phase", "1"});
    // Phase 1 with the default unit shows the same trial's last column as 2.0 instead of the
    // fraction 20/48.
    EXPECT_EQ(lines(r.out).value(1), QStringLiteral("0.0\t0.0\tD\tO\t0.5\t2.0"));
    // An unknown test is a data error and exits 1; a bad phase or unit is a usage error and exits
    // 2.
    EXPECT_EQ(run({"table", "--test", "7", "--phase", "1"}).code, 1);
    EXPECT_EQ(run({"table", "--test", "1", "--phase", "6"}).code, 2);
    EXPECT_EQ(run({"table", "--test", "1", "--phase", "1", "--unit", "feet"}).code, 2);

    // The export gives the file back but for the numbers and the hidden name.
    const QString out = dir.filePath("again.dat");
    // The file is written as again.txt even though again.dat was asked for, and its path is
    // printed on standard output.
    r = run({"export", "--test", "1", "--out", out, "--hide-name", "Study A"});
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_EQ(r.out, dir.filePath("again.txt") + '\n');
    // The file ends in "\r\n", so the split leaves a final empty element; the same holds for the
    // exported file it is compared with.
    QStringList expected = QString::fromLatin1(AnnaFile).split("\r\n");
    // Only the first four lines differ: the first becomes 1, the first name becomes ID:1 and the
    // last name becomes the --hide-name text.
    expected[0] = "1";
    expected[1] = "ID:1";
    expected[2] = "Study A";
    expected[3] = "0"; // no patient number
    // Sorted by eccentricity.
    expected[22] = " 1  0.0    0.0   2.0  1     D    O";
    expected[23] = " 1  2.0   45.0   5.0  0     C    /";
    expected[24] = " 1  4.0   90.0   5.0  2     K    K";
    EXPECT_EQ(QString::fromUtf8(test::readFile(dir.filePath("again.txt"))).split("\r\n"), expected);
    // One missing test among several fails the whole export with 1; a missing --out is a usage
    // error, 2.
    EXPECT_EQ(run({"export", "--test", "1", "--test", "9", "--out", out}).code, 1);
    EXPECT_EQ(run({"export", "--test", "1"}).code, 2);

    r = run({"consistency"});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.isEmpty());
    // A test whose subject is gone, and trials whose test is gone.
    sql("DELETE FROM \"NAMES\"");
    sql("INSERT INTO \"TRIALS\" (TEST_NUM, PHASE, ECCENTRIC, DIRECTION, LET_SIZE, SCORE, "
        "SHOWNIMAGE, ANSWER) VALUES (8, 1, 1, 1, 1, 2, 'K', 'K')");
    r = run({"consistency"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(lines(r.out),
              (QStringList{"In test #1 nonexisting ID#1", "In trial #4 nonexisting test#8"}));
    EXPECT_TRUE(r.err.contains("Data base is not consistent"));
    // The list lists tests of existing subjects only.
    EXPECT_EQ(run({"list"}).code, 1);
}

TEST_F(Cli, CsvAndReportRefuseBadInputAndLeaveNoFile) {
    ASSERT_EQ(run({"import", anna, "--insert-name"}).code, 0);
    // Test 2 has no trials, which triggers the "holds no trials" messages.
    sql("INSERT INTO \"TESTS\" (TEST_NUM, PERS_INDEX, EYE, DISTANCE) VALUES (2, 1, 'L', 57.3)");
    const QString csv = dir.filePath("trials.csv");
    const QString pdf = dir.filePath("report.pdf");
    // This path lies under a folder that does not exist; the command must fail without creating
    // that folder.
    const QString nowhere = dir.filePath("missing/out");
    struct Case {
        QStringList args;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {{"csv", "--test", "9", "--out", csv}, 1, "No stored test #9"},
        {{"csv", "--test", "1", "--test", "2", "--out", csv}, 1, "Test #2 holds no trials"},
        {{"csv", "--test", "1", "--out", nowhere}, 1, "Cannot write"},
        {{"csv", "--out", csv}, 2, "--test N"},
        {{"csv", "--all", "--test", "1"}, 2, "--test N"},
        {{"report", "--test", "9", "--out", pdf}, 1, "No stored test #9"},
        {{"report", "--test", "2", "--out", pdf}, 1, "Test #2 holds no trials"},
        {{"report", "--test", "1", "--out", nowhere}, 1, "Cannot write"},
        {{"report", "--test", "1", "--out", pdf, "--paper", "A3"}, 2, "a4 or letter"},
        {{"report", "--test", "1"}, 2, "--out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun r = run(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << qPrintable(r.err);
        EXPECT_TRUE(r.out.isEmpty());
        // Both output files are checked after every case, so a leftover file is caught at the case
        // that made it.
        EXPECT_FALSE(QFile::exists(csv));
        EXPECT_FALSE(QFile::exists(pdf));
        EXPECT_FALSE(QDir(dir.filePath("missing")).exists());
    }
    // The patterns also match names with a suffix after .csv or .pdf, so a leftover partial file
    // would fail the test too.
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.csv*", "*.pdf*"}, QDir::Files).isEmpty());
}

TEST_F(Cli, CsvToStandardOutputAndAReportPage) {
    ASSERT_EQ(run({"import", anna, "--insert-name"}).code, 0);
    CliRun r = run({"csv", "--test", "1", "--hide-name", "Study A"});
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    QStringList rows = r.out.split("\r\n");
    // Each row ends with "\r\n", so the split yields a trailing empty element after the header and
    // the three trial rows.
    ASSERT_EQ(rows.size(), 5); // the header, three trials, the last line end
    // CSV rows keep file order, so row 1 is the trial at eccentricity 4 and angle 90. The hidden
    // name takes the second column, the two columns after it stay empty, and eye R appears as
    // Right.
    EXPECT_TRUE(rows[1].startsWith("1,Study A,,,Right,2000-01-01,14:03:27,global,1,4,90,K,K,2,5,"))
        << qPrintable(rows[1]);
    EXPECT_TRUE(rows[3].contains(",global,3,2,45,C,/,0,5,")) << qPrintable(rows[3]);

    // A thousand more tests: the progress on standard error.
    sql("WITH RECURSIVE n(k) AS (SELECT 2 UNION ALL SELECT k + 1 FROM n WHERE k < 1002) "
        "INSERT INTO \"TESTS\" (TEST_NUM, PERS_INDEX, EYE, DISTANCE) SELECT k, 1, 'L', 57.3 FROM "
        "n");
    sql("INSERT INTO \"TRIALS\" (TEST_NUM, PHASE, ECCENTRIC, DIRECTION, LET_SIZE, SCORE, "
        "SHOWNIMAGE, ANSWER) SELECT TEST_NUM, 1, 2, 45, 3, 2, 'K', 'K' FROM \"TESTS\" WHERE "
        "TEST_NUM > 1");
    r = run({"csv", "--all"});
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    // The line count is 1 header, plus 3 trials of test 1, plus 1001 single trials.
    EXPECT_EQ(r.out.count("\r\n"), 1 + 3 + 1001);
    EXPECT_TRUE(r.err.contains("csv: 1002 of 1002 tests")) << qPrintable(r.err);

    const QString pdf = dir.filePath("report.pdf");
    // The report is checked for each paper size with pdfinfo and pdftotext, which must be
    // available to run. It must be one page of the requested size, show the hidden name, and show
    // neither the surname nor a patient ID.
    for (const char* paper : {"a4", "letter"}) {
        r = run(
            {"report", "--test", "1", "--out", pdf, "--paper", paper, "--hide-name", "Study A"});
        EXPECT_EQ(r.code, 0) << qPrintable(r.err);
        QProcess info;
        info.start("pdfinfo", {pdf});
        ASSERT_TRUE(info.waitForFinished(60000));
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        EXPECT_TRUE(text.contains(QRegularExpression("Pages: +1\n"))) << qPrintable(text);
        EXPECT_TRUE(
            text.contains(QLatin1String(paper) == QLatin1String("a4") ? "(A4)" : "(letter)"))
            << qPrintable(text);
        QProcess words;
        words.start("pdftotext", {pdf, "-"});
        ASSERT_TRUE(words.waitForFinished(60000));
        const QString page = QString::fromUtf8(words.readAllStandardOutput());
        EXPECT_TRUE(page.contains("Study A"));
        EXPECT_TRUE(page.contains("Global phase (3 trials)"));
        EXPECT_FALSE(page.contains("Smith")); // the name hidden
        EXPECT_FALSE(page.contains("Patient ID"));
    }
}

TEST_F(Cli, AListedDataBaseFileThatIsMissingIsNeverCreatedButNamedWithHowToCreateIt) {
    // The alias points Vision at a misspelled file that does not exist. Each command must fail,
    // name that path and the create-db command that makes it, and still leave no file behind.
    test::writeFile(dir.path(), "Aliases.ini", "Vision=Visoin.sqlite\r\n");
    const QString missing = dir.filePath(QStringLiteral("Visoin.sqlite"));
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    const QStringList commands[] = {{"list"},
                                    {"consistency"},
                                    {"csv", "--all"},
                                    {"report", "--test", "1", "--out", pdf}};
    for (const QStringList& command : commands) {
        const CliRun r = run(command);
        EXPECT_NE(r.code, 0) << qPrintable(command.join(' '));
        EXPECT_TRUE(r.err.contains("Unable to open the Data Base")) << qPrintable(r.err);
        EXPECT_TRUE(r.err.contains(missing)) << qPrintable(r.err);
        EXPECT_TRUE(
            r.err.contains("zeltran-cli create-db --workdir " + dir.path() + " --alias Vision"))
            << qPrintable(r.err);
        EXPECT_FALSE(QFile::exists(missing)) << qPrintable(command.join(' '));
    }
    // Only create-db creates the file; consistency then passes on the new, empty data base.
    ASSERT_EQ(run({"create-db", "--alias", "Vision"}).code, 0);
    EXPECT_TRUE(QFile::exists(missing));
    EXPECT_EQ(run({"consistency"}).code, 0);
}

TEST_F(Cli, AWorkingFolderWithoutItsDataBaseFails) {
    // The alias file has no Vision entry, so list cannot open its data base and exits 1. An
    // unknown option exits 2, a usage error.
    test::writeFile(dir.path(), "Aliases.ini", "Other=Other.sqlite\r\n");
    const CliRun r = run({"list"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("Unable to open the Data Base")) << qPrintable(r.err);
    EXPECT_EQ(run({"list", "--sideways"}).code, 2);
}

#endif
