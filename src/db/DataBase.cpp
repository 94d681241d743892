/*
 * Holds one named Qt SQL connection to the data base of the session's alias, opened through the
 * SqlDialect the alias's location selects, and reads and writes NAMES, TESTS, TRIALS and an
 * optional personal table. Opening resolves the alias, prepares the connection, may make the file
 * and its tables, checks the tables and seeds the session's next subject and test numbers. Most
 * writes run in a WriteTransaction, which rolls back when it is destroyed without a commit, and
 * new subject and test numbers are taken inside the transaction that uses them. Failures keep the
 * driver's text in m_lastError, which failureText adds for a server. On a server, ensureConnected
 * opens the connection once more when it has dropped.
 */
#include "DataBase.h"

#include "Aliases.h"
#include "DateTimeValue.h"
#include "FloatText.h"
#include "MessageBox.h"
#include "NamesTableModel.h"
#include "Schema.h"
#include "Session.h"
#include "SharedRoutines.h"
#include "SqlDialect.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <limits>
#include <vector>

namespace zeltran {

namespace {

// Texts shown to the examiner; failureText adds the alias and the server's reason to the write and
// delete texts.
const char* const UnableToOpenText =
    "Unable to open the Data Base:\n\rthis session will not be stored in the Data Base";
const char* const CannotWriteTests = "Cannot write to TestsTable";
const char* const CannotWriteTrials = "Cannot write to TrialsTable";
const char* const CannotWriteNames = "Cannot write to NamesTable";
const char* const CannotWritePersonal = "Cannot write to PersTable";
const char* const CannotDelete = "Cannot delete from the Data Base";

// A shared atomic counter gives each DataBase its own connection name, from zeltran-db-0 up, so
// closing one instance never removes another's connection.
QString connectionNameFor() {
    static QAtomicInt counter;
    return QStringLiteral("zeltran-db-%1").arg(counter.fetchAndAddRelaxed(1));
}

// A text as written to a character column: cut to its width, and never NULL
// (an empty answer is stored empty).
QString columnText(const QString& text, int width = -1) {
    const QString t = width >= 0 ? text.left(width) : text;
    return t.isNull() ? QString::fromLatin1("") : t;
}

QString firstLetter(const QString& text) {
    return columnText(text, schema::LetterWidth);
}

// Only the text's first byte is taken, read as Latin-1.
QString firstLetter(const char* text) {
    return columnText(QString::fromLatin1(text, 1));
}

QString quoted(const schema::Table& t) {
    return schema::Quoted(t);
}

} // namespace

QString UnableToReadText(const QString& reason) {
    return QStringLiteral("Unable to read the Data Base: ") + reason.trimmed();
}

// Trimmed before the cut, so leading blanks do not use up the width: "  anna" becomes "Anna". A
// first character that is not a letter is left as it is.
QString FitName(const QString& name, int width) {
    QString t = name.trimmed().left(width);
    if (!t.isEmpty() && t[0].isLetter())
        t[0] = t[0].toUpper();
    return columnText(t);
}

// The values of one TESTS row, in column order.
struct DataBase::TestsRow {
    int32_t TestNum = 0;
    int32_t PersIndex = 0;
    QString Eye;
    QString Dilated;
    float OptCorrec = 0;
    QDate Date;
    QString Time;
    QString Duration;
    float SizeAdjus = 1;
    float Contrast = 0;
    float StimDuration = 0;
    QString StimulType;
    int32_t Foregr = 0;
    int32_t Backgr = 15;
    float Distance = 0;
    float FieldSize = 0;
    float WheelSize = 0;
    QString Parafoveal;
    QString ConstSize;
};

// No connection is made here; OpenDataBase makes it.
DataBase::DataBase(Session& session, QObject* parent)
    : QObject(parent), m_session(session), m_connectionName(connectionNameFor()) {}

DataBase::~DataBase() {
    closeConnection();
}

// ---- Opening and closing ---------------------------------------------------

bool DataBase::OpenDataBase() {
    Session& s = m_session;
    // Listeners are told before the connection goes, so they can drop what they hold of it.
    if (m_open) {
        emit aboutToClose();
        closeConnection();
    }
    const QString alias = s.DBAlias;
    QString error;
    if (!openTables(&error)) {
        // On failure the alias is cleared and the personal table marked missing, so later writes,
        // which do nothing without an alias, leave the data base alone.
        m_lastError = error;
        closeConnection();
        s.DBAlias.clear();
        s.PersonalAvailable = false;
        QString text = QString::fromLatin1(UnableToOpenText);
        // The reason the examiner can act on (or pass on): an alias not
        // listed, a missing file, the server's answer.
        if (!error.trimmed().isEmpty())
            text += QStringLiteral("\n\r") +
                    (alias.isEmpty() ? QString() : alias + QStringLiteral(": ")) + error.trimmed();
        MessageBox::show(text, MessageBox::Kind::Error);
        return false;
    }
    // The alias that opened is the one to keep in Session.ini.
    s.DBAliasKept = s.DBAlias;
    emit opened();
    return true;
}

std::optional<AliasEntry> DataBase::resolve(QString* error) {
    const Session& s = m_session;
    // An error text is always written on failure, so error must not be null.
    auto entry = ResolveAlias(s.WorkDir, s.DBAlias);
    if (!entry && s.DBAlias.trimmed().isEmpty()) {
        *error = QStringLiteral("no data base alias is set");
        return std::nullopt;
    }
    if (!entry) {
        *error = QStringLiteral("alias \"%1\" is not listed in %2")
                     .arg(s.DBAlias, QString::fromLatin1(AliasesFileName));
        return std::nullopt;
    }
    // The dialect is chosen here, before any connection is made; every later step depends on it.
    m_dialect = SqlDialect::forLocation(entry->Location);
    return entry;
}

bool DataBase::prepareConnection(const AliasEntry& entry, bool* exists, QString* error) {
    // Registers the connection under this instance's name; the handle is invalid when the
    // dialect's driver is not available.
    QSqlDatabase db = QSqlDatabase::addDatabase(m_dialect->driverName(), m_connectionName);
    if (!db.isValid()) {
        *error = QStringLiteral("no SQL driver %1").arg(m_dialect->driverName());
        return false;
    }
    // The dialect reports in *exists whether the location is already there; openTables and
    // CreateDataBase act on that.
    if (!m_dialect->prepareLocation(db, entry.Path, exists, error))
        return false;
    return true;
}

bool DataBase::openConnection(QString* error, const QString& path, bool made) {
    QSqlDatabase db = connection();
    if (!db.open()) {
        *error = db.lastError().text().trimmed();
        return false;
    }
    // Marked open before the dialect's statements run; a failure of those statements is not
    // checked.
    m_open = true;
    m_dialect->afterOpen(db, path, made);
    for (const QString& sql : m_dialect->sessionStatements()) {
        QSqlQuery q(db);
        q.exec(sql);
    }
    return true;
}

bool DataBase::createTables(QString* error, bool* alreadyThere) {
    *alreadyThere = false;
    bool ok = false;
    {
        // If the transaction cannot begin, ok is false and every later step is skipped, so error
        // gets m_lastError.
        WriteTransaction tx(*this);
        ok = tx.ok();
        // Under the writers' lock: a data base that got its tables from
        // another workstation meanwhile is left as it is.
        // The probe fails where there is no table: a savepoint keeps the
        // transaction usable on a server.
        ok = ok && execSql(QStringLiteral("SAVEPOINT probe"));
        // The probe succeeds only when the table is there; inside the savepoint its failure does
        // not spoil the transaction on a server.
        const bool found = ok && probeTable(quoted(schema::Names));
        ok = ok && execSql(QStringLiteral("ROLLBACK TO SAVEPOINT probe"));
        if (found) {
            *alreadyThere = true;
            *error = QStringLiteral("the data base already holds the tables");
            // Returning here lets the transaction's destructor roll back the savepoint and the
            // lock.
            return false;
        }
        for (const QString& sql : schema::CreateStatements(*m_dialect))
            ok = ok && execSql(sql);
        ok = ok && tx.commit();
    }
    if (!ok)
        *error = m_lastError;
    return ok;
}

bool DataBase::openTables(QString* error) {
    Session& s = m_session;
    // A working folder just set up creates its default data base at the
    // first opening only, whatever comes of it.
    const bool firstStart = s.WorkFolderNew;
    s.WorkFolderNew = false;
    const auto entry = resolve(error);
    if (!entry)
        return false;
    bool exists = false;
    if (!prepareConnection(*entry, &exists, error))
        return false;
    // A listed file that is not there may be a typo or a share that is not
    // mounted: a new, empty data base (test numbers from 1 again) only when
    // the examiner agrees, or in a working folder that was just set up.
    if (!exists && !firstStart) {
        const QString missing =
            QStringLiteral("the data base file %1 does not exist").arg(entry->Path);
        // Only with CreateMissing::Ask is the examiner asked; any other setting refuses a missing
        // file.
        const bool create =
            m_createMissing == CreateMissing::Ask &&
            MessageBox::ask(QStringLiteral("The data base %1 does not exist:\n\r%2\n\r"
                                           "Create a new, empty data base there?")
                                .arg(s.DBAlias, entry->Path),
                            MessageBox::Buttons::YesNo) == MessageBox::Answer::Yes;
        if (!create) {
            *error = missing + QStringLiteral(" (zeltran-cli create-db --workdir %1 --alias %2 "
                                              "creates it)")
                                   .arg(QDir::toNativeSeparators(s.WorkDir), s.DBAlias);
            return false;
        }
    }
    bool made = false;
    QSqlDatabase db = connection();
    // The location is made only when it was missing, which in a new working folder happens without
    // asking.
    if (!exists && !m_dialect->makeLocation(db, entry->Path, &made, error))
        return false;
    if (!openConnection(error, entry->Path, made))
        return false;
    // A server has no file, so isDataBaseFile is false for every path.
    m_filePath = m_dialect->isServer() ? QString() : entry->Path;
    // Another process may have given the new file its tables meanwhile: it
    // is then opened as it is.
    bool alreadyThere = false;
    // Tables are created only for a location that was just made; finding them there already counts
    // as success.
    if (!exists && !createTables(error, &alreadyThere) && !alreadyThere) {
        closeConnection();
        return false;
    }
    // Names, tests and trials must be there; the personal table is optional and only probed at the
    // end.
    for (const schema::Table* t : {&schema::Names, &schema::Tests, &schema::Trials}) {
        if (!probeTable(quoted(*t))) {
            *error =
                QStringLiteral("no table %1: %2").arg(QString::fromLatin1(t->Name), m_lastError);
            if (m_dialect->isServer())
                *error = QStringLiteral("the data base has no tables yet (zeltran-cli create-db "
                                        "--alias %1 creates them): %2")
                             .arg(s.DBAlias, m_lastError);
            return false;
        }
    }
    const auto maxPers = maxPersIndex();
    if (!maxPers) {
        *error = m_lastError;
        return false;
    }
    const auto lastTest = lastTestNumber();
    if (!lastTest) {
        *error = m_lastError;
        return false;
    }
    // Seeds for the next numbers; takePersIndex and freeTestNumber raise them again when the
    // subject or test is written.
    s.newPeID = *maxPers + 1;
    s.newTest = *lastTest + 1;
    s.PersonalAvailable = probeTable(quoted(schema::Personal));
    m_namesTable = std::make_unique<NamesTableModel>(*this, s);
    // On failure OpenDataBase closes the connection, which also drops this model.
    if (!m_namesTable->select()) {
        *error = m_namesTable->lastError().text();
        return false;
    }
    return true;
}

// Makes the location and the tables for the alias, then always closes the connection, even on
// success.
Status DataBase::CreateDataBase() {
    if (m_open) {
        emit aboutToClose();
        closeConnection();
    }
    QString error;
    const auto entry = resolve(&error);
    bool exists = false;
    bool made = false;
    // A missing entry makes ok false, so entry is never used below.
    bool ok = entry && prepareConnection(*entry, &exists, &error);
    if (ok && !exists) {
        QSqlDatabase db = connection();
        ok = m_dialect->makeLocation(db, entry->Path, &made, &error);
    }
    ok = ok && openConnection(&error, entry->Path, made);
    bool alreadyThere = false;
    // Existing tables make this fail with "the data base already holds the tables", so an existing
    // data base is never overwritten.
    ok = ok && createTables(&error, &alreadyThere);
    closeConnection();
    if (!ok) {
        m_lastError = error;
        return Status::failure(
            QStringLiteral("Unable to create the Data Base %1: %2").arg(m_session.DBAlias, error));
    }
    return {};
}

bool DataBase::ensureConnected() {
    if (!m_open)
        return false;
    // A file needs no check; only a server connection can drop.
    if (!m_dialect || !m_dialect->isServer())
        return true;
    {
        // The query is scoped so that it is gone before the connection is closed below.
        QSqlQuery q(connection());
        if (q.exec(QStringLiteral("SELECT 1")))
            return true;
    }
    // The server restarted or the network dropped: a new connection, once.
    QSqlDatabase db = connection();
    db.close();
    if (!db.open()) {
        m_lastError = db.lastError().text().trimmed();
        return false;
    }
    for (const QString& sql : m_dialect->sessionStatements()) {
        QSqlQuery q(db);
        q.exec(sql);
    }
    // Views of the names table are told to read it again over the new connection.
    if (m_namesTable)
        emit namesChanged();
    return true;
}

QString DataBase::failureText(const char* text) const {
    QString t = QString::fromLatin1(text);
    // The driver's text is added only for a server; a file's failures are shown without it.
    if (m_dialect && m_dialect->isServer() && !m_lastError.isEmpty())
        t += QStringLiteral("\n\r%1: %2").arg(m_session.DBAlias, m_lastError.trimmed());
    return t;
}

Status DataBase::CloseDataBase() {
    if (!m_open)
        return {};
    emit aboutToClose();
    Status result;
    // Unsaved edits in the names view are posted before closing; if that fails the connection is
    // still closed and the failure returned.
    if (m_namesTable && m_namesTable->isDirty() && !m_namesTable->post())
        result = Status::failure(QString::fromLatin1(CannotWriteNames));
    closeConnection();
    return result;
}

void DataBase::closeConnection() {
    // The model and Query1 go first, and the QSqlDatabase handle below is scoped, so no copy of
    // the connection is in use when removeDatabase runs.
    m_namesTable.reset();
    m_filePath.clear();
    Query1.close();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isValid() && db.isOpen())
            db.close();
    }
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
    m_open = false;
}

bool DataBase::isOpen() const {
    return m_open;
}

bool DataBase::isDataBaseFile(const QString& path) const {
    // A server, a closed data base or an empty path never matches.
    if (!m_open || m_filePath.isEmpty() || path.isEmpty())
        return false;
    // Resolved without opening anything: links and "..", then the names.
    const auto resolved = [](const QString& p) {
        const QFileInfo info(p);
        const QString canonical = info.canonicalFilePath();
        if (!canonical.isEmpty())
            return canonical;
        // Not there (yet): its folder resolved, and its own name.
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                                : QDir(folder).filePath(info.fileName());
    };
    const QString wanted = resolved(path);
    const QString base = resolved(m_filePath);
    // The file's companions match too: with a data base /d/x.db, the path /d/./x.db-wal resolves
    // to /d/x.db-wal and matches.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        if (wanted == base + QString::fromLatin1(suffix))
            return true;
    return false;
}

QSqlDatabase DataBase::connection() const {
    // Passing false returns the registered connection without opening it.
    return QSqlDatabase::database(m_connectionName, false);
}

NamesTableModel* DataBase::NamesTable() const {
    return m_namesTable.get();
}

// ---- Small helpers ----------------------------------------------------------

bool DataBase::exec(QSqlQuery& q) {
    if (q.exec())
        return true;
    // Every failed statement leaves its reason in m_lastError for failureText and the callers'
    // error texts.
    m_lastError = q.lastError().text();
    return false;
}

bool DataBase::execSql(const QString& sql, const QVariantList& binds) {
    QSqlQuery q(connection());
    // Statements without values run as they are (a server prepares no DDL).
    if (binds.isEmpty()) {
        if (q.exec(sql))
            return true;
        m_lastError = q.lastError().text();
        return false;
    }
    if (!q.prepare(sql)) {
        m_lastError = q.lastError().text();
        return false;
    }
    // Values are bound by position, in the order of the statement's question marks.
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds[i]);
    return exec(q);
}

std::optional<int64_t> DataBase::scalar(const QString& sql, const QVariantList& binds) {
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        m_lastError = q.lastError().text();
        return std::nullopt;
    }
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds[i]);
    if (!exec(q))
        return std::nullopt;
    // A table without rows reads as 0, as an empty table's last row does.
    const int64_t v = q.next() ? q.value(0).toLongLong() : 0;
    // Releases the result so that the query holds nothing open on the connection.
    q.finish();
    return v;
}

bool DataBase::probeTable(const QString& quotedName) {
    QSqlQuery q(connection());
    // The condition selects no rows, so success only shows that the table exists and can be read.
    if (!q.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(quotedName))) {
        m_lastError = q.lastError().text();
        return false;
    }
    return true;
}

// With no open data base or no dialect the transaction stays inactive, and ok() callers give up.
DataBase::WriteTransaction::WriteTransaction(DataBase& db) : m_db(db) {
    if (!db.m_open || !db.m_dialect)
        return;
    const QStringList begin = db.m_dialect->beginWrite();
    for (int i = 0; i < begin.size(); ++i) {
        QSqlQuery q(db.connection());
        if (!q.exec(begin[i])) {
            db.m_lastError = q.lastError().text();
            // Only when an earlier begin statement succeeded is there something to roll back.
            if (i > 0)
                QSqlQuery(db.connection()).exec(db.m_dialect->rollback());
            return;
        }
    }
    m_active = true;
}

DataBase::WriteTransaction::~WriteTransaction() {
    // Any early return from a writer undoes every statement it ran inside the transaction.
    if (m_active) {
        QSqlQuery q(m_db.connection());
        q.exec(m_db.m_dialect->rollback());
    }
}

bool DataBase::WriteTransaction::commit() {
    if (!m_active)
        return false;
    QSqlQuery q(m_db.connection());
    // A failed commit leaves m_active set, so the destructor still rolls back.
    if (!q.exec(m_db.m_dialect->commit())) {
        m_db.m_lastError = q.lastError().text();
        return false;
    }
    m_active = false;
    return true;
}

// ---- Numbers ------------------------------------------------------------------

std::optional<int32_t> DataBase::maxPersIndex() {
    const auto v =
        scalar(QStringLiteral("SELECT MAX(PERS_INDEX) FROM %1").arg(quoted(schema::Names)));
    if (!v)
        return std::nullopt;
    // An empty table gives 0; the value is never below 0.
    return int32_t(std::max<int64_t>(*v, 0));
}

int32_t DataBase::MaxPersIndex() {
    if (!m_open)
        return 0;
    return maxPersIndex().value_or(0);
}

std::optional<int32_t> DataBase::lastTestNumber() {
    const auto a =
        scalar(QStringLiteral("SELECT MAX(TEST_NUM) FROM %1").arg(quoted(schema::Tests)));
    // The physically last trial: the one appended last.
    const auto b =
        scalar(QStringLiteral("SELECT TEST_NUM FROM %1 WHERE %2 = (SELECT MAX(%2) FROM %1)")
                   .arg(quoted(schema::Trials), QString::fromLatin1(schema::TrialKey)));
    if (!a || !b)
        return std::nullopt;
    const int32_t last = int32_t(*a);
    const int32_t lastTrial = int32_t(*b);
    if (last != lastTrial)
        MessageBox::show(
            QString::asprintf("Inconsistency in Tests and Trials tables.\n\rLast test # %d "
                              "in Tests differs from %d in Trials\n\r",
                              last, lastTrial),
            MessageBox::Kind::Warning);
    // When TESTS ends at 41 and the last trial belongs to test 40, the warning is shown and 41 is
    // used.
    return std::max(last, lastTrial);
}

int32_t DataBase::LastTestNumber() {
    if (!m_open)
        return 0;
    return lastTestNumber().value_or(0);
}

int32_t DataBase::takePersIndex() {
    Session& s = m_session;
    // Another program sharing the file may have given numbers meanwhile.
    if (const auto taken = maxPersIndex(); taken && s.newPeID <= *taken)
        s.newPeID = *taken + 1;
    // A number that still names personal details or tests (left behind by
    // a subject that was never kept) is not given: a new subject never
    // inherits another's data.
    QStringList used{QStringLiteral("SELECT MAX(PERS_INDEX) FROM %1").arg(quoted(schema::Tests))};
    if (s.PersonalAvailable)
        used << QStringLiteral("SELECT MAX(PERS_INDEX) FROM %1").arg(quoted(schema::Personal));
    for (const QString& sql : used)
        if (const auto v = scalar(sql); v && s.newPeID <= *v)
            s.newPeID = int32_t(*v + 1);
    if (s.newPeID < 1)
        s.newPeID = 1;
    const int32_t p = s.newPeID++;
    // Marked changed so that the raised newPeID is kept with the session.
    s.SessionChanged = true;
    return p;
}

int32_t DataBase::freeTestNumber(int32_t wanted, bool* ok) {
    *ok = false;
    // Above every stored test and trial, so that numbers keep growing with
    // the order of storing, whoever stored last: read under the writers'
    // lock, in the transaction that stores under the number.
    const auto maxTests =
        scalar(QStringLiteral("SELECT MAX(TEST_NUM) FROM %1").arg(quoted(schema::Tests)));
    const auto maxTrials =
        scalar(QStringLiteral("SELECT MAX(TEST_NUM) FROM %1").arg(quoted(schema::Trials)));
    // On a failed read ok stays false and the caller stores nothing.
    if (!maxTests || !maxTrials)
        return 0;
    *ok = true;
    // With TESTS at 41, TRIALS at 43 and 40 wanted, the test gets 44; an empty data base gives at
    // least 1.
    return int32_t(std::max<int64_t>({*maxTests + 1, *maxTrials + 1, wanted, 1}));
}

// ---- Subjects -----------------------------------------------------------------

bool DataBase::OpenQuery1(const QStringList& lines, const QVariantMap& params, QString* error) {
    // Closed first, so a failure leaves Query1 without rows and inactive.
    Query1.close();
    if (!m_open) {
        if (error)
            *error = QStringLiteral("no data base");
        return false;
    }
    if (!ensureConnected()) {
        if (error)
            *error = m_lastError;
        return false;
    }
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    bool ok = q.prepare(lines.join(QLatin1Char('\n')));
    if (ok) {
        // The parameter names are given without the colon, which is added here.
        for (auto it = params.begin(); it != params.end(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), it.value());
        ok = q.exec();
    }
    if (!ok) {
        m_lastError = q.lastError().text();
        if (error)
            *error = m_lastError;
        return false;
    }
    const QSqlRecord rec = q.record();
    // Columns are found by name; a column the query does not return leaves that field at its
    // default.
    const int iLast = rec.indexOf(QStringLiteral("LAST_NAME"));
    const int iFirst = rec.indexOf(QStringLiteral("FIRST_NAME"));
    const int iPers = rec.indexOf(QStringLiteral("PERS_INDEX"));
    while (q.next()) {
        NameRow row;
        if (iLast >= 0)
            row.LastName = q.value(iLast).toString();
        if (iFirst >= 0)
            row.FirstName = q.value(iFirst).toString();
        if (iPers >= 0)
            row.PersIndex = q.value(iPers).toInt();
        Query1.Rows.append(row);
    }
    // All rows are read into Query1 and the first becomes current; the SQL query itself ends with
    // this function.
    Query1.Active = true;
    Query1.Current = 0;
    return true;
}

LookUpResult DataBase::LookUpSubject() {
    const Session& s = m_session;
    if (s.DBAlias.isEmpty() || !m_open)
        return LookUpResult::Unavailable;
    // The condition on PERS_INDEX is always true, so each later condition can start with "and".
    QStringList lines{QStringLiteral("Select * From \"NAMES\" Where (PERS_INDEX = PERS_INDEX)")};
    QVariantMap params;
    if (s.PersIndex != 0) {
        lines << QStringLiteral("and (PERS_INDEX = :PersIndex)");
        params.insert(QStringLiteral("PersIndex"), s.PersIndex);
    }
    if (!s.LastName.isEmpty()) {
        lines << QStringLiteral("and (LAST_NAME = :LastName)");
        // Compared as it would have been stored.
        params.insert(QStringLiteral("LastName"), FitName(s.LastName, schema::LastNameWidth));
    }
    // Neither a number nor a last name: there is nothing to look up.
    if (lines.size() == 1) {
        Query1.close();
        return LookUpResult::NoKey;
    }
    // A failed query finds nothing out: never "not found", which would
    // offer to insert the name a second time.
    if (!OpenQuery1(lines, params))
        return LookUpResult::Error;
    switch (Query1.Rows.size()) {
    case 0:
        // The result tells which key was missed: with a number given, "not found" is about the
        // number even when a last name was given too.
        return s.PersIndex != 0 ? LookUpResult::IdNotFound : LookUpResult::NameNotFound;
    case 1:
        return LookUpResult::One;
    default:
        return LookUpResult::Several;
    }
}

void DataBase::NamesTableAfterInsert(QSqlRecord& row) {
    Session& s = m_session;
    // Names are never NULL, so that their order is the same on every engine.
    row.setValue(QStringLiteral("FIRST_NAME"), QString::fromLatin1(""));
    row.setValue(QStringLiteral("LAST_NAME"), QString::fromLatin1(""));
    // Only a row with a last name gets a number; takePersIndex uses one up, so it runs inside the
    // inserting transaction.
    if (!s.LastName.isEmpty()) {
        row.setValue(QStringLiteral("LAST_NAME"), FitName(s.LastName, schema::LastNameWidth));
        row.setValue(QStringLiteral("PERS_INDEX"), takePersIndex());
    }
    // Written as given: no engine may fill the number in by itself.
    for (const char* name : {"LAST_NAME", "FIRST_NAME", "PERS_INDEX"})
        row.setGenerated(QString::fromLatin1(name), !row.isNull(QString::fromLatin1(name)));
    // Always cleared, whether the row is written or not; callers that need the name afterwards
    // copy it first.
    s.LastName.clear();
}

int32_t DataBase::InsertSubject(const QString& firstName) {
    if (m_session.DBAlias.isEmpty() || !m_open)
        return 0;
    const auto cannotWrite = [this] {
        MessageBox::show(failureText(CannotWriteNames), MessageBox::Kind::Error);
        return 0;
    };
    if (!ensureConnected())
        return cannotWrite();
    // An empty record means the driver found no such table.
    QSqlRecord row = connection().record(m_dialect->tableName(schema::Names));
    if (row.isEmpty())
        return cannotWrite();
    Session& s = m_session;
    bool ok = false;
    int32_t p = 0;
    {
        // The number is taken under the writers' lock, in the transaction
        // that inserts the row: two workstations never share one.
        WriteTransaction tx(*this);
        if (!tx.ok()) {
            s.LastName.clear();
            return cannotWrite();
        }
        NamesTableAfterInsert(row);
        const QString last = row.value(QStringLiteral("LAST_NAME")).toString();
        if (last.isEmpty())
            return 0; // a nameless row is not kept
        p = row.value(QStringLiteral("PERS_INDEX")).toInt();
        // The row goes through this explicit INSERT with the last name and number that
        // NamesTableAfterInsert set, and the first name fitted here.
        ok = execSql(QStringLiteral(
                         "INSERT INTO %1 (LAST_NAME, FIRST_NAME, PERS_INDEX) VALUES (?, ?, ?)")
                         .arg(quoted(schema::Names)),
                     {last, FitName(firstName, schema::FirstNameWidth), p}) &&
             tx.commit();
    }
    if (!ok)
        return cannotWrite();
    // Only after the commit, so views read a row that is really there.
    emit namesChanged();
    return p;
}

bool DataBase::NamesTableBeforeDelete(int32_t persIndex) {
    const QVariantList key{persIndex};
    // Trials are found through their tests, so they are deleted before the tests; the caller holds
    // the transaction that makes this all or nothing.
    bool ok =
        execSql(QStringLiteral("DELETE FROM %1 WHERE TEST_NUM IN (SELECT TEST_NUM FROM %2 WHERE "
                               "PERS_INDEX = ?)")
                    .arg(quoted(schema::Trials), quoted(schema::Tests)),
                key);
    ok = ok &&
         execSql(QStringLiteral("DELETE FROM %1 WHERE PERS_INDEX = ?").arg(quoted(schema::Tests)),
                 key);
    if (ok && m_session.PersonalAvailable)
        ok = execSql(
            QStringLiteral("DELETE FROM %1 WHERE PERS_INDEX = ?").arg(quoted(schema::Personal)),
            key);
    return ok;
}

Status DataBase::DeleteSubject(int32_t persIndex) {
    // Without an alias or an open data base nothing is deleted and success is returned.
    if (m_session.DBAlias.isEmpty() || !m_open)
        return {};
    bool ok = ensureConnected();
    if (ok) {
        WriteTransaction tx(*this);
        ok = tx.ok() && NamesTableBeforeDelete(persIndex) &&
             execSql(
                 QStringLiteral("DELETE FROM %1 WHERE PERS_INDEX = ?").arg(quoted(schema::Names)),
                 {persIndex}) &&
             tx.commit();
    }
    if (!ok) {
        const QString text = failureText(CannotDelete);
        MessageBox::show(text, MessageBox::Kind::Error);
        return Status::failure(text);
    }
    emit namesChanged();
    return {};
}

std::optional<NameRow> DataBase::FindSubject(int32_t persIndex) {
    if (!m_open)
        return std::nullopt;
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("SELECT LAST_NAME, FIRST_NAME, PERS_INDEX FROM %1 WHERE PERS_INDEX = ?")
            .arg(quoted(schema::Names)));
    q.bindValue(0, persIndex);
    // A failed query and a missing row both give nullopt.
    if (!exec(q) || !q.next())
        return std::nullopt;
    return NameRow{q.value(0).toString(), q.value(1).toString(), q.value(2).toInt()};
}

// ---- Personal details -----------------------------------------------------------

std::optional<PersonalDetails> DataBase::LoadPersonal(int32_t persIndex) {
    if (!m_open || !m_session.PersonalAvailable)
        return std::nullopt;
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("SELECT BIRTH_DATE, ADDRESS, PHONE_NUM, REF_PHYSIC, DIAGNOSIS, COMMENTS, "
                       "PREV_TESTS FROM %1 WHERE PERS_INDEX = ?")
            .arg(quoted(schema::Personal)));
    q.bindValue(0, persIndex);
    // A failed query and a subject without a personal row both give nullopt.
    if (!exec(q) || !q.next())
        return std::nullopt;
    PersonalDetails d;
    d.BirthDate = q.value(0).toDate();
    d.Address = q.value(1).toString();
    d.PhoneNum = q.value(2).toString();
    d.RefPhysic = q.value(3).toString();
    d.Diagnosis = q.value(4).toString();
    d.Comments = q.value(5).toString();
    d.PrevTests = q.value(6).toString();
    return d;
}

namespace {
QVariantList personalValues(const PersonalDetails& d) {
    // An invalid date binds as a NULL of date type. The values follow the UPDATE's column order,
    // and only the phone and the physician are cut to their widths.
    return {d.BirthDate.isValid() ? QVariant(d.BirthDate) : QVariant(QMetaType::fromType<QDate>()),
            columnText(d.Address),
            columnText(d.PhoneNum, schema::PhoneWidth),
            columnText(d.RefPhysic, schema::RefPhysicWidth),
            columnText(d.Diagnosis),
            columnText(d.Comments),
            columnText(d.PrevTests)};
}
} // namespace

Status DataBase::SavePersonal(int32_t persIndex, const PersonalDetails& details) {
    // Without a personal table nothing is written and success is returned.
    if (m_session.DBAlias.isEmpty() || !m_open || !m_session.PersonalAvailable)
        return {};
    bool ok = ensureConnected();
    if (ok) {
        WriteTransaction tx(*this);
        ok = tx.ok();
        if (ok) {
            QVariantList values = personalValues(details);
            values << persIndex;
            QSqlQuery q(connection());
            q.prepare(QStringLiteral("UPDATE %1 SET BIRTH_DATE = ?, ADDRESS = ?, PHONE_NUM = ?, "
                                     "REF_PHYSIC = ?, DIAGNOSIS = ?, COMMENTS = ?, PREV_TESTS = ? "
                                     "WHERE PERS_INDEX = ?")
                          .arg(quoted(schema::Personal)));
            for (int i = 0; i < values.size(); ++i)
                q.bindValue(i, values[i]);
            ok = exec(q);
            // The first edit of a subject without a row creates it.
            if (ok && q.numRowsAffected() == 0) {
                QVariantList row{persIndex};
                row << personalValues(details);
                // The insert takes the subject's number first, then the seven values, inside the
                // same transaction as the update.
                ok = execSql(schema::InsertStatement(schema::Personal), row);
            }
        }
        ok = ok && tx.commit();
    }
    if (!ok) {
        const QString text = failureText(CannotWritePersonal);
        MessageBox::show(text, MessageBox::Kind::Error);
        return Status::failure(text);
    }
    return {};
}

Status DataBase::AppendPersonal(int32_t persIndex, const PersonalDetails& details) {
    // Neither a transaction nor a message: the caller decides what to do about a failure.
    if (m_session.DBAlias.isEmpty() || !m_open || !m_session.PersonalAvailable)
        return {};
    QVariantList row{persIndex};
    row << personalValues(details);
    if (!execSql(schema::InsertStatement(schema::Personal), row))
        return Status::failure(QString::fromLatin1(CannotWritePersonal));
    return {};
}

// ---- Storing tests --------------------------------------------------------------

ImportHeader CurrentTestHeader(const Session& s, const QString& timeMark) {
    ImportHeader h;
    // Out-of-range indexes are clamped, so a bad index never reads outside the name arrays.
    h.Eye = firstLetter(EyeNames[std::clamp<int>(s.EyeIndex, 0, 2)]);
    h.Dilated = firstLetter(NoYes[s.Dilated ? 1 : 0]);
    h.OptCorrection = s.OptCorrection;
    // The moment of storing, not the start of the test.
    const QDateTime now = QDateTime::currentDateTime();
    h.Date = DaysFromDate(now.date());
    // Without a mark the time has seconds, as "14:05:33"; with a mark it is the hours and minutes
    // followed by the mark.
    h.Time = timeMark.isEmpty() ? now.time().toString(QStringLiteral("hh:mm:ss"))
                                : now.time().toString(QStringLiteral("hh:mm")) + timeMark;
    h.Duration = FormatTestDuration(s.TestDuration);
    h.SizeAdjust = s.TestSizeAdjust;
    h.Contrast = s.Contrast;
    h.StimDuration = s.StimDuration;
    h.StimulType = QString(QLatin1Char(StimTypeLetters[std::clamp(s.StimType, 0, 2)]));
    h.Foregr = s.myForegrInd;
    h.Backgr = s.myBackgrInd;
    h.Distance = s.ViewerDist;
    h.FieldSize = s.FieldSize;
    h.WheelSize = s.WheelSize;
    // Yes only when GridIndex is 1; every other grid counts as no parafoveal ring.
    h.Parafoveal = firstLetter(NoYes[s.GridIndex == 1 ? 1 : 0]);
    h.ConstSize = firstLetter(NoYes[s.ConstLetSize ? 1 : 0]);
    return h;
}

void DataBase::fillHeader(TestsRow& r, const ImportHeader& h) const {
    // The subject comes from the session, not from the header, so an imported test is filed under
    // the matched or inserted subject.
    r.PersIndex = m_session.PersIndex;
    r.Eye = firstLetter(h.Eye);
    r.Dilated = firstLetter(h.Dilated);
    r.OptCorrec = h.OptCorrection;
    r.Date = h.Date == NoDateValue ? QDate() : DateFromDays(h.Date);
    r.Time = columnText(h.Time, schema::TimeWidth);
    r.Duration = columnText(h.Duration, schema::DurationTextWidth);
    r.SizeAdjus = h.SizeAdjust;
    r.Contrast = h.Contrast;
    r.StimDuration = h.StimDuration;
    r.StimulType = firstLetter(h.StimulType);
    r.Foregr = h.Foregr;
    r.Backgr = h.Backgr;
    r.Distance = h.Distance;
    r.FieldSize = h.FieldSize;
    r.WheelSize = h.WheelSize;
    r.Parafoveal = firstLetter(h.Parafoveal);
    r.ConstSize = firstLetter(h.ConstSize);
}

// The steps run in one transaction: the subject is checked, a number is taken, the TESTS row and
// then all trials are inserted, then it commits. Any failure returns before the commit, the
// destructor rolls back and no part of the test stays.
Status DataBase::writeTest(TestsRow& r) {
    const TestRecord& rec = m_session.rec;
    const auto fail = [this](const char* text) {
        const QString shown = failureText(text);
        MessageBox::show(shown, MessageBox::Kind::Error);
        return Status::failure(shown);
    };
    if (!m_open)
        return fail(CannotWriteTests);
    if (!ensureConnected())
        return fail(CannotWriteTests);
    WriteTransaction tx(*this);
    if (!tx.ok())
        return fail(CannotWriteTests);
    // A test is never filed under nobody: its subject must be in NAMES,
    // read under the writers' lock so that no one deletes it meanwhile.
    {
        QSqlQuery q(connection());
        if (!q.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE PERS_INDEX = ?")
                           .arg(quoted(schema::Names))))
            return fail(CannotWriteTests);
        q.bindValue(0, r.PersIndex);
        if (!exec(q)) {
            m_lastError = q.lastError().text();
            return fail(CannotWriteTests);
        }
        if (!q.next()) {
            const QString shown =
                QStringLiteral("The test is not stored: patient ID %1 is not in the Data Base")
                    .arg(r.PersIndex);
            m_lastError = shown;
            MessageBox::show(shown, MessageBox::Kind::Error);
            return Status::failure(shown);
        }
    }
    bool ok = false;
    // r.TestNum, the session's newTest, is only a lower bound; the number given may be higher.
    const int32_t number = freeTestNumber(r.TestNum, &ok);
    if (!ok)
        return fail(CannotWriteTests);
    {
        QSqlQuery q(connection());
        // A missing date binds as a NULL of date type rather than an invalid date.
        const QVariant date =
            r.Date.isValid() ? QVariant(r.Date) : QVariant(QMetaType::fromType<QDate>());
        // The order must be the column order of schema::InsertStatement(schema::Tests).
        const QVariantList values{number,
                                  r.PersIndex,
                                  r.Eye,
                                  r.Dilated,
                                  FloatAsDecimal(r.OptCorrec),
                                  date,
                                  columnText(r.Time, schema::TimeWidth),
                                  columnText(r.Duration, schema::DurationTextWidth),
                                  FloatAsDecimal(r.SizeAdjus),
                                  FloatAsDecimal(r.Contrast),
                                  FloatAsDecimal(r.StimDuration),
                                  r.StimulType,
                                  r.Foregr,
                                  r.Backgr,
                                  FloatAsDecimal(r.Distance),
                                  FloatAsDecimal(r.FieldSize),
                                  FloatAsDecimal(r.WheelSize),
                                  r.Parafoveal,
                                  r.ConstSize};
        ok = q.prepare(schema::InsertStatement(schema::Tests));
        for (int i = 0; ok && i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (!ok || !exec(q)) {
            m_lastError = q.lastError().text();
            return fail(CannotWriteTests);
        }
    }
    {
        // Phase by phase, each phase's trials in the order of the record,
        // all in one statement: one round trip to a server.
        QVariantList values;
        for (int p = 0; p < NumPhases; ++p) {
            // Record slots 1 to the phase's count, at most MaxTrials.
            const int count = std::min<int>(rec.PhaseTrialCount[p], MaxTrials);
            for (int k = 1; k <= count; ++k)
                values << number << p << FloatAsDecimal(rec.TrialPos[p][k].Eccentric)
                       << FloatAsDecimal(rec.TrialPos[p][k].Direction) << rec.TrialLetSize[p][k]
                       << int(rec.TrialScore[p][k])
                       << columnText(rec.TrialShown[p][k], schema::TrialTextWidth)
                       << columnText(rec.TrialAnswer[p][k], schema::TrialTextWidth);
        }
        // Eight values are appended for each trial above, one per placeholder of a trials row.
        const int columns = 8;
        // With 10, 0 and 5 trials in three phases there are 15 rows and 120 bound values; with no
        // trials only the TESTS row is written.
        const int rows = int(values.size()) / columns;
        if (rows > 0) {
            QStringList marks;
            for (int i = 0; i < rows; ++i)
                marks << QLatin1Char('(') + schema::Placeholders(schema::Trials) + QLatin1Char(')');
            QSqlQuery q(connection());
            if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                               .arg(quoted(schema::Trials), schema::ColumnList(schema::Trials),
                                    marks.join(QStringLiteral(", "))))) {
                m_lastError = q.lastError().text();
                return fail(CannotWriteTrials);
            }
            for (int i = 0; i < values.size(); ++i)
                q.bindValue(i, values[i]);
            if (!exec(q))
                return fail(CannotWriteTrials);
        }
    }
    if (!tx.commit())
        return fail(CannotWriteTrials);
    // Set only after the commit, so callers see the number the test really has.
    r.TestNum = number;
    return {};
}

Status DataBase::StoreTest() {
    Session& s = m_session;
    // A record without trials stores nothing and leaves newTest as it is.
    if (!AnyTrials(s))
        return {};
    if (!s.DBAlias.isEmpty()) {
        TestsRow row;
        row.TestNum = s.newTest;
        fillHeader(row, CurrentTestHeader(s));
        if (Status st = writeTest(row); !st)
            return st; // the record and newTest stay for another try
        s.newTest = row.TestNum + 1;
    } else {
        ++s.newTest; // no data base: the number is used all the same
    }
    // The constant letter size is reset only after a live test; StoreImportedTest leaves it as it
    // is.
    s.ConstLetSize = false;
    s.SessionChanged = true;
    ResetTestRecord(s);
    return {};
}

Status DataBase::StoreImportedTest() {
    Session& s = m_session;
    if (!AnyTrials(s))
        return {};
    if (!s.DBAlias.isEmpty()) {
        if (s.PersIndex == 0) {
            // With no subject yet, the current row of Query1 is used; without a current row
            // PersIndex stays 0 and writeTest's check of NAMES decides.
            if (const NameRow* chosen = Query1.current())
                s.PersIndex = chosen->PersIndex;
        }
        TestsRow row;
        row.TestNum = s.newTest;
        fillHeader(row, s.ImportHeader);
        if (Status st = writeTest(row); !st)
            return st;
        s.newTest = row.TestNum + 1;
    } else {
        ++s.newTest;
    }
    s.SessionChanged = true;
    ResetTestRecord(s);
    return {};
}

bool DataBase::DeleteTrialsOfTest(int32_t testNum) {
    if (!m_open)
        return false;
    // No transaction of its own: DeleteTest runs it inside one.
    return execSql(QStringLiteral("DELETE FROM %1 WHERE TEST_NUM = ?").arg(quoted(schema::Trials)),
                   {testNum});
}

Status DataBase::DeleteTest(int32_t testNum) {
    if (m_session.DBAlias.isEmpty() || !m_open)
        return {};
    bool ok = ensureConnected();
    if (ok) {
        WriteTransaction tx(*this);
        // Trials first, then the test, all or nothing in one transaction.
        ok = tx.ok() && DeleteTrialsOfTest(testNum) &&
             execSql(QStringLiteral("DELETE FROM %1 WHERE TEST_NUM = ?").arg(quoted(schema::Tests)),
                     {testNum}) &&
             tx.commit();
    }
    if (!ok) {
        const QString text = failureText(CannotDelete);
        MessageBox::show(text, MessageBox::Kind::Error);
        return Status::failure(text);
    }
    return {};
}

// ---- Consistency ----------------------------------------------------------------

ConsistencyReport DataBase::CheckConsistency() {
    ConsistencyReport report;
    if (!m_open) {
        report.Error = QStringLiteral("no data base");
        return report;
    }
    if (!ensureConnected()) {
        report.Error = m_lastError;
        return report;
    }
    const QString names = quoted(schema::Names);
    const QString tests = quoted(schema::Tests);
    const QString trials = quoted(schema::Trials);
    const QString key = QString::fromLatin1(schema::TrialKey);
    // Tests whose subject is missing, by test number.
    {
        QSqlQuery q(connection());
        q.setForwardOnly(true);
        // Tests whose PERS_INDEX has no row in NAMES, in test order.
        if (!q.exec(QStringLiteral("SELECT T.TEST_NUM, T.PERS_INDEX FROM %1 T WHERE NOT EXISTS "
                                   "(SELECT 1 FROM %2 N WHERE N.PERS_INDEX = T.PERS_INDEX) "
                                   "ORDER BY T.TEST_NUM")
                        .arg(tests, names))) {
            report.Error = m_lastError = q.lastError().text();
            return report;
        }
        while (q.next())
            report.TestsLines << QString::asprintf("In test #%d nonexisting ID#%d",
                                                   q.value(0).toInt(), q.value(1).toInt());
    }
    // Trials whose test is missing. First the distinct numbers, read from the
    // index: a consistent data base stops here.
    QList<QVariant> orphanNumbers;
    {
        QSqlQuery q(connection());
        q.setForwardOnly(true);
        // A NULL TEST_NUM is a distinct value and never equals a test's number, so trials without
        // a number are reported too.
        if (!q.exec(QStringLiteral(
                        "SELECT D.TEST_NUM FROM (SELECT DISTINCT TEST_NUM FROM %1) D WHERE NOT "
                        "EXISTS (SELECT 1 FROM %2 T WHERE T.TEST_NUM = D.TEST_NUM)")
                        .arg(trials, tests))) {
            report.Error = m_lastError = q.lastError().text();
            return report;
        }
        while (q.next())
            orphanNumbers << q.value(0);
    }
    if (orphanNumbers.isEmpty())
        return report;
    // Their trials, through the index, in the order of appending.
    struct Orphan {
        int64_t key;
        int testNum;
    };
    std::vector<Orphan> orphans;
    {
        QSqlQuery byNumber(connection());
        byNumber.setForwardOnly(true);
        byNumber.prepare(
            QStringLiteral("SELECT %2, TEST_NUM FROM %1 WHERE TEST_NUM = ?").arg(trials, key));
        QSqlQuery withoutNumber(connection());
        withoutNumber.setForwardOnly(true);
        withoutNumber.prepare(
            QStringLiteral("SELECT %2, 0 FROM %1 WHERE TEST_NUM IS NULL").arg(trials, key));
        for (const QVariant& n : orphanNumbers) {
            // Each missing number is read on its own; NULL needs IS NULL, which the second query
            // gives with test number 0.
            QSqlQuery& q = n.isNull() ? withoutNumber : byNumber;
            if (!n.isNull())
                q.bindValue(0, n);
            if (!q.exec()) {
                report.Error = m_lastError = q.lastError().text();
                return report;
            }
            while (q.next())
                orphans.push_back({q.value(0).toLongLong(), q.value(1).toInt()});
        }
    }
    // Sorted by key, which grows in the order the trials were appended.
    std::sort(orphans.begin(), orphans.end(),
              [](const Orphan& a, const Orphan& b) { return a.key < b.key; });
    // A trial's position counts the rows appended before it. Keys grow with
    // appending but have gaps where rows were deleted, so the rows between
    // two orphans are counted; the trials of one test follow each other and
    // need no count at all.
    QSqlQuery between(connection());
    between.setForwardOnly(true);
    between.prepare(
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 > ? AND %2 <= ?").arg(trials, key));
    int64_t position = 0;
    // The lowest int64 marks that no orphan came yet, so the first count takes every row with a
    // key up to the first orphan's.
    int64_t previous = std::numeric_limits<int64_t>::min();
    for (const Orphan& o : orphans) {
        // Keys 7 and 8 have no key between them, so 8 comes right after 7 and needs no count.
        if (previous != std::numeric_limits<int64_t>::min() && o.key == previous + 1) {
            ++position;
        } else {
            // With stored keys 1, 2, 3, 5, 7, 8 and orphans 3, 7, 8: the first count gives 3, the
            // second counts keys 5 and 7 for position 5, and 8 gets 6 by the step above.
            between.bindValue(0, qlonglong(previous));
            between.bindValue(1, qlonglong(o.key));
            if (!between.exec() || !between.next()) {
                report.Error = m_lastError = between.lastError().text();
                return report;
            }
            position += between.value(0).toLongLong();
            between.finish();
        }
        previous = o.key;
        report.TrialsLines << QString::asprintf("In trial #%lld nonexisting test#%d",
                                                qlonglong(position), o.testNum);
    }
    return report;
}

} // namespace zeltran
