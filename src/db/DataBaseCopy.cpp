/*
 * Copies a whole data base into an empty one. CopyDataBase checks both connections, decides
 * whether personal rows go along, counts the source's tables and takes its consistency report,
 * then opens a write transaction on the target and refuses unless all its counts are zero.
 * copyTable reads each table in key order and writes it back as multi-row INSERTs, in the order
 * NAMES, personal, TESTS, TRIALS. Before the commit, the target's counts and consistency report
 * must equal the source's. Every failure returns early, and the uncommitted transaction's
 * destructor rolls the copy back.
 */
#include "DataBaseCopy.h"

#include "DataBase.h"
#include "Schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace zeltran {

namespace {

// Returns the row count, or nullopt with the driver's text in *error when the query fails or
// yields no row.
std::optional<qint64> countRows(DataBase& db, const schema::Table& t, QString* error) {
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(schema::Quoted(t))) || !q.next()) {
        *error = q.lastError().text();
        return std::nullopt;
    }
    return q.value(0).toLongLong();
}

std::optional<TableCounts> countAll(DataBase& db, bool personal, QString* error) {
    TableCounts c;
    const auto names = countRows(db, schema::Names, error);
    // Each count runs only after the previous one succeeded, so *error keeps the first failure.
    // Without personal rows that count is 0 without a query, which matches TableCounts' default in
    // both the emptiness check and the final comparison.
    const auto tests = names ? countRows(db, schema::Tests, error) : std::nullopt;
    const auto trials = tests ? countRows(db, schema::Trials, error) : std::nullopt;
    const auto pers =
        trials && personal ? countRows(db, schema::Personal, error) : std::optional<qint64>(0);
    if (!names || !tests || !trials || !pers)
        return std::nullopt;
    c.Names = *names;
    c.Tests = *tests;
    c.Trials = *trials;
    c.Personal = *pers;
    return c;
}

// Copies one table in the order of key, many rows a statement (a server
// answers each statement with one round trip).
bool copyTable(DataBase& from, DataBase& to, const schema::Table& t, const QString& key,
               qint64 total, const std::function<void(const QString&)>& progress, QString* error) {
    const QString columns = schema::ColumnList(t);
    // The number of columns, from the commas of the list: "A, B, C" gives 3.
    const int width = int(columns.count(QLatin1Char(',')) + 1);
    QSqlQuery src(from.connection());
    src.setForwardOnly(true);
    if (!src.exec(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columns, schema::Quoted(t), key))) {
        *error = QStringLiteral("%1: %2").arg(QString::fromLatin1(t.Name), src.lastError().text());
        return false;
    }
    // Well below the engines' limits on bound values a statement.
    const int batchRows = std::max(1, 2000 / width);
    const QString rowMarks = QLatin1Char('(') + schema::Placeholders(t) + QLatin1Char(')');
    QVariantList values;
    qint64 copied = 0;
    qint64 reported = 0;
    // Writes the buffered values as one INSERT with a "(?, ...)" group per row, bound by position
    // in the order they were read. An empty buffer succeeds without a statement.
    const auto flush = [&]() -> bool {
        const int rows = int(values.size()) / width;
        if (rows == 0)
            return true;
        QStringList marks;
        for (int i = 0; i < rows; ++i)
            marks << rowMarks;
        QSqlQuery q(to.connection());
        bool ok = q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                .arg(schema::Quoted(t), columns, marks.join(QStringLiteral(", "))));
        for (int i = 0; ok && i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (!ok || !q.exec()) {
            *error =
                QStringLiteral("%1: %2").arg(QString::fromLatin1(t.Name), q.lastError().text());
            return false;
        }
        copied += rows;
        values.clear();
        // Only tables of at least 20000 rows report progress: at the first batch end 50000 or more
        // rows past the last report, and when the last row is written.
        if (progress && total >= 20000 && (copied - reported >= 50000 || copied == total)) {
            reported = copied;
            progress(
                QStringLiteral("%1 %2/%3").arg(QString::fromLatin1(t.Name)).arg(copied).arg(total));
        }
        return true;
    };
    while (src.next()) {
        for (int c = 0; c < width; ++c)
            values << src.value(c);
        // A full batch is written at once; the remainder goes in the final flush.
        if (values.size() >= batchRows * width && !flush())
            return false;
    }
    // next() also returns false on a read error; lastError tells that apart from the end of the
    // rows.
    if (src.lastError().isValid()) {
        *error = QStringLiteral("%1: %2").arg(QString::fromLatin1(t.Name), src.lastError().text());
        return false;
    }
    return flush();
}

QString countsText(const TableCounts& c) {
    return QStringLiteral("NAMES %1, personal %2, TESTS %3, TRIALS %4")
        .arg(c.Names)
        .arg(c.Personal)
        .arg(c.Tests)
        .arg(c.Trials);
}

} // namespace

Status CopyDataBase(DataBase& from, DataBase& to,
                    const std::function<void(const QString&)>& progress) {
    if (!from.isOpen() || !to.isOpen())
        return Status::failure(QStringLiteral("both data bases must be open"));
    // On a server this reconnects a lost connection; the first side's error is reported when it
    // has one.
    if (!from.ensureConnected() || !to.ensureConnected())
        return Status::failure(from.lastError().isEmpty() ? to.lastError() : from.lastError());
    QString error;
    // The personal rows go along when both data bases keep them.
    const bool personal = [&] {
        QSqlQuery a(from.connection()), b(to.connection());
        const QString probe =
            QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(schema::Quoted(schema::Personal));
        // WHERE 1 = 0 reads no rows; the probe fails only when a side lacks the personal table.
        return a.exec(probe) && b.exec(probe);
    }();
    const auto source = countAll(from, personal, &error);
    if (!source)
        return Status::failure(QStringLiteral("Unable to read the source: ") + error);
    // The source's report is taken before the copy and compared afterwards: inconsistent sources
    // are copied as they are, and the copy must show the same lines.
    const ConsistencyReport sourceReport = from.CheckConsistency();
    if (!sourceReport.Error.isEmpty())
        return Status::failure(QStringLiteral("Unable to read the source: ") + sourceReport.Error);

    // Every write below happens in this transaction; each early return leaves it uncommitted, so
    // its destructor rolls it back.
    DataBase::WriteTransaction tx(to);
    if (!tx.ok())
        return Status::failure(QStringLiteral("Unable to write the copy: ") + to.lastError());
    const auto before = countAll(to, personal, &error);
    if (!before)
        return Status::failure(QStringLiteral("Unable to read the copy: ") + error);
    // Any row in any counted table refuses the copy, and the message lists the counts.
    if (!(*before == TableCounts{}))
        return Status::failure(QStringLiteral("the data base to copy into is not empty (%1)")
                                   .arg(countsText(*before)));

    // NAMES and TESTS are copied before the tables whose rows carry their numbers.
    const struct {
        const schema::Table* table;
        const char* key;
        qint64 total;
    } steps[] = {
        {&schema::Names, "PERS_INDEX", source->Names},
        {&schema::Personal, "PERS_INDEX", source->Personal},
        {&schema::Tests, "TEST_NUM", source->Tests},
        // The order of appending, which the copy's own keys then keep.
        {&schema::Trials, schema::TrialKey, source->Trials},
    };
    for (const auto& step : steps) {
        // Skipped when either side lacks the table; countAll counted 0 for it on both.
        if (step.table == &schema::Personal && !personal)
            continue;
        if (!copyTable(from, to, *step.table, QString::fromLatin1(step.key), step.total, progress,
                       &error))
            return Status::failure(QStringLiteral("Unable to copy ") + error);
    }

    // The copy is checked in its own transaction, before it is committed.
    const auto after = countAll(to, personal, &error);
    if (!after)
        return Status::failure(QStringLiteral("Unable to check the copy: ") + error);
    if (!(*after == *source))
        return Status::failure(QStringLiteral("the copy holds %1 instead of %2; nothing was kept")
                                   .arg(countsText(*after), countsText(*source)));
    const ConsistencyReport copyReport = to.CheckConsistency();
    if (!copyReport.Error.isEmpty())
        return Status::failure(QStringLiteral("Unable to check the copy: ") + copyReport.Error);
    // QStringList comparison is order-sensitive, so the same lines in another order also refuse
    // the commit.
    if (copyReport.TestsLines != sourceReport.TestsLines ||
        copyReport.TrialsLines != sourceReport.TrialsLines)
        return Status::failure(
            QStringLiteral("the copy's consistency report differs from the source's; nothing "
                           "was kept"));
    if (!tx.commit())
        return Status::failure(QStringLiteral("Unable to write the copy: ") + to.lastError());
    return {};
}

} // namespace zeltran
