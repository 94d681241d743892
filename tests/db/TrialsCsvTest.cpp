// The trials of stored tests written as CSV.

#include "TrialsCsv.h"
#include "DbFixture.h"

#include <QBuffer>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

using namespace zeltran;
using namespace zeltran::test;

namespace {

// Fixture over an open data base. Its helpers insert rows with plain SQL so each test controls the
// stored values exactly, and csv() runs WriteTrialsCsv into memory.
class TrialsCsv : public OpenDbFixture {
protected:
    // The id is the PERS_INDEX that addTest's person refers to. A test whose person has no NAMES
    // row is treated as missing further down.
    void addName(int id, const QString& last, const QString& first) {
        exec(*db, "INSERT INTO \"NAMES\" (LAST_NAME, FIRST_NAME, PERS_INDEX) VALUES (?, ?, ?)",
             {last, first, id});
    }
    // Only the number, subject, distance and time vary. Every test is dated 2024-03-05, eye 'R',
    // stimulus 'E' and contrast 0.3, which the CSV writes as Right, Tumbling Es and 0.3. A
    // distance of 0 stands for no viewing distance.
    void addTest(int num, int person, double distance, const QString& time = "14:03:27") {
        exec(*db,
             "INSERT INTO \"TESTS\" (TEST_NUM, PERS_INDEX, EYE, DILATED, OPT_CORREC, DATE, "
             "TIME, GTESTDURAT, SIZE_ADJUS, CONTRAST, DURATION, STIMULTYPE, FOREGR, BACKGR, "
             "DISTANCE, FIELD_SIZE, WHEEL_SIZE, PARAFOVEAL, CONST_SIZE) VALUES (?, ?, 'R', 'N', "
             "0, ?, ?, '5:23', 1, 0.3, 0.25, 'E', 0, 15, ?, 8, 9, 'N', 'N')",
             {num, person, QDate(2024, 3, 5), time, distance});
    }
    // No trial number is stored. The expected CSV numbers trials by their order of insertion
    // within each phase.
    void addTrial(int test, int phase, double ecc, double dir, double mm, int score,
                  const QString& shown, const QString& answer) {
        exec(*db,
             "INSERT INTO \"TRIALS\" (TEST_NUM, PHASE, ECCENTRIC, DIRECTION, LET_SIZE, SCORE, "
             "SHOWNIMAGE, ANSWER) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
             {test, phase, ecc, dir, mm, score, shown, answer});
    }
    // The CSV as lines (CRLF line ends checked on the way), or the failure.
    QStringList csv(const TrialsCsvOptions& o, Status* status = nullptr) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // With status given, the caller judges a failure itself; without it, any failure fails the
        // test.
        const Status st = WriteTrialsCsv(*db, o, buffer);
        if (status)
            *status = st;
        else
            EXPECT_TRUE(st.ok()) << qPrintable(st.message());
        const QString text = QString::fromUtf8(buffer.data());
        // A failed export writes nothing, so the CRLF check applies only when there is text.
        if (!text.isEmpty()) {
            EXPECT_TRUE(text.endsWith("\r\n"));
        }
        // Splitting "a\r\nb\r\n" gives a, b and an empty last item, which removeLast drops. Empty
        // text splits to one empty item, so an empty list comes back.
        QStringList lines = text.split("\r\n");
        lines.removeLast();
        return lines;
    }
    // Options that select just the given test numbers.
    static TrialsCsvOptions tests(QList<int32_t> numbers) {
        TrialsCsvOptions o;
        o.Tests = numbers;
        return o;
    }
};

} // namespace

TEST(CsvText, FieldsAndNumbers) {
    // A field is quoted when it holds a comma, a quote, a line break or a leading blank; inner
    // quotes are doubled.
    const std::pair<const char*, const char*> fields[] = {
        {"K", "K"},
        {"", ""},
        {"Smith, Jr", "\"Smith, Jr\""},
        {"Anna \"Ann\"", "\"Anna \"\"Ann\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {" K", "\" K\""}, // a reader would trim the blank away
        {"Zoë", "Zoë"},
    };
    for (const auto& [in, out] : fields)
        EXPECT_EQ(CsvField(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    // Shortest text that reads back to the same value, never a comma.
    EXPECT_EQ(CsvNumber(57.3f), "57.3");
    // The float 57.3 widened to double keeps its binary error, so the shortest round-trip text
    // depends on the argument's type.
    EXPECT_EQ(CsvNumber(double(57.3f)), "57.29999923706055");
    EXPECT_EQ(CsvNumber(0.1), "0.1");
    EXPECT_EQ(CsvNumber(315.0f), "315");
    // Negative zero is written as 0, and NaN as an empty field.
    EXPECT_EQ(CsvNumber(-0.0), "0");
    EXPECT_EQ(CsvNumber(std::nan("")), "");
    EXPECT_EQ(CsvNumber(1e-7f), "1e-07");
}

TEST_F(TrialsCsv, OneRowATrialInRecordingOrderWithTheTestsColumns) {
    addName(4, "O'Brien, Jr", "Zoë \"Z\"");
    addTest(12, 4, 57.3, "9:05:00");
    // Recorded: Global, Threshold, Global again; then a row of no phase of ours.
    addTrial(12, 1, 4, 90, 5, 2, "K", "K");
    addTrial(12, 3, 2.5, 45, 0.8334, 3, "D", "");
    addTrial(12, 1, 0, 0, 2, 1, "DOG", "DIG");
    addTrial(12, 7, 1, 1, 1, 2, "X", "X");

    const QStringList lines = csv(tests({12}));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], TrialsCsvColumns.join(','));
    EXPECT_EQ(lines[0], "test,subject,last_name,first_name,eye,date,time,phase,trial,"
                        "eccentricity_deg,direction_deg,shown,answer,score,letter_mm,"
                        "letter_arcmin,logmar,distance_cm,stimulus_type,contrast");
    const QString test = "12,4,\"O'Brien, Jr\",\"Zoë \"\"Z\"\"\",Right,2024-03-05,09:05:00,";
    const QString tail = ",57.3,Tumbling Es,0.3";
    struct Row {
        const char* middle; // phase .. letter_mm
        double arcmin;
        const char* logmar2;
    };
    // Expected angles: at 57.3 cm each mm is about 6 arcmin, so 5 mm gives 30 arcmin and logMAR
    // log10(30/5) = 0.78; 0.8334 mm gives 5 arcmin and 0.00; 2 mm gives 12 arcmin and 0.38.
    const Row rows[] = {
        {"global,1,4,90,K,K,2,5,", 30.0, "0.78"},
        // A score other than 0 and 1 reads as 2, an empty answer as "/".
        {"threshold,1,2.5,45,D,/,2,0.8334,", 5.0, "0.00"},
        {"global,2,0,0,DOG,DIG,1,2,", 12.0, "0.38"},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QString line = lines[i + 1];
        ASSERT_TRUE(line.startsWith(test + QString::fromUtf8(rows[i].middle))) << qPrintable(line);
        ASSERT_TRUE(line.endsWith(tail)) << qPrintable(line);
        // Cutting off the fixed prefix and tail leaves only letter_arcmin and logmar, which are
        // compared within a tolerance rather than as text.
        const QStringList numbers =
            line.mid(test.size() + int(strlen(rows[i].middle))).chopped(tail.size()).split(',');
        ASSERT_EQ(numbers.size(), 2);
        EXPECT_NEAR(numbers[0].toDouble(), rows[i].arcmin, 0.01);
        EXPECT_EQ(QString::asprintf("%.2f", numbers[1].toDouble()), rows[i].logmar2);
        EXPECT_DOUBLE_EQ(numbers[1].toDouble(), std::log10(numbers[0].toDouble() / 5));
    }
}

TEST_F(TrialsCsv, HiddenNamesAndATestWithoutViewingDistance) {
    addName(1, "Smith", "Anna");
    addTest(3, 1, 0);
    // Phase 2 is written as local.
    addTrial(3, 2, 1, 22.5, 3, 0, "Z", "/");
    TrialsCsvOptions o = tests({3});
    // With HideName, the label fills the subject column and both name columns stay empty.
    o.HideName = true;
    o.Label = "Study A, visit 2";
    const QStringList lines = csv(o);
    ASSERT_EQ(lines.size(), 2);
    // No distance: no angle, no logMAR.
    EXPECT_EQ(lines[1], "3,\"Study A, visit 2\",,,Right,2024-03-05,14:03:27,local,1,1,22.5,Z,/,0,"
                        "3,,,0,Tumbling Es,0.3");
}

TEST_F(TrialsCsv, AMissingTestOrOneWithoutTrialsWritesNothing) {
    addName(1, "Smith", "Anna");
    addTest(1, 1, 57.3);
    addTrial(1, 1, 1, 0, 3, 2, "K", "K");
    addTest(2, 1, 57.3); // no trials
    addTest(5, 9, 57.3); // its subject is gone
    addTrial(5, 1, 1, 0, 3, 2, "K", "K");
    // One bad number fails the whole export with nothing written. Test 5's subject 9 has no NAMES
    // row, so it reads as no such test.
    const std::pair<QList<int32_t>, QString> cases[] = {
        {{1, 7}, NoSuchTestText(7)},
        {{1, 2}, NoTrialsText(2)},
        {{5}, NoSuchTestText(5)},
    };
    for (const auto& [numbers, message] : cases) {
        Status st;
        EXPECT_TRUE(csv(tests(numbers), &st).isEmpty());
        EXPECT_EQ(st.message(), message);
    }

    // A file is replaced only by a whole CSV.
    const QString path = QDir(dir()).filePath("trials.csv");
    writeFile(dir(), "trials.csv", "older\r\n");
    // The failed save must leave the earlier bytes untouched.
    EXPECT_FALSE(SaveTrialsCsv(*db, tests({7}), path).ok());
    EXPECT_EQ(readFile(path), QByteArray("older\r\n"));
    EXPECT_TRUE(SaveTrialsCsv(*db, tests({1}), path).ok());
    EXPECT_TRUE(readFile(path).startsWith("test,subject,"));
    // A folder that is not there: a message and no file.
    const QString nowhere = QDir(dir()).filePath("missing/trials.csv");
    const Status st = SaveTrialsCsv(*db, tests({1}), nowhere);
    EXPECT_FALSE(st.ok());
    EXPECT_TRUE(st.message().startsWith("Cannot write")) << qPrintable(st.message());
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    // No partly written or temporary file is left next to trials.csv.
    EXPECT_EQ(QDir(dir()).entryList({"*.csv*"}, QDir::Files), QStringList{"trials.csv"});
}

TEST_F(TrialsCsv, AllTestsInBatchesByNumberWithProgress) {
    // More tests than one read takes; numbers with gaps; trials stored out of
    // test order; trials of a test whose subject is gone and of no test.
    addName(1, "Smith", "Anna");
    QSqlDatabase connection = db->connection();
    // One transaction around the 2400 or so inserts keeps the setup quick.
    ASSERT_TRUE(connection.transaction());
    constexpr int Tests = 1203;
    // Numbers 3, 6 … 3609 are inserted in descending order, so the CSV's ascending order must come
    // from the export itself. Every hundredth test gets a second trial in phase 2.
    for (int i = Tests; i >= 1; --i) {
        addTest(3 * i, 1, 57.3);
        addTrial(3 * i, 1, 1, 0, 3, 2, "K", "K");
        if (i % 100 == 0)
            addTrial(3 * i, 2, 2, 0, 3, 2, "K", "K");
    }
    // Test 2's subject is missing and the trial of test 4 has no test, so neither may appear.
    // Checking test % 3 below catches both.
    addTest(2, 9, 57.3);
    addTrial(2, 1, 1, 0, 3, 2, "K", "K");
    addTrial(4, 1, 1, 0, 3, 2, "K", "K");
    ASSERT_TRUE(connection.commit());

    TrialsCsvOptions o;
    o.All = true;
    QList<std::pair<qint64, qint64>> progress;
    o.Progress = [&](qint64 done, qint64 total) { progress << std::make_pair(done, total); };
    const QStringList lines = csv(o);
    // 1 header + 1203 first trials + 12 phase-2 trials (1203 / 100) = 1216 lines.
    ASSERT_EQ(lines.size(), 1 + Tests + Tests / 100);
    int previous = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const int test = lines[i].section(',', 0, 0).toInt();
        ASSERT_EQ(test % 3, 0) << qPrintable(lines[i]);
        ASSERT_GE(test, previous);
        previous = test;
    }
    // A test's phases keep their own trial numbers.
    EXPECT_EQ(lines.filter(QRegularExpression("^300,.*,local,1,2,0,K,K,2,3,")).size(), 1);
    EXPECT_EQ(lines.filter(QRegularExpression("^300,.*,global,1,1,0,K,K,2,3,")).size(), 1);
    ASSERT_FALSE(progress.isEmpty());
    // Progress counts tests, ending at 1203 of 1203.
    EXPECT_EQ(progress.last(), std::make_pair(qint64(Tests), qint64(Tests)));
    EXPECT_GT(progress.size(), 2); // reported as it goes, not once at the end
}
