// Several workstations on one data base at the same moment: real zeltran-cli
// processes importing at once (two on an SQLite file, four on a server), and
// two connections of one process seeing each other's names.

#include "DbFixture.h"

#include <QProcess>

#include <set>
#include <thread>
#include <vector>

using namespace zeltran;
using namespace zeltran::test;

namespace {

// A test file of one subject: three Global trials.
QByteArray testFile(const QString& lastName) {
    return QStringLiteral("1\r\nAnna\r\n%1\r\n4\r\n 3.65260000000000E+0004\r\n14:03:27\r\n"
                          "5:23\r\nR\r\nY\r\n1\r\n0\r\n57.3\r\n8\r\n9\r\n0\r\n0.25\r\nS\r\n15\r\n"
                          "0\r\nN\r\nN\r\n   0   3   0   0   0\r\n"
                          " 1  4.0   90.0   5.0  2     K    K\r\n"
                          " 1  0.0    0.0   2.0  1     D    O\r\n"
                          " 1  2.0   45.0   5.0  0     C    /\r\n0\r\n")
        .arg(lastName)
        .toLatin1();
}

} // namespace

using SharedDataBase = OpenDbFixture;

TEST_F(SharedDataBase, ANameInsertedOnOneWorkstationIsFoundOnTheOther) {
    Session other;
    initSession(other);
    DataBase db2(other);
    ASSERT_TRUE(db2.OpenDataBase());
    other.LastName = QStringLiteral("O'Hara");
    const int32_t p = db2.InsertSubject();
    ASSERT_GT(p, 0);
    s.LastName = QStringLiteral("O'Hara");
    s.PersIndex = 0;
    ASSERT_EQ(db->LookUpSubject(), LookUpResult::One);
    EXPECT_EQ(db->Query1.current()->PersIndex, p);
    // The number this workstation gives next is above the other's.
    s.LastName = QStringLiteral("Quinn");
    EXPECT_EQ(db->InsertSubject(), p + 1);
}

// A workstation whose names list holds more names than one screenful keeps
// reading them lazily; that must not keep the data base's state of that
// moment pinned, or its next store fails once another workstation has
// stored ("database is locked") while the examiner's test waits unsaved.
TEST_F(SharedDataBase, ALongNamesListDoesNotBlockTheNextStoreAfterAnotherWorkstationStored) {
    {
        QSqlDatabase c = db->connection();
        ASSERT_TRUE(c.transaction());
        for (int i = 1; i <= 600; ++i)
            exec(*db, QStringLiteral("INSERT INTO \"NAMES\" (LAST_NAME, FIRST_NAME, PERS_INDEX) "
                                     "VALUES (?, ?, ?)"),
                 {QStringLiteral("Name%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("Ann"), 1000 + i});
        ASSERT_TRUE(c.commit());
    }
    initSession(s);
    ASSERT_TRUE(db->OpenDataBase()); // the names list is read again
    ASSERT_TRUE(db->NamesTable());

    Session other;
    initSession(other);
    DataBase db2(other);
    ASSERT_TRUE(db2.OpenDataBase());
    other.PersIndex = 1001;
    addTrials(other, 1, 3);
    ASSERT_TRUE(db2.StoreTest().ok());

    s.PersIndex = 1002;
    addTrials(s, 1, 3);
    const int32_t before = s.newTest;
    EXPECT_TRUE(db->StoreTest().ok()) << qPrintable(db->lastError());
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"TESTS\"")), 2);
    EXPECT_GT(s.newTest, before);
}

#ifdef ZELTRAN_CLI_BINARY
TEST_F(SharedDataBase, ConcurrentImportsGetDistinctIncreasingNumbersAndKeepAllTheirTrials) {
    // Two processes on a file, four workstations on a server; 100 each.
    const int workers = onServer() ? 4 : 2;
    const int runs = 100;
    const QString aliases = QString::fromUtf8(readFile(QDir(dir()).filePath("Aliases.ini")));
    QFile::remove(QDir(dir()).filePath("Aliases.ini"));
    ASSERT_TRUE(copyDataDir(dir()));
    writeFile(dir(), QStringLiteral("Aliases.ini"), aliases.toUtf8());
    for (int w = 0; w < workers; ++w) {
        const QString name = QStringLiteral("Worker%1").arg(w);
        s.LastName = name;
        ASSERT_GT(db->InsertSubject(QStringLiteral("Anna")), 0);
        writeFile(dir(), QStringLiteral("w%1.txt").arg(w), testFile(name));
    }

    struct Result {
        std::vector<int> numbers;
        QStringList failures;
    };
    std::vector<Result> results(workers);
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            for (int r = 0; r < runs; ++r) {
                QProcess p;
                p.start(QStringLiteral(ZELTRAN_CLI_BINARY),
                        {QStringLiteral("import"),
                         QDir(dir()).filePath(QStringLiteral("w%1.txt").arg(w)),
                         QStringLiteral("--as-existing"), QStringLiteral("--workdir"), dir()});
                if (!p.waitForFinished(120000)) {
                    p.kill();
                    p.waitForFinished();
                    results[w].failures << QStringLiteral("run %1 hung").arg(r);
                    continue;
                }
                const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
                bool ok = false;
                const int n = out.toInt(&ok);
                if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !ok)
                    results[w].failures << QStringLiteral("run %1: exit %2, %3")
                                               .arg(r)
                                               .arg(p.exitCode())
                                               .arg(QString::fromUtf8(p.readAllStandardError()));
                else
                    results[w].numbers.push_back(n);
            }
        });
    }
    for (auto& t : threads)
        t.join();

    std::set<int> all;
    for (int w = 0; w < workers; ++w) {
        EXPECT_TRUE(results[w].failures.isEmpty()) << qPrintable(results[w].failures.join('\n'));
        // Each workstation's numbers grow with its own order of storing.
        for (size_t i = 1; i < results[w].numbers.size(); ++i)
            EXPECT_LT(results[w].numbers[i - 1], results[w].numbers[i]) << "worker " << w;
        all.insert(results[w].numbers.begin(), results[w].numbers.end());
    }
    const int total = workers * runs;
    // Distinct, and no number left out below a stored one.
    EXPECT_EQ(int(all.size()), total);
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), total);
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"TESTS\"")), total);
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(DISTINCT TEST_NUM) FROM \"TESTS\"")), total);
    // Every test with all its trials, under its own subject's name.
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM (SELECT TEST_NUM FROM \"TRIALS\" "
                                        "GROUP BY TEST_NUM HAVING COUNT(*) = 3) G")),
              total);
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"TRIALS\"")), 3 * total);
    // The trials of one test lie together, in the order of the numbers.
    const auto order =
        rows(*db, QStringLiteral("SELECT TEST_NUM FROM \"TRIALS\" ORDER BY TRIAL_ID"));
    int last = 0;
    for (const auto& r : order) {
        EXPECT_GE(r[0].toInt(), last);
        last = r[0].toInt();
    }
    const ConsistencyReport report = db->CheckConsistency();
    EXPECT_TRUE(report.consistent())
        << qPrintable(report.TestsLines.join('\n')) << qPrintable(report.TrialsLines.join('\n'));
}

TEST_F(SharedDataBase, TheProgramAndZeltranCliStoringAtOnceNeverShareOrReuseANumber) {
    // The program keeps its data base open all day (its numbers read at
    // opening go stale) while zeltran-cli imports 100 tests beside it.
    const int runs = 100;
    const QString aliases = QString::fromUtf8(readFile(QDir(dir()).filePath("Aliases.ini")));
    QFile::remove(QDir(dir()).filePath("Aliases.ini"));
    ASSERT_TRUE(copyDataDir(dir()));
    writeFile(dir(), QStringLiteral("Aliases.ini"), aliases.toUtf8());
    s.LastName = QStringLiteral("Miller");
    const int32_t miller = db->InsertSubject(QStringLiteral("Anna"));
    s.LastName = QStringLiteral("Schmidt");
    const int32_t schmidt = db->InsertSubject(QStringLiteral("Eva"));
    ASSERT_GT(schmidt, miller);
    const QString file = writeFile(dir(), QStringLiteral("miller.txt"), testFile("Miller"));

    QStringList cliFailures;
    std::vector<int> cliNumbers;
    std::thread cli([&] {
        for (int r = 0; r < runs; ++r) {
            QProcess p;
            p.start(QStringLiteral(ZELTRAN_CLI_BINARY),
                    {QStringLiteral("import"), file, QStringLiteral("--as-existing"),
                     QStringLiteral("--workdir"), dir()});
            if (!p.waitForFinished(120000)) {
                p.kill();
                p.waitForFinished();
                cliFailures << QStringLiteral("run %1 hung").arg(r);
                continue;
            }
            bool ok = false;
            const int n = QString::fromUtf8(p.readAllStandardOutput()).trimmed().toInt(&ok);
            if (p.exitCode() != 0 || !ok)
                cliFailures << QString::fromUtf8(p.readAllStandardError());
            else
                cliNumbers.push_back(n);
        }
    });
    std::vector<int> ownNumbers;
    for (int r = 0; r < runs; ++r) {
        s.PersIndex = schmidt;
        addTrials(s, 1, 4);
        if (!db->StoreTest().ok()) {
            ADD_FAILURE() << "store " << r << ": " << qPrintable(db->lastError());
            continue;
        }
        ownNumbers.push_back(s.newTest - 1);
    }
    cli.join();
    EXPECT_TRUE(cliFailures.isEmpty()) << qPrintable(cliFailures.join('\n'));
    ASSERT_EQ(int(ownNumbers.size()), runs);
    ASSERT_EQ(int(cliNumbers.size()), runs);

    // Each side's numbers grow; together they are 1..200 without a gap.
    std::set<int> all;
    for (const auto* numbers : {&ownNumbers, &cliNumbers}) {
        for (size_t i = 1; i < numbers->size(); ++i)
            EXPECT_LT((*numbers)[i - 1], (*numbers)[i]);
        all.insert(numbers->begin(), numbers->end());
    }
    EXPECT_EQ(int(all.size()), 2 * runs);
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), 2 * runs);
    // Every test under its own subject, with all its trials.
    for (const int n : ownNumbers)
        EXPECT_EQ(rows(*db,
                       QStringLiteral("SELECT T.PERS_INDEX, COUNT(R.TEST_NUM) FROM \"TESTS\" "
                                      "T JOIN \"TRIALS\" R ON R.TEST_NUM = T.TEST_NUM WHERE "
                                      "T.TEST_NUM = ? GROUP BY T.PERS_INDEX"),
                       {n}),
                  (QList<QVariantList>{{schmidt, 4}}))
            << n;
    for (const int n : cliNumbers)
        EXPECT_EQ(rows(*db,
                       QStringLiteral("SELECT T.PERS_INDEX, COUNT(R.TEST_NUM) FROM \"TESTS\" "
                                      "T JOIN \"TRIALS\" R ON R.TEST_NUM = T.TEST_NUM WHERE "
                                      "T.TEST_NUM = ? GROUP BY T.PERS_INDEX"),
                       {n}),
                  (QList<QVariantList>{{miller, 3}}))
            << n;
    if (!onServer()) {
        EXPECT_EQ(rows(*db, QStringLiteral("PRAGMA integrity_check")),
                  (QList<QVariantList>{{QStringLiteral("ok")}}));
    }
    EXPECT_TRUE(db->CheckConsistency().consistent());
}
#endif
