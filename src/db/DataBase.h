#pragma once
// The program's data base: subjects (NAMES, personal) and stored tests
// (TESTS, TRIALS), reached through the alias in Session::DBAlias.
//
// One DataBase object is shared by everything in a session (the windows reach
// it through Forms::Db; the batch commands create their own). It owns one
// named Qt SQL connection (connectionName()) and the names table model.
//
// Rules every caller can rely on:
//  - Every operation first checks Session::DBAlias: empty means "no data
//    base", and the operation does nothing (StoreTest still uses a number).
//  - Every statement binds its values; no text from the examiner or a file
//    is ever pasted into SQL.
//  - A test is stored in one transaction; a subject or a test is deleted
//    with its dependants in one transaction.
//  - Texts are cut to their column width before they are written.
//  - Messages to the examiner go through MessageBox, with the program's texts.
//
// Typical use:
//   DataBase db(session);
//   db.OpenDataBase();                 // at the front panel's Show
//   db.StoreTest();                    // "Save data"
//   ConsistencyReport r = db.CheckConsistency();
//   db.CloseDataBase();                // before the alias changes, at exit

#include "Aliases.h"
#include "Status.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>

class QSqlQuery;
class QSqlRecord;

namespace zeltran {

class Session;
class SqlDialect;
struct ImportHeader;
class NamesTableModel;

// The columns of one personal row after PERS_INDEX.
struct PersonalDetails {
    QDate BirthDate; // invalid = none
    QString Address;
    QString PhoneNum;
    QString RefPhysic;
    QString Diagnosis;
    QString Comments;
    QString PrevTests;
    friend bool operator==(const PersonalDetails&, const PersonalDetails&) = default;
};

// One row of NAMES.
struct NameRow {
    QString LastName;
    QString FirstName;
    int32_t PersIndex = 0;
    friend bool operator==(const NameRow&, const NameRow&) = default;
};

// The look-up query over NAMES: its rows are read whole when it is opened
// (a look-up matches a handful of names), with a current row that the names
// list moves when it shows the query.
struct NamesQuery {
    bool Active = false;
    QList<NameRow> Rows;
    int Current = 0;

    bool holdsRows() const { return Active && !Rows.isEmpty(); }
    const NameRow* current() const {
        return holdsRows() && Current >= 0 && Current < Rows.size() ? &Rows[Current] : nullptr;
    }
    void close() { *this = NamesQuery{}; }
};

// What LookUpSubject found; the caller acts on it.
enum class LookUpResult {
    Unavailable,  // no data base: refresh the front panel only
    NoKey,        // neither a last name nor a patient ID: show the names list
    IdNotFound,   // a patient ID that no row holds ("Patient ID probably wrong")
    NameNotFound, // a last name that no row holds
    One,          // exactly one row: Query1 stands on it
    Several,      // two or more: show the names list for a choice
    Error,        // the query failed (lastError() says why): nothing is known
};

// The message of a look-up that could not read NAMES.
QString UnableToReadText(const QString& reason);

// The lines of the consistency report, in the order found.
struct ConsistencyReport {
    QStringList TestsLines;  // "In test #%d nonexisting ID#%d", by test number
    QStringList TrialsLines; // "In trial #%d nonexisting test#%d", by position in TRIALS
    QString Error;           // set when the check itself could not run
    bool consistent() const {
        return Error.isEmpty() && TestsLines.isEmpty() && TrialsLines.isEmpty();
    }
};

// The header of the test just run as the store writes it: the session's
// settings and the moment of storing (hh:mm:ss; with a timeMark, hh:mm and
// the mark, which then goes wherever the test goes).
ImportHeader CurrentTestHeader(const Session& s, const QString& timeMark = {});

// Cuts a name to its column and puts its first letter in upper case, as the
// entry mask of the name columns does.
QString FitName(const QString& name, int width);

class DataBase : public QObject {
    Q_OBJECT
public:
    explicit DataBase(Session& session, QObject* parent = nullptr);
    ~DataBase() override;
    DataBase(const DataBase&) = delete;
    DataBase& operator=(const DataBase&) = delete;

    // ---- Opening and closing --------------------------------------------

    // Opens the data base of Session::DBAlias (closing any open one first).
    // A listed SQLite file that does not exist (or is empty) is created with
    // the tables only in a working folder set up right now
    // (Session::WorkFolderNew, which the first open clears) or when the
    // examiner agrees to the question (CreateMissing::Ask); otherwise the
    // open fails, its reason naming the file and how to create it.
    // Sets newPeID and newTest from the tables (LastTestNumber may report a
    // mismatch) and PersonalAvailable. On failure: DBAlias emptied,
    // PersonalAvailable false, "Unable to open the Data Base:..." shown, and
    // false returned. Emits opened() on success.
    bool OpenDataBase();
    // Creates the tables and indexes of a new data base under
    // Session::DBAlias: a new SQLite file (or one left empty), or a server
    // data base that its administrator made and that holds no tables yet.
    // Refused when the tables exist already. Leaves the data base closed;
    // OpenDataBase opens it. Shows nothing: the failure names the alias and
    // the reason.
    Status CreateDataBase();
    // Whether a missing SQLite file is offered for creation (the program)
    // or refused outright (the batch commands, which ask nothing).
    enum class CreateMissing { Ask, Never };
    void setCreateMissing(CreateMissing policy) { m_createMissing = policy; }

    // Posts pending edits of the names list and closes the connection.
    // Nothing happens when DBAlias is empty. Emits aboutToClose() first.
    Status CloseDataBase();
    bool isOpen() const;

    // The greatest PERS_INDEX in NAMES (0 for an empty table or no data base).
    int32_t MaxPersIndex();
    // The greater of the last TEST_NUM in TESTS and the TEST_NUM of the last
    // appended TRIALS row; shows "Inconsistency in Tests and Trials tables..."
    // when they differ.
    int32_t LastTestNumber();

    // ---- Subjects -------------------------------------------------------

    // The NAMES rows in LAST_FIRST order, for the names list (nullptr while
    // no data base is open). Recreated at every opening: follow opened().
    NamesTableModel* NamesTable() const;

    // The look-up query ("Query1").
    NamesQuery Query1;
    // Opens Query1 with SQL text made of lines and named parameters
    // (":LastName" -> value); false with the driver's error when it fails.
    bool OpenQuery1(const QStringList& lines, const QVariantMap& params, QString* error = nullptr);

    // The data part of the subject look-up from LastName and PersIndex: builds
    // Query1's text from lines, binds the values and says what it found. It
    // shows no message and changes no session value.
    LookUpResult LookUpSubject();

    // The after-insert rule for a new NAMES row: with a LastName, the row
    // gets it (fitted) and the next free number (newPeID, then incremented,
    // SessionChanged set); LastName is emptied in every case.
    void NamesTableAfterInsert(QSqlRecord& row);
    // Inserts a NAMES row filled by the after-insert rule plus firstName and
    // posts it. Returns its PERS_INDEX, 0 when LastName was empty (no row is
    // kept) or the write failed (message shown).
    int32_t InsertSubject(const QString& firstName = {});
    // The next free subject number (newPeID, or above the largest in NAMES
    // when another program gave numbers meanwhile); newPeID is advanced and
    // SessionChanged set.
    int32_t takePersIndex();
    // Deletes the subject's tests, their trials and its personal row; the
    // caller holds the transaction (DeleteSubject does).
    bool NamesTableBeforeDelete(int32_t persIndex);
    // Deletes one subject with its dependants in one transaction.
    Status DeleteSubject(int32_t persIndex);
    std::optional<NameRow> FindSubject(int32_t persIndex);

    // ---- Personal details (only when PersonalAvailable) -----------------

    // nullopt when the subject has no personal row (or no table).
    std::optional<PersonalDetails> LoadPersonal(int32_t persIndex);
    // Writes the subject's personal row, creating it when it has none.
    Status SavePersonal(int32_t persIndex, const PersonalDetails& details);
    // Appends a personal row (the import of a new name); fails when the
    // subject already has one.
    Status AppendPersonal(int32_t persIndex, const PersonalDetails& details);

    // ---- Storing tests --------------------------------------------------

    // Stores the test record of the test just run under newTest (or the next
    // free number when another program holds it), with the session's header
    // and the current date and time, in one transaction. Then newTest is
    // advanced, ConstLetSize cleared, SessionChanged set and the record
    // emptied. When a write fails the message is shown ("Cannot write to
    // TestsTable" / "Cannot write to TrialsTable"), nothing of the test is
    // kept in the tables, and the record and newTest stay as they were so
    // that the examiner can save again. An empty record stores nothing.
    // Without a data base nothing is written but the number is used.
    Status StoreTest();
    // Stores the test record under Session::ImportHeader, as StoreTest does
    // (same transaction and failure rules). When PersIndex is 0 it is taken
    // from the current row of Query1. On success newTest is advanced,
    // SessionChanged set and the record emptied; the caller then refreshes
    // the front panel as after choosing a subject.
    Status StoreImportedTest();

    // Deletes every TRIALS row of a test; the caller holds the transaction
    // (DeleteTest does).
    bool DeleteTrialsOfTest(int32_t testNum);
    // Deletes a test and its trials in one transaction.
    Status DeleteTest(int32_t testNum);

    // ---- Consistency ----------------------------------------------------

    // Tests whose subject is missing and trials whose test is missing, as
    // the report's lines. Reads only.
    ConsistencyReport CheckConsistency();

    // ---- For the other modules -------------------------------------------

    QSqlDatabase connection() const;
    // True when path names the open SQLite file or one of SQLite's own files
    // beside it (-wal, -shm, -journal). Nothing but SQLite may open those:
    // closing any descriptor of a file drops every lock this process holds
    // on it, so a file chosen for an import or an export is checked first.
    bool isDataBaseFile(const QString& path) const;
    // On a server, checks the connection and opens it again when it was
    // lost (a restarted server, a dropped network): every command starts
    // with it, so the program is usable again once the server is back.
    // false with lastError() when the server cannot be reached.
    bool ensureConnected();
    QString connectionName() const { return m_connectionName; }
    const SqlDialect* dialect() const { return m_dialect.get(); }
    // The last driver error of a failed operation, for logs and batch output.
    QString lastError() const { return m_lastError; }

    // A transaction that writes: begun by the constructor, rolled back by
    // the destructor unless committed.
    class WriteTransaction {
    public:
        explicit WriteTransaction(DataBase& db);
        ~WriteTransaction();
        bool ok() const { return m_active; }
        bool commit();

    private:
        DataBase& m_db;
        bool m_active = false;
    };

signals:
    void opened();
    void aboutToClose();
    // NAMES changed outside the names model (insertion or deletion).
    void namesChanged();

private:
    struct TestsRow;
    bool openTables(QString* error);
    std::optional<AliasEntry> resolve(QString* error);
    bool prepareConnection(const AliasEntry& entry, bool* exists, QString* error);
    bool openConnection(QString* error, const QString& path, bool made);
    bool createTables(QString* error, bool* alreadyThere);
    // A failure message, with the alias and the server's reason on a server.
    QString failureText(const char* text) const;
    void closeConnection();
    std::optional<int32_t> maxPersIndex();
    std::optional<int32_t> lastTestNumber();
    bool probeTable(const QString& quotedName);
    std::optional<int64_t> scalar(const QString& sql, const QVariantList& binds = {});
    bool exec(QSqlQuery& q);
    bool execSql(const QString& sql, const QVariantList& binds = {});
    int32_t freeTestNumber(int32_t wanted, bool* ok);
    Status writeTest(TestsRow& row);
    // The row's header from h, under the session's subject.
    void fillHeader(TestsRow& row, const ImportHeader& h) const;

    Session& m_session;
    QString m_connectionName;
    std::unique_ptr<SqlDialect> m_dialect;
    std::unique_ptr<NamesTableModel> m_namesTable;
    QString m_lastError;
    bool m_open = false;
    CreateMissing m_createMissing = CreateMissing::Ask;
    QString m_filePath; // the open SQLite file, empty on a server
};

} // namespace zeltran
