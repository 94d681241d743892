// The data base at the size of a busy clinic: 20 000 subjects, 100 000 tests
// and 4 000 000 trials, on either engine:
//   bench_db                                      the SQLite file, generated
//                                                 once into $ZELTRAN_BENCH_DIR
//                                                 (default /tmp/zeltran-bench-db)
//   ZELTRAN_BENCH_PG=postgresql://... bench_db    a server data base (empty, or
//                                                 filled by an earlier run);
//                                                 the working folder is
//                                                 $ZELTRAN_BENCH_DIR (default
//                                                 /tmp/zeltran-bench-pg)
//
// Goals: open <= 50 ms; store of a 64-trial test <= 10 ms on the file and
// <= 5 ms on the server, within 1.5 x the bulk-insert floor per row; loading
// one test's trials <= 10 ms; the retrieve list of one name <= 20 ms;
// deleting a test or a subject with 10 tests <= 50 ms; consistency <= 5 s.
// BM_ConcurrentWriters runs four writer processes storing at once and
// reports stores per second and their 99th-percentile latency.

#include "DataBase.h"
#include "MessageBox.h"
#include "NumericLocale.h"
#include "Schema.h"
#include "Session.h"
#include "SharedRoutines.h"
#include "StoredTests.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

using namespace zeltran;

namespace {

// Size of the generated data: 20 000 subjects and 100 000 tests of 40 trials each, so 4 000 000
// trial rows; ensureDataBase compares the server's trial count against Tests * TrialsPerTest.
constexpr int Subjects = 20000;
constexpr int Tests = 100000;
constexpr int TrialsPerTest = 40;

// An empty or unset ZELTRAN_BENCH_PG gives an empty string, which onServer reads as "use the
// SQLite file".
QString serverLocation() {
    return QString::fromLocal8Bit(qgetenv("ZELTRAN_BENCH_PG"));
}

bool onServer() {
    return !serverLocation().isEmpty();
}

// The working folder holds Aliases.ini and, on the file engine, Bench.sqlite; each engine has its
// own default folder so their alias files never overwrite each other.
QString benchDir() {
    const QByteArray env = qgetenv("ZELTRAN_BENCH_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return onServer() ? QStringLiteral("/tmp/zeltran-bench-pg")
                      : QStringLiteral("/tmp/zeltran-bench-db");
}

// DataBase reads WorkDir and DBAlias from the session, so the alias "Bench" picks the line written
// into Aliases.ini in this folder.
void initSession(Session& s) {
    s.WorkDir = benchDir();
    s.DBAlias = QStringLiteral("Bench");
}

// Any failed setup or query ends the whole process with status 1, so a benchmark never goes on
// with partial data.
void die(const QString& what) {
    std::fprintf(stderr, "bench_db: %s\n", qPrintable(what));
    std::exit(1);
}

void run(QSqlQuery& q) {
    if (!q.exec())
        die(q.lastError().text());
}

// Joins 2 or 3 of the 20 syllables and capitalises the first letter, e.g. "ber" + "ol" gives
// "Berol"; with up to 4 letters a syllable a name has at most 12 letters.
QString syllableName(std::mt19937& rng) {
    static const char* const parts[] = {"an",  "ber", "cor",  "dal", "el",  "fin", "gar",
                                        "hol", "is",  "jo",   "kel", "lan", "mor", "nor",
                                        "ol",  "per", "quin", "ros", "sta", "tor"};
    QString n;
    const int k = 2 + int(rng() % 2);
    for (int i = 0; i < k; ++i)
        n += QString::fromLatin1(parts[rng() % 20]);
    n[0] = n[0].toUpper();
    return n;
}

// Builds the data base in one transaction with prepared statements.
void generate() {
    // Bench points at the finished file; Partial, appended below, points at the file being built.
    QDir().mkpath(benchDir());
    QFile aliases(QDir(benchDir()).filePath(QStringLiteral("Aliases.ini")));
    if (!aliases.open(QIODevice::WriteOnly | QIODevice::Truncate))
        die(QStringLiteral("cannot write Aliases.ini"));
    aliases.write("Bench=Bench.sqlite\n");
    aliases.close();
    const QString file = QDir(benchDir()).filePath(QStringLiteral("Bench.sqlite"));
    // A leftover from a run that was interrupted is removed, so generation always starts from an
    // empty file.
    QFile::remove(file + QStringLiteral(".partial"));
    Session s;
    initSession(s);
    // Building under the Partial alias means Bench.sqlite only appears, by the rename below, once
    // all rows are committed; an interrupted run leaves no Bench.sqlite and the next run generates
    // again.
    s.DBAlias = QStringLiteral("Partial");
    // Opened for appending, so the Bench line written above is kept.
    aliases.open(QIODevice::Append);
    aliases.write("Partial=Bench.sqlite.partial\n");
    aliases.close();
    QElapsedTimer t;
    t.start();
    {
        DataBase db(s);
        if (!db.OpenDataBase())
            die(QStringLiteral("cannot create the data base"));
        QSqlDatabase c = db.connection();
        // Journal in memory and no syncing speed up the bulk load; losing the file on a crash only
        // costs a regeneration, since it is still the partial one.
        QSqlQuery(c).exec(QStringLiteral("PRAGMA journal_mode=MEMORY"));
        QSqlQuery(c).exec(QStringLiteral("PRAGMA synchronous=OFF"));
        // A fixed seed makes every generated file hold the same names, subjects and scores.
        std::mt19937 rng(20240601);
        if (!c.transaction())
            die(c.lastError().text());
        QSqlQuery names(c);
        names.prepare(QStringLiteral(
            "INSERT INTO NAMES (LAST_NAME, FIRST_NAME, PERS_INDEX) VALUES (?, ?, ?)"));
        QSqlQuery personal(c);
        personal.prepare(schema::InsertStatement(schema::Personal));
        // Every subject gets a NAMES row with PERS_INDEX p, counting from 1; only even p also get
        // a personal row, 10 000 in all.
        for (int p = 1; p <= Subjects; ++p) {
            names.bindValue(0, syllableName(rng));
            // left(10) trims first names, which can reach 12 letters with three syllables.
            names.bindValue(1, syllableName(rng).left(10));
            names.bindValue(2, p);
            run(names);
            if (p % 2 == 0) {
                // Derived from p, e.g. p = 2 gives a birth date of 1932-03-03, "Street 2" and
                // "555-2".
                const QVariantList v{p,
                                     QDate(1930 + p % 70, 1 + p % 12, 1 + p % 28),
                                     QStringLiteral("Street %1").arg(p),
                                     QStringLiteral("555-%1").arg(p),
                                     QStringLiteral("Dr Who"),
                                     QStringLiteral("AMD"),
                                     QString(),
                                     QString()};
                for (int i = 0; i < v.size(); ++i)
                    personal.bindValue(i, v[i]);
                run(personal);
            }
        }
        QSqlQuery tests(c);
        tests.prepare(schema::InsertStatement(schema::Tests));
        QSqlQuery trials(c);
        trials.prepare(schema::InsertStatement(schema::Trials));
        const QString letters = QStringLiteral("CDHKNORSVZ");
        // Each test number n from 1 to Tests goes to a random subject between 1 and Subjects, so
        // every test refers to an existing NAMES row.
        for (int n = 1; n <= Tests; ++n) {
            const QVariantList v{n,
                                 int(1 + rng() % Subjects),
                                 QStringLiteral("R"),
                                 QStringLiteral("N"),
                                 0.5,
                                 QDate(2000 + n % 25, 1 + n % 12, 1 + n % 28),
                                 QStringLiteral("10:11:12"),
                                 QStringLiteral("5:23"),
                                 1.0,
                                 0.93,
                                 0.25,
                                 QStringLiteral("S"),
                                 0,
                                 15,
                                 57.3,
                                 8.0,
                                 9.0,
                                 QStringLiteral("N"),
                                 QStringLiteral("N")};
            for (int i = 0; i < v.size(); ++i)
                tests.bindValue(i, v[i]);
            run(tests);
            // 40 trials per test: k 0..31 bind 1 in the second column, k 32..39 bind 2.
            for (int k = 0; k < TrialsPerTest; ++k) {
                trials.bindValue(0, n);
                trials.bindValue(1, k < 32 ? 1 : 2);
                trials.bindValue(2, 0.5 * (k % 9));
                trials.bindValue(3, 22.5 * (k % 16));
                trials.bindValue(4, 1.25 + k % 7);
                trials.bindValue(5, int(rng() % 3));
                trials.bindValue(6, QString(letters[k % 10]));
                // The second letter is shifted by n, so for n = 10 it equals the first letter on
                // every trial, and for other n it differs on every trial.
                trials.bindValue(7, QString(letters[(k + n) % 10]));
                run(trials);
            }
        }
        if (!c.commit())
            die(c.lastError().text());
        // After the commit the journal mode goes to WAL for the benchmarks, and ANALYZE records
        // statistics for the query planner.
        QSqlQuery(c).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        QSqlQuery(c).exec(QStringLiteral("ANALYZE"));
    }
    // The old file, if any, is removed first so the rename can take its name.
    QFile::remove(file);
    if (!QFile::rename(file + QStringLiteral(".partial"), file))
        die(QStringLiteral("cannot rename the generated data base"));
    std::fprintf(stderr, "bench_db: generated %s in %.1f s\n", qPrintable(file),
                 t.elapsed() / 1000.0);
}

// On the server the rows are made by the server itself from series, in one
// transaction: four million single-row round trips would take the better part
// of an hour.
void generateOnServer(DataBase& db) {
    // All deletes and inserts run in one transaction; a failure ends the process before the
    // commit.
    QSqlDatabase c = db.connection();
    if (!c.transaction())
        die(c.lastError().text());
    // The same 20 syllables as syllableName, as a SQL array indexed from 1.
    const QString syllables = QStringLiteral(
        "(ARRAY['an','ber','cor','dal','el','fin','gar','hol','is','jo','kel','lan',"
        "'mor','nor','ol','per','quin','ros','sta','tor'])");
    // The tables are emptied in the order trials, tests, personal, names, so a partly filled
    // server data base is replaced wholly. The modulo signs are written as %% and turned back into
    // % after the arg calls, keeping them apart from the %1..%3 placeholders.
    const QStringList statements{
        QStringLiteral("DELETE FROM \"TRIALS\""),
        QStringLiteral("DELETE FROM \"TESTS\""),
        QStringLiteral("DELETE FROM \"personal\""),
        QStringLiteral("DELETE FROM \"NAMES\""),
        QStringLiteral("INSERT INTO \"NAMES\" (LAST_NAME, FIRST_NAME, PERS_INDEX) "
                       "SELECT initcap(%1[1 + abs(hashint4(p)) %% 20] || "
                       "%1[1 + abs(hashint4(p + 100000)) %% 20] || CASE WHEN "
                       "abs(hashint4(p + 200000)) %% 2 = 0 THEN %1[1 + abs(hashint4(p + "
                       "300000)) %% 20] ELSE '' END), "
                       "left(initcap(%1[1 + (p * 7) %% 20] || %1[1 + (p * 3) %% 20]), 10), p "
                       "FROM generate_series(1, %2) AS p")
            .arg(syllables)
            .arg(Subjects)
            .replace(QStringLiteral("%%"), QStringLiteral("%")),
        QStringLiteral("INSERT INTO \"personal\" (%1) SELECT p, "
                       "make_date(1930 + p %% 70, 1 + p %% 12, 1 + p %% 28), 'Street ' || p, "
                       "'555-' || p, 'Dr Who', 'AMD', '', '' "
                       "FROM generate_series(2, %2, 2) AS p")
            .arg(schema::ColumnList(schema::Personal))
            .arg(Subjects)
            .replace(QStringLiteral("%%"), QStringLiteral("%")),
        QStringLiteral("INSERT INTO \"TESTS\" (%1) SELECT n, 1 + (n * 7919) %% %2, 'R', 'N', "
                       "0.5, make_date(2000 + n %% 25, 1 + n %% 12, 1 + n %% 28), '10:11:12', "
                       "'5:23', 1.0, 0.93, 0.25, 'S', 0, 15, 57.3, 8.0, 9.0, 'N', 'N' "
                       "FROM generate_series(1, %3) AS n")
            .arg(schema::ColumnList(schema::Tests))
            .arg(Subjects)
            .arg(Tests)
            .replace(QStringLiteral("%%"), QStringLiteral("%")),
        QStringLiteral("INSERT INTO \"TRIALS\" (%1) SELECT n, CASE WHEN k < 32 THEN 1 ELSE 2 "
                       "END, 0.5 * (k %% 9), 22.5 * (k %% 16), 1.25 + k %% 7, (n * 7 + k) %% 3, "
                       "substr('CDHKNORSVZ', 1 + k %% 10, 1), "
                       "substr('CDHKNORSVZ', 1 + (k + n) %% 10, 1) "
                       "FROM generate_series(1, %2) AS n, generate_series(0, %3) AS k "
                       "ORDER BY n, k")
            .arg(schema::ColumnList(schema::Trials))
            .arg(Tests)
            .arg(TrialsPerTest - 1)
            .replace(QStringLiteral("%%"), QStringLiteral("%")),
    };
    QElapsedTimer t;
    t.start();
    // Each statement is reported with its first 60 characters when it fails.
    for (const QString& sql : statements) {
        QSqlQuery q(c);
        if (!q.exec(sql))
            die(sql.left(60) + QStringLiteral(": ") + q.lastError().text());
    }
    if (!c.commit())
        die(c.lastError().text());
    // Statistics are gathered after the commit so the planner sees the new row counts.
    QSqlQuery(c).exec(QStringLiteral("ANALYZE"));
    std::fprintf(stderr, "bench_db: generated the server data base in %.1f s\n",
                 t.elapsed() / 1000.0);
}

// The check and the generation run at most once per process, however many benchmarks call this.
void ensureDataBase() {
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    // On the file only the presence of Bench.sqlite is checked; its rows are not counted.
    if (!onServer()) {
        const QString file = QDir(benchDir()).filePath(QStringLiteral("Bench.sqlite"));
        if (!QFile::exists(file))
            generate();
        return;
    }
    QDir().mkpath(benchDir());
    QFile aliases(QDir(benchDir()).filePath(QStringLiteral("Aliases.ini")));
    if (!aliases.open(QIODevice::WriteOnly | QIODevice::Truncate))
        die(QStringLiteral("cannot write Aliases.ini"));
    // On the server the Bench alias names the connection string from ZELTRAN_BENCH_PG.
    aliases.write(QStringLiteral("Bench=%1\n").arg(serverLocation()).toUtf8());
    aliases.close();
    Session s;
    initSession(s);
    DataBase db(s);
    db.CreateDataBase(); // refused when the tables exist: then they are reused
    initSession(s);
    if (!db.OpenDataBase())
        die(QStringLiteral("cannot open the server data base"));
    QSqlQuery q(db.connection());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM \"TRIALS\"")) || !q.next())
        die(q.lastError().text());
    // The server data is rebuilt whenever it holds fewer than 4 000 000 trials; a full data base
    // from an earlier run is reused as it is.
    if (q.value(0).toLongLong() < int64_t(Tests) * TrialsPerTest)
        generateOnServer(db);
    db.CloseDataBase();
}

// A test record of 64 trials over three phases.
void fillRecord(Session& s, int trials = 64) {
    // Trials per phase; for the default 64 this gives 32, 16 and 16 in entries 1 to 3, with the
    // first and last entries empty.
    const int perPhase[] = {0, 32, trials - 32 - 16, 16, 0};
    for (int p = 0; p < NumPhases; ++p) {
        // Trials are numbered from 1 within each phase.
        for (int k = 1; k <= perPhase[p]; ++k) {
            s.rec.TrialPos[p][k] = TrialPosition{22.5f * (k % 16), 0.5f * (k % 9)};
            s.rec.TrialLetSize[p][k] = 1.25 + k % 7;
            s.rec.TrialScore[p][k] = uint8_t(k % 3);
            s.rec.TrialShown[p][k] = QStringLiteral("K");
            s.rec.TrialAnswer[p][k] = QStringLiteral("H");
        }
        s.rec.PhaseTrialCount[p] = uint8_t(perPhase[p]);
    }
}

// A session with its data base opened under the Bench alias; s is declared before db so db is
// built on a constructed session.
struct Opened {
    Session s;
    DataBase db{s};
    Opened() {
        initSession(s);
        s.PersIndex = 1; // every test is stored under a subject that exists
        if (!db.OpenDataBase())
            die(QStringLiteral("cannot open the data base"));
        MessageBox::clearHistory();
    }
};

// Only the open is timed; the close runs with the timer paused.
void BM_OpenDataBase(benchmark::State& state) {
    ensureDataBase();
    Session s;
    DataBase db(s);
    for (auto _ : state) {
        initSession(s);
        if (!db.OpenDataBase())
            die(QStringLiteral("open failed"));
        state.PauseTiming();
        db.CloseDataBase();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenDataBase)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_StoreTest(benchmark::State& state) {
    ensureDataBase();
    Opened o;
    // Resetting newTest to this number before each store keeps every iteration under the same test
    // number, which DeleteTest then removes untimed.
    const int32_t first = o.s.newTest;
    for (auto _ : state) {
        state.PauseTiming();
        fillRecord(o.s);
        o.s.newTest = first;
        state.ResumeTiming();
        if (!o.db.StoreTest().ok())
            die(QStringLiteral("store failed"));
        state.PauseTiming();
        o.db.DeleteTest(first);
        state.ResumeTiming();
    }
    // 65 rows a store: one TESTS row and 64 trial rows.
    state.counters["rows"] = 65;
    // A rate of rows inverted gives the time per row, to be set against the same counter of
    // BM_BulkInsertFloor for the 1.5 x goal.
    state.counters["per_row_us"] = benchmark::Counter(
        65 * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StoreTest)->Unit(benchmark::kMillisecond)->Iterations(50);

// The floor: the same 65 rows in one transaction, nothing else: on the file
// one prepared statement a row, on the server the trials in one multi-row
// statement (one round trip, as the store does).
void BM_BulkInsertFloor(benchmark::State& state) {
    ensureDataBase();
    Opened o;
    const int32_t n = o.s.newTest;
    QSqlDatabase c = o.db.connection();
    for (auto _ : state) {
        {
            // The file takes its write lock at once with BEGIN IMMEDIATE; the server uses an
            // ordinary transaction.
            if (onServer())
                c.transaction();
            else
                QSqlQuery(c).exec(QStringLiteral("BEGIN IMMEDIATE"));
            // Preparing the statements inside the loop puts the prepare cost into the floor.
            QSqlQuery tests(c);
            tests.prepare(schema::InsertStatement(schema::Tests));
            const QVariantList v{n,
                                 1,
                                 QStringLiteral("R"),
                                 QStringLiteral("N"),
                                 0.5,
                                 QDate::currentDate(),
                                 QStringLiteral("10:11:12"),
                                 QStringLiteral("5:23"),
                                 1.0,
                                 0.93,
                                 0.25,
                                 QStringLiteral("S"),
                                 0,
                                 15,
                                 57.3,
                                 8.0,
                                 9.0,
                                 QStringLiteral("N"),
                                 QStringLiteral("N")};
            for (int i = 0; i < v.size(); ++i)
                tests.bindValue(i, v[i]);
            run(tests);
            QSqlQuery trials(c);
            if (onServer()) {
                // 64 placeholder groups in one statement, bound positionally: each row takes 8
                // values, so the indexes run from 0 to 511.
                QStringList rows;
                for (int k = 0; k < 64; ++k)
                    rows << QLatin1Char('(') + schema::Placeholders(schema::Trials) +
                                QLatin1Char(')');
                trials.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                   .arg(schema::Quoted(schema::Trials),
                                        schema::ColumnList(schema::Trials),
                                        rows.join(QStringLiteral(", "))));
                int i = 0;
                for (int k = 0; k < 64; ++k) {
                    const QVariantList row{n, 1, 0.5 * (k % 9), 22.5 * (k % 16), 1.25 + k % 7,
                                           k % 3, QStringLiteral("K"), QStringLiteral("H")};
                    for (const QVariant& v : row)
                        trials.bindValue(i++, v);
                }
                run(trials);
            } else {
                trials.prepare(schema::InsertStatement(schema::Trials));
            }
            // On the server the trials were already inserted, so this loop only runs on the file.
            for (int k = 0; k < 64 && !onServer(); ++k) {
                trials.bindValue(0, n);
                trials.bindValue(1, 1);
                trials.bindValue(2, 0.5 * (k % 9));
                trials.bindValue(3, 22.5 * (k % 16));
                trials.bindValue(4, 1.25 + k % 7);
                trials.bindValue(5, k % 3);
                trials.bindValue(6, QStringLiteral("K"));
                trials.bindValue(7, QStringLiteral("H"));
                run(trials);
            }
        }
        if (onServer())
            c.commit();
        else
            QSqlQuery(c).exec(QStringLiteral("COMMIT"));
        state.PauseTiming();
        // The inserted test is deleted untimed so the next iteration can reuse number n.
        o.db.DeleteTest(n);
        state.ResumeTiming();
    }
    state.counters["per_row_us"] = benchmark::Counter(
        65 * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BulkInsertFloor)->Unit(benchmark::kMillisecond)->Iterations(50);

// Reading one test's trials in the order of storing, as the retrieval does.
void BM_LoadTrials(benchmark::State& state) {
    ensureDataBase();
    Opened o;
    std::mt19937 rng(7);
    QSqlQuery q(o.db.connection());
    // Forward-only results spare the driver from keeping rows for scrolling back.
    q.setForwardOnly(true);
    int64_t rows = 0;
    for (auto _ : state) {
        q.prepare(QStringLiteral(
            "Select * From \"TRIALS\" Where \nTEST_NUM = :TestNum ORDER BY TRIAL_ID"));
        // A random test between 1 and Tests; seed 7 gives the same sequence each run.
        q.bindValue(QStringLiteral(":TestNum"), int(1 + rng() % Tests));
        run(q);
        while (q.next()) {
            // Reading two columns of each row makes the driver fetch the values; DoNotOptimize
            // keeps the reads from being dropped.
            benchmark::DoNotOptimize(q.value(2).toDouble());
            benchmark::DoNotOptimize(q.value(6).toString());
            ++rows;
        }
    }
    // The average trials per load, 40 on the generated data.
    state.counters["trials"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_LoadTrials)->Unit(benchmark::kMillisecond)->Iterations(200);

// The retrieve window's list for one last name, as the front panel asks for it.
void BM_RetrieveListOfOneName(benchmark::State& state) {
    ensureDataBase();
    Opened o;
    QStringList names;
    {
        QSqlQuery q(o.db.connection());
        // Last names of every 97th subject, 206 of the 20 000, fetched once outside the timing; %%
        // becomes the modulo sign.
        if (!q.exec(QStringLiteral("SELECT LAST_NAME FROM \"NAMES\" WHERE PERS_INDEX %% 97 = 0")
                        .replace(QStringLiteral("%%"), QStringLiteral("%"))))
            die(q.lastError().text());
        while (q.next())
            names << q.value(0).toString();
    }
    std::mt19937 rng(11);
    size_t rows = 0;
    for (auto _ : state) {
        TestFilter f;
        f.LastName = names[int(rng() % names.size())];
        // Each iteration asks for the stored tests of one randomly chosen last name; a failed
        // query ends the run.
        const auto list = QueryStoredTests(o.db, f);
        if (!list)
            die(QStringLiteral("retrieve failed"));
        // Summed over iterations and then averaged, giving the tests listed per query.
        rows += list->size();
    }
    state.counters["tests"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_RetrieveListOfOneName)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_DeleteTest(benchmark::State& state) {
    ensureDataBase();
    Opened o;
    for (auto _ : state) {
        state.PauseTiming();
        fillRecord(o.s, 40);
        // The number is taken before the store so the delete hits the test just stored.
        const int32_t n = o.s.newTest;
        o.db.StoreTest();
        state.ResumeTiming();
        if (!o.db.DeleteTest(n).ok())
            die(QStringLiteral("delete failed"));
    }
}
BENCHMARK(BM_DeleteTest)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_DeleteSubjectWithTenTests(benchmark::State& state) {
    ensureDataBase();
    Opened o;
    for (auto _ : state) {
        // A fresh subject with personal details and ten stored tests is set up untimed; only
        // DeleteSubject is timed.
        state.PauseTiming();
        o.s.LastName = QStringLiteral("Zz-bench");
        const int32_t p = o.db.InsertSubject(QStringLiteral("Temp"));
        o.db.SavePersonal(p, PersonalDetails{});
        for (int t = 0; t < 10; ++t) {
            // PersIndex is set before each store so all ten tests go under the new subject.
            o.s.PersIndex = p;
            fillRecord(o.s, 40);
            o.db.StoreTest();
        }
        state.ResumeTiming();
        if (!o.db.DeleteSubject(p).ok())
            die(QStringLiteral("delete failed"));
    }
}
BENCHMARK(BM_DeleteSubjectWithTenTests)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_CheckConsistency(benchmark::State& state) {
    ensureDataBase();
    Opened o;
    size_t lines = 0;
    for (auto _ : state) {
        const ConsistencyReport r = o.db.CheckConsistency();
        // Only the last iteration's line count is kept, as every iteration checks the same data.
        lines = r.TestsLines.size() + r.TrialsLines.size();
        if (!r.Error.isEmpty())
            die(r.Error);
    }
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_CheckConsistency)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same with broken references: a test in the middle lost its TESTS row
// (its 40 trials are reported by position) and one subject is missing.
void BM_CheckConsistencyWithOrphans(benchmark::State& state) {
    ensureDataBase();
    Opened o;
    QSqlDatabase c = o.db.connection();
    // The damage is made inside an open transaction on the same connection, so CheckConsistency
    // sees it and the rollback below restores the shared data base.
    c.transaction();
    // Removes test 50000, whose 40 trials then refer to no test.
    QSqlQuery(c).exec(QStringLiteral("DELETE FROM \"TESTS\" WHERE TEST_NUM = 50000"));
    // Removes subject 777 from NAMES; the tests that refer to it are left in place.
    QSqlQuery(c).exec(QStringLiteral("DELETE FROM \"NAMES\" WHERE PERS_INDEX = 777"));
    size_t lines = 0;
    for (auto _ : state) {
        const ConsistencyReport r = o.db.CheckConsistency();
        lines = r.TestsLines.size() + r.TrialsLines.size();
    }
    c.rollback();
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_CheckConsistencyWithOrphans)->Unit(benchmark::kMillisecond)->Iterations(3);

// A badly damaged data base: every tenth test lost its TESTS row, so 10 000
// tests and 400 000 trials are reported.
void BM_CheckConsistencyManyOrphans(benchmark::State& state) {
    ensureDataBase();
    Opened o;
    QSqlDatabase c = o.db.connection();
    c.transaction();
    // Every test number divisible by 10 is removed, 10 000 tests whose 400 000 trials lose their
    // parent.
    QSqlQuery(c).exec(QStringLiteral("DELETE FROM \"TESTS\" WHERE TEST_NUM % 10 = 0"));
    size_t lines = 0;
    for (auto _ : state) {
        const ConsistencyReport r = o.db.CheckConsistency();
        lines = r.TestsLines.size() + r.TrialsLines.size();
    }
    c.rollback();
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_CheckConsistencyManyOrphans)->Unit(benchmark::kMillisecond)->Iterations(2);

// Four writer processes (this program with --writer N) store N tests of 64
// trials each at the same moment, as four workstations would; each prints
// the latency of every store in microseconds. Reported: stores per second
// over the whole run and the 99th percentile of the latencies. The stored
// tests are deleted afterwards.
constexpr int Writers = 4;
constexpr int StoresPerWriter = 200;

// Writer mode, started by BM_ConcurrentWriters: each store goes under subject 1, only StoreTest is
// timed, and each latency is printed on its own line of standard output for the parent to read.
// Errors go to standard error and give exit status 1.
int runWriter(int stores) {
    Session s;
    initSession(s);
    DataBase db(s);
    if (!db.OpenDataBase()) {
        std::fprintf(stderr, "bench_db writer: cannot open: %s\n", qPrintable(db.lastError()));
        return 1;
    }
    for (int i = 0; i < stores; ++i) {
        s.PersIndex = 1;
        fillRecord(s);
        const auto t0 = std::chrono::steady_clock::now();
        if (!db.StoreTest().ok()) {
            std::fprintf(stderr, "bench_db writer: store failed: %s\n",
                         qPrintable(db.lastError()));
            return 1;
        }
        const auto t1 = std::chrono::steady_clock::now();
        std::printf("%lld\n", static_cast<long long>(
                                  std::chrono::duration_cast<std::chrono::microseconds>(t1 - t0)
                                      .count()));
    }
    return 0;
}

void BM_ConcurrentWriters(benchmark::State& state) {
    ensureDataBase();
    Opened o;
    // Tests stored by the writers get numbers above this one, which is how they are found for
    // deletion afterwards.
    const int32_t before = o.db.LastTestNumber();
    std::vector<long long> latencies;
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        std::vector<std::unique_ptr<QProcess>> writers;
        for (int w = 0; w < Writers; ++w) {
            auto p = std::make_unique<QProcess>();
            // Writer error messages go straight to this program's standard error; only standard
            // output is captured.
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // The writers are this same program started with --writer, so they open the same Bench
            // alias in the same working folder.
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--writer"), QString::number(StoresPerWriter)});
            writers.push_back(std::move(p));
        }
        // Writers are waited for in turn; the wall time ends after the last one has finished,
        // process start included.
        for (auto& p : writers) {
            p->waitForFinished(-1);
            if (p->exitCode() != 0)
                die(QStringLiteral("a writer failed"));
            for (const QByteArray& line : p->readAllStandardOutput().split('\n'))
                if (!line.isEmpty())
                    latencies.push_back(line.toLongLong());
        }
        seconds += wall.elapsed() / 1000.0;
    }
    // Stored trials are removed before their tests, in one transaction.
    QSqlDatabase c = o.db.connection();
    c.transaction();
    QSqlQuery del(c);
    del.prepare(QStringLiteral("DELETE FROM \"TRIALS\" WHERE TEST_NUM > ?"));
    del.addBindValue(before);
    run(del);
    del.prepare(QStringLiteral("DELETE FROM \"TESTS\" WHERE TEST_NUM > ?"));
    del.addBindValue(before);
    run(del);
    c.commit();
    std::sort(latencies.begin(), latencies.end());
    // Each writer prints one line a store, so 4 x 200 = 800 latencies are expected per iteration;
    // fewer means a writer's output was lost.
    if (latencies.size() != size_t(Writers * StoresPerWriter) * state.iterations())
        die(QStringLiteral("a writer lost stores"));
    state.counters["stores_per_s"] = double(latencies.size()) / seconds;
    // With 800 sorted latencies the median is entry 400 and the 99th percentile entry 792.
    state.counters["p50_ms"] = latencies[latencies.size() / 2] / 1000.0;
    state.counters["p99_ms"] = latencies[latencies.size() * 99 / 100] / 1000.0;
}
// Real time is used because the work runs in child processes, not in this thread.
BENCHMARK(BM_ConcurrentWriters)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // The application object is created before the writer check; applicationFilePath, used to
    // start the writers, needs it.
    QCoreApplication app(argc, argv);
    zeltran::UsePointAsDecimalSeparator();
    // Writer mode is handled before benchmark::Initialize, which would otherwise report --writer
    // as an unrecognised argument.
    if (argc == 3 && std::strcmp(argv[1], "--writer") == 0)
        return runWriter(std::atoi(argv[2]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
