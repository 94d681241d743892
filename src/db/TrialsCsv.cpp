/*
 * Writes stored trials as CSV. Writer::run first makes sure the data base is open and prepares one
 * trials query over a range of test numbers. In "all" mode it counts the tests that have a subject
 * and then pages through them in batches of 500 by test number. Otherwise it checks every listed
 * test before the header row goes out. Each test row is turned once into a text prefix and suffix.
 * writeTrials puts these around every trial of the batch, numbers the trials per phase and flushes
 * the text to the device in UTF-8 chunks.
 */
#include "TrialsCsv.h"

#include "DataBase.h"
#include "Schema.h"
#include "Session.h"
#include "SharedRoutines.h"
#include "StoredTests.h"
#include "VisualAngle.h"

#include <QHash>
#include <QIODevice>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace zeltran {

// The order must match what testFields and writeTrials put together: seven prefix fields (test to
// time), then phase through logmar, then the three suffix fields, 20 in all.
const QStringList TrialsCsvColumns = {
    QStringLiteral("test"),          QStringLiteral("subject"),
    QStringLiteral("last_name"),     QStringLiteral("first_name"),
    QStringLiteral("eye"),           QStringLiteral("date"),
    QStringLiteral("time"),          QStringLiteral("phase"),
    QStringLiteral("trial"),         QStringLiteral("eccentricity_deg"),
    QStringLiteral("direction_deg"), QStringLiteral("shown"),
    QStringLiteral("answer"),        QStringLiteral("score"),
    QStringLiteral("letter_mm"),     QStringLiteral("letter_arcmin"),
    QStringLiteral("logmar"),        QStringLiteral("distance_cm"),
    QStringLiteral("stimulus_type"), QStringLiteral("contrast")};

namespace {

// Tests read per query when the whole data base is written.
constexpr int BatchSize = 500;

// std::to_chars with no format gives the shortest text that reads back to the same value of type
// T, always with a point. A float 0.1f becomes "0.1", not the "0.10000000149011612" its double
// would give. Sixty-four characters hold any such text.
template <typename T> QString shortest(T value) {
    if (!std::isfinite(value))
        return QString(); // an empty field rather than "nan" or "inf"
    // -0.0 compares equal to 0, so this assignment replaces it with +0.0.
    if (value == 0)
        value = 0; // no "-0"
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

// The time as stored ("14:03:27", "9:05:00"), written hh:mm:ss; a text
// that is no time of day stays as it is.
QString isoTime(const QString& stored) {
    const QString t = stored.trimmed();
    // "H" takes one or two hour digits, so "9:05" becomes "09:05:00". The second format adds the
    // seconds the first one lacks.
    for (const char* format : {"H:mm:ss", "H:mm"}) {
        const QTime time = QTime::fromString(t, QString::fromLatin1(format));
        if (time.isValid())
            return time.toString(QStringLiteral("HH:mm:ss"));
    }
    return t;
}

// The test columns of a row, as text, ready to prefix each trial's fields.
struct TestFields {
    QString prefix; // test .. time, with the trailing comma
    QString suffix; // distance_cm, stimulus_type, contrast
    float distance = 0;
};

// Each column is looked up by name in the record. With HideName the subject field carries the
// label and both name fields stay empty. The date is written as yyyy-MM-dd, or left empty when it
// is invalid.
TestFields testFields(const QSqlQuery& q, const QSqlRecord& r, const TrialsCsvOptions& o) {
    const auto v = [&](const char* name) { return q.value(r.indexOf(QLatin1String(name))); };
    const QDate date = v("DATE").toDate();
    QStringList cells{QString::number(WholeValue(v("TEST_NUM")))};
    if (o.HideName)
        cells << o.Label << QString() << QString();
    else
        cells << QString::number(WholeValue(v("PERS_INDEX"))) << TextValue(v("LAST_NAME")).trimmed()
              << TextValue(v("FIRST_NAME")).trimmed();
    cells << EyeNameOf(TextValue(v("EYE")))
          << (date.isValid() ? date.toString(Qt::ISODate) : QString())
          << isoTime(TextValue(v("TIME")));
    TestFields f;
    for (const QString& c : cells)
        f.prefix += CsvField(c) + QLatin1Char(',');
    // Held as single-precision numbers by the program, written as such.
    f.distance = float(v("DISTANCE").toDouble());
    f.suffix =
        CsvNumber(f.distance) + QLatin1Char(',') +
        CsvField(QString::fromLatin1(StimTypeNames[StimTypeOf(TextValue(v("STIMULTYPE")))])) +
        QLatin1Char(',') + CsvNumber(float(v("CONTRAST").toDouble()));
    return f;
}

class Writer {
public:
    // Both queries are forward-only: rows are only walked once, so the driver need not keep
    // earlier rows.
    Writer(DataBase& db, const TrialsCsvOptions& o, QIODevice& out)
        : m_db(db), m_o(o), m_out(out), m_tests(db.connection()), m_trials(db.connection()) {
        m_tests.setForwardOnly(true);
        m_trials.setForwardOnly(true);
    }

    Status run() {
        if (!m_db.isOpen())
            return Status::failure(QStringLiteral("Cannot read from TestsTable: no data base"));
        const QString select =
            QStringLiteral("Select N.FIRST_NAME, N.LAST_NAME , T.* From \"NAMES\" N , \"TESTS\" T "
                           "Where T.PERS_INDEX = N.PERS_INDEX and ");
        // Prepared once and rebound per batch. Rows come ordered by test and then by
        // schema::TrialKey, so each test's trials arrive together.
        if (!m_trials.prepare(QStringLiteral("Select * From \"TRIALS\" Where TEST_NUM >= :First "
                                             "and TEST_NUM <= :Last ORDER BY TEST_NUM, %1")
                                  .arg(QString::fromLatin1(schema::TrialKey))))
            return trialsError();
        qint64 total = 0;
        // The count covers the same join as the batches and only serves as Progress's total.
        if (m_o.All) {
            QSqlQuery count(m_db.connection());
            if (!count.exec(QStringLiteral("Select count(*) From \"NAMES\" N , \"TESTS\" T Where "
                                           "T.PERS_INDEX = N.PERS_INDEX")) ||
                !count.next())
                return testsError(count);
            total = count.value(0).toLongLong();
            // Each batch picks up after the last test number already written, up to BatchSize
            // rows, so no offset is needed.
            if (!m_tests.prepare(select + QStringLiteral("T.TEST_NUM > :After ORDER BY "
                                                         "T.TEST_NUM LIMIT %1")
                                              .arg(BatchSize)))
                return testsError(m_tests);
        } else {
            total = m_o.Tests.size();
            if (!m_tests.prepare(select + QStringLiteral("T.TEST_NUM = :TestNum")))
                return testsError(m_tests);
            // Every listed test is checked first: a refusal writes nothing.
            for (int32_t n : m_o.Tests)
                if (Status st = checkListed(n); !st)
                    return st;
        }
        // Reached only after every listed test passed checkListed, so a refusal leaves the output
        // empty.
        if (Status st = write(TrialsCsvColumns.join(QLatin1Char(',')) + QStringLiteral("\r\n"));
            !st)
            return st;
        if (m_o.All) {
            // Starting below every possible number lets the first batch include negative test
            // numbers too.
            int32_t after = std::numeric_limits<int32_t>::min();
            for (;;) {
                m_tests.bindValue(QStringLiteral(":After"), after);
                if (!m_tests.exec())
                    return testsError(m_tests);
                QList<TestFields> batch;
                QList<int32_t> numbers;
                const QSqlRecord r = m_tests.record();
                while (m_tests.next()) {
                    numbers << WholeValue(m_tests.value(r.indexOf(QStringLiteral("TEST_NUM"))));
                    batch << testFields(m_tests, r, m_o);
                }
                // next() returns false on an error as well as at the end; lastError tells the two
                // apart.
                if (m_tests.lastError().isValid())
                    return testsError(m_tests);
                // Releases the result set before the query is bound and executed again.
                m_tests.finish();
                if (batch.isEmpty())
                    break;
                if (Status st = writeTrials(numbers, batch, total); !st)
                    return st;
                // The batch came in ascending order, so its last number is the highest one and the
                // next batch starts after it.
                after = numbers.last();
            }
        } else {
            for (int32_t n : m_o.Tests) {
                m_tests.bindValue(QStringLiteral(":TestNum"), n);
                if (!m_tests.exec() || !m_tests.next())
                    return testsError(m_tests);
                const TestFields f = testFields(m_tests, m_tests.record(), m_o);
                m_tests.finish();
                // With one test the trials range is [n, n].
                if (Status st = writeTrials({n}, {f}, total); !st)
                    return st;
            }
        }
        return {};
    }

private:
    // Uses the same join as the export, so a test whose subject is missing counts as not found.
    // After that, the test must hold at least one trial row.
    Status checkListed(int32_t n) {
        m_tests.bindValue(QStringLiteral(":TestNum"), n);
        if (!m_tests.exec())
            return testsError(m_tests);
        const bool found = m_tests.next();
        m_tests.finish();
        if (!found)
            return Status::failure(NoSuchTestText(n));
        QSqlQuery q(m_db.connection());
        if (!q.prepare(QStringLiteral("Select count(*) From \"TRIALS\" Where TEST_NUM = :TestNum")))
            return trialsError();
        q.bindValue(QStringLiteral(":TestNum"), n);
        if (!q.exec() || !q.next())
            return trialsError();
        if (q.value(0).toLongLong() == 0)
            return Status::failure(NoTrialsText(n));
        return {};
    }

    // The trials of the tests numbers[0..] (ascending), read in one query
    // over their range; rows of tests not in the list (a test whose subject
    // is gone, trials whose test is gone) are passed over.
    Status writeTrials(const QList<int32_t>& numbers, const QList<TestFields>& fields,
                       qint64 total) {
        // Maps a test number to its index in fields, so a trial row finds its prefix and suffix.
        QHash<int32_t, int> at;
        for (int i = 0; i < numbers.size(); ++i)
            at.insert(numbers[i], i);
        m_trials.bindValue(QStringLiteral(":First"), numbers.first());
        m_trials.bindValue(QStringLiteral(":Last"), numbers.last());
        if (!m_trials.exec())
            return trialsError();
        const TrialColumns c = TrialColumns::of(m_trials.record());
        if (!c.ok())
            return trialsError();
        // The trial number restarts at 1 in each phase of each test. For example, the third
        // phase-2 row of a test gets trial 3.
        int32_t current = 0;
        int counts[NumPhases] = {};
        QString chunk;
        while (m_trials.next()) {
            const int32_t test = WholeValue(m_trials.value(c.Test));
            const auto it = at.constFind(test);
            if (it == at.constEnd())
                continue;
            if (test != current) {
                current = test;
                std::fill(std::begin(counts), std::end(counts), 0);
            }
            // The trials as the program reads them back.
            const std::optional<StoredTrial> trial = c.read(m_trials);
            // Rows whose phase is outside the five are dropped and take no trial number.
            if (!trial)
                continue;
            const int p = trial->Phase;
            const TestFields& f = fields[*it];
            const double mm = trial->LetSize;
            // When either figure is nullopt, its field stays empty but keeps its comma, so the
            // column count does not change.
            const std::optional<double> arcmin = LetterArcmin(mm, f.distance);
            const std::optional<double> logmar = LetterLogMAR(mm, f.distance);
            chunk += f.prefix;
            chunk += QLatin1String(PhaseKeys[p]) + QLatin1Char(',');
            chunk += QString::number(++counts[p]) + QLatin1Char(',');
            chunk += CsvNumber(trial->Eccentric) + QLatin1Char(',');
            chunk += CsvNumber(trial->Direction) + QLatin1Char(',');
            chunk += CsvField(trial->Shown) + QLatin1Char(',');
            chunk += CsvField(trial->Answer) + QLatin1Char(',');
            chunk += QString::number(trial->Score) + QLatin1Char(',');
            chunk += CsvNumber(mm) + QLatin1Char(',');
            chunk += (arcmin ? CsvNumber(*arcmin) : QString()) + QLatin1Char(',');
            chunk += (logmar ? CsvNumber(*logmar) : QString()) + QLatin1Char(',');
            chunk += f.suffix + QStringLiteral("\r\n");
            // Flushing past 65536 characters keeps at most about one chunk of text in memory.
            if (chunk.size() > 1 << 16) {
                if (Status st = write(chunk); !st)
                    return st;
                chunk.clear();
            }
        }
        if (m_trials.lastError().isValid())
            return trialsError();
        m_trials.finish();
        if (Status st = write(chunk); !st)
            return st;
        // Counts every test of the batch, including one whose trials held no rows.
        m_done += numbers.size();
        if (m_o.Progress)
            m_o.Progress(m_done, total);
        return {};
    }

    Status write(const QString& text) {
        // A short write counts as a failure, with the device's own message.
        const QByteArray bytes = text.toUtf8();
        if (m_out.write(bytes) != bytes.size())
            return Status::failure(QStringLiteral("Cannot write the CSV file: ") +
                                   m_out.errorString());
        return {};
    }

    static Status testsError(const QSqlQuery& q) {
        return Status::failure(QStringLiteral("Cannot read from TestsTable: ") +
                               q.lastError().text());
    }
    static Status trialsError() {
        return Status::failure(QStringLiteral("Cannot read from TrialsTable"));
    }

    DataBase& m_db;
    const TrialsCsvOptions& m_o;
    QIODevice& m_out;
    QSqlQuery m_tests;
    QSqlQuery m_trials;
    qint64 m_done = 0;
};

} // namespace

// For example, a"b becomes "a""b" and " x" becomes " x" in quotes; a plain field is returned as it
// is.
QString CsvField(const QString& text) {
    const bool quote = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ||
                       (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    if (!quote)
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

QString CsvNumber(float value) {
    return shortest(value);
}
QString CsvNumber(double value) {
    return shortest(value);
}

QString NoSuchTestText(int32_t testNum) {
    return QStringLiteral("No stored test #%1 (or its subject is missing)").arg(testNum);
}

QString NoTrialsText(int32_t testNum) {
    return QStringLiteral("Test #%1 holds no trials").arg(testNum);
}

Status WriteTrialsCsv(DataBase& db, const TrialsCsvOptions& options, QIODevice& out) {
    return Writer(db, options, out).run();
}

Status SaveTrialsCsv(DataBase& db, const TrialsCsvOptions& options, const QString& path) {
    // QSaveFile writes to a temporary file. cancelWriting makes commit discard it, and only a
    // successful commit replaces the file at path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    if (Status st = WriteTrialsCsv(db, options, file); !st) {
        file.cancelWriting();
        return st;
    }
    if (!file.commit())
        return Status::failure(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return {};
}

} // namespace zeltran
