// The server engine: reading a postgresql:// location, a data base without
// tables, and the faults a clinic's network brings (a server that cannot be
// reached, a refused login, a connection dropped in the middle of a store, a
// statement timeout).

#include "DbFixture.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <thread>

using namespace zeltran;
using namespace zeltran::test;

TEST(ServerLocation, IsReadIntoTheDriversSettings) {
    const struct {
        const char* location;
        const char* host;
        int port; // -1: libpq's default
        const char* user;
        const char* dbname;
        const char* options; // contained in the connect options
    } cases[] = {
        {"postgresql://alice@db.clinic:5433/zeltran?sslmode=require", "db.clinic", 5433, "alice",
         "zeltran", "sslmode='require'"},
        {"postgresql://%2Fvar%2Frun%2Fpostgresql/vision", "/var/run/postgresql", -1, "", "vision",
         "connect_timeout=10"},
        {"postgresql:///clinic?host=/tmp/pg&port=5444&user=bob", "/tmp/pg", 5444, "bob", "clinic",
         "application_name=zeltran"},
        {"postgresql://[::1]:6000/z", "::1", 6000, "", "z", "connect_timeout=10"},
        {"POSTGRES://u@h/z?connect_timeout=3&options=-c%20statement_timeout%3D5000", "h", -1, "u",
         "z", "options='-c statement_timeout=5000'"},
        {"postgresql://h/O%27Neil?application_name=x", "h", -1, "", "O'Neil",
         "application_name='x'"},
    };
    for (const auto& c : cases) {
        const QString location = QString::fromLatin1(c.location);
        ASSERT_TRUE(SqlDialect::isServerLocation(location)) << c.location;
        auto dialect = SqlDialect::forLocation(location);
        EXPECT_TRUE(dialect->isServer());
        QSqlDatabase db = QSqlDatabase::addDatabase(dialect->driverName(), "location-test");
        bool exists = false;
        QString error;
        ASSERT_TRUE(dialect->prepareLocation(db, location, &exists, &error))
            << c.location << ": " << qPrintable(error);
        EXPECT_EQ(db.hostName(), QString::fromLatin1(c.host)) << c.location;
        EXPECT_EQ(db.port(), c.port) << c.location;
        EXPECT_EQ(db.userName(), QString::fromLatin1(c.user)) << c.location;
        EXPECT_EQ(db.databaseName(), QString::fromLatin1(c.dbname)) << c.location;
        EXPECT_TRUE(db.connectOptions().contains(QString::fromLatin1(c.options)))
            << c.location << ": " << qPrintable(db.connectOptions());
        EXPECT_TRUE(db.password().isEmpty());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("location-test");
    }
    // A connect timeout of its own replaces the default one.
    EXPECT_FALSE(SqlDialect::isServerLocation(QStringLiteral("Vision.sqlite")));
    EXPECT_FALSE(SqlDialect::isServerLocation(QStringLiteral("data/postgresql/Vision.sqlite")));
}

TEST(ServerLocation, PasswordsAndMalformedLocationsAreRefused) {
    const struct {
        const char* location;
        const char* says;
    } cases[] = {
        {"postgresql://alice:secret@db/zeltran", "~/.pgpass"},
        {"postgresql://db/zeltran?password=secret", "PGPASSFILE"},
        {"postgresql://db/", "names no data base"},
        {"postgresql://db:99999/z", "port"},
        {"postgresql://db/z?ssl mode=require", "not a connection option"},
        {"postgresql://db/z?options=a;b", "';'"},
    };
    for (const auto& c : cases) {
        auto dialect = SqlDialect::forLocation(QString::fromLatin1(c.location));
        QSqlDatabase db = QSqlDatabase::addDatabase(dialect->driverName(), "location-test");
        bool exists = false;
        QString error;
        EXPECT_FALSE(dialect->prepareLocation(db, QString::fromLatin1(c.location), &exists, &error))
            << c.location;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.says))) << qPrintable(error);
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("location-test");
    }
    // Through the program: the alias is refused with the reason, and the
    // password is never tried.
    QTemporaryDir dir;
    writeFile(dir.path(), "Aliases.ini", "Clinic=postgresql://alice:secret@db/zeltran\n");
    MessageBox::clearHistory();
    Session s;
    s.WorkDir = dir.path();
    s.DBAlias = QStringLiteral("Clinic");
    DataBase db(s);
    EXPECT_FALSE(db.OpenDataBase());
    ASSERT_EQ(MessageBox::texts().size(), 1);
    EXPECT_TRUE(MessageBox::texts()[0].startsWith(QStringLiteral("Unable to open the Data Base")));
    EXPECT_TRUE(MessageBox::texts()[0].contains(QStringLiteral("Clinic: ")));
    EXPECT_TRUE(MessageBox::texts()[0].contains(QStringLiteral("~/.pgpass")));
    EXPECT_FALSE(MessageBox::texts()[0].contains(QStringLiteral("secret")));
    EXPECT_TRUE(s.DBAlias.isEmpty());
}

// The server's own faults, on the test server.
class ServerFaults : public DbFixture {
protected:
    void SetUp() override {
        if (!onServer())
            GTEST_SKIP() << "server only";
        DbFixture::SetUp();
    }
    // Opens alias NAME=location in the fixture's folder; the message shown
    // when it fails.
    QString openFails(const QString& location) {
        writeFile(dir(), "Aliases.ini", QStringLiteral("Far=%1\n").arg(location).toUtf8());
        MessageBox::clearHistory();
        Session session;
        initSession(session);
        session.DBAlias = QStringLiteral("Far");
        DataBase db(session);
        EXPECT_FALSE(db.OpenDataBase()) << qPrintable(location);
        EXPECT_TRUE(session.DBAlias.isEmpty());
        return MessageBox::texts().value(0);
    }
};

TEST_F(ServerFaults, AnUnreachableServerOrARefusedLoginNamesTheAliasAndTheReason) {
    QString text = openFails(QStringLiteral("postgresql://zeltran@%2Fno%2Fsuch%2Fsocket/postgres"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Unable to open the Data Base")))
        << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("Far: "))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("/no/such/socket"))) << qPrintable(text);

    QString location = testServer();
    location.replace(QStringLiteral("zeltran@"), QStringLiteral("nobody_here@"));
    text = openFails(location);
    EXPECT_TRUE(text.contains(QStringLiteral("Far: "))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("nobody_here"))) << qPrintable(text);
}

TEST_F(ServerFaults, TablesAreCreatedOnRequestOnly) {
    ServerSchema empty;
    ASSERT_TRUE(empty.ok());
    QString text = openFails(empty.location());
    EXPECT_TRUE(text.contains(QStringLiteral("create-db"))) << qPrintable(text);
    Session session;
    initSession(session);
    session.DBAlias = QStringLiteral("Far");
    {
        DataBase db(session);
        ASSERT_TRUE(db.CreateDataBase().ok()) << qPrintable(db.lastError());
        const Status again = db.CreateDataBase();
        EXPECT_FALSE(again.ok());
        EXPECT_TRUE(again.message().contains(QStringLiteral("already holds")))
            << qPrintable(again.message());
    }
    DataBase db(session);
    EXPECT_TRUE(db.OpenDataBase());
    EXPECT_EQ(session.newTest, 1);
}

namespace {
// Holds the writers' lock of one data base on the test server (the one in
// schema) from the admin connection, as another workstation in the middle
// of a store does.
struct WritersLock {
    explicit WritersLock(const QString& schema) {
        held = serverAdmin(QStringLiteral("SET search_path TO %1").arg(schema));
        for (const QString& sql : SqlDialect::forLocation(testServer())->beginWrite())
            held = serverAdmin(sql) && held;
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("zeltran-test-admin"), false));
        if (q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next())
            pid = q.value(0).toString();
        held = held && !pid.isEmpty();
    }
    ~WritersLock() {
        serverAdmin(QStringLiteral("ROLLBACK"));
        serverAdmin(QStringLiteral("RESET search_path"));
    }
    bool held = true;
    QString pid; // the admin connection's backend
};

// Runs statement on a connection of its own, from another thread, on the
// backend that waits for the lock held by backend holder (the program's
// store, never another test's connection).
void whenAStoreWaits(const QString& statement, const QString& holder, std::atomic<bool>* done) {
    const QString name = QStringLiteral("zeltran-test-killer");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        bool exists = false;
        QString why;
        SqlDialect::forLocation(testServer())->prepareLocation(db, testServer(), &exists, &why);
        if (db.open()) {
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 20000) {
                QSqlQuery q(db);
                q.exec(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE %1 = "
                                      "ANY(pg_blocking_pids(pid))")
                           .arg(holder));
                if (q.next()) {
                    const QString pid = q.value(0).toString();
                    QSqlQuery(db).exec(QString(statement).replace(QStringLiteral("PID"), pid));
                    break;
                }
                QThread::msleep(20);
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    *done = true;
}
} // namespace

TEST_F(ServerFaults, AConnectionDroppedInTheMiddleOfAStoreKeepsTheTestAndReconnects) {
    auto db = std::make_unique<DataBase>(s);
    ASSERT_TRUE(db->OpenDataBase());
    s.LastName = QStringLiteral("Adams");
    s.PersIndex = db->InsertSubject();
    addTrials(s, 1, 20);
    addTrials(s, 3, 7);
    std::atomic<bool> done{false};
    {
        WritersLock lock(schemaName());
        ASSERT_TRUE(lock.held);
        std::thread killer(whenAStoreWaits, QStringLiteral("SELECT pg_terminate_backend(PID)"),
                           lock.pid, &done);
        MessageBox::clearHistory();
        const Status st = db->StoreTest();
        killer.join();
        EXPECT_FALSE(st.ok());
        ASSERT_EQ(MessageBox::texts().size(), 1);
        const QString text = MessageBox::texts()[0];
        EXPECT_TRUE(text.startsWith(QStringLiteral("Cannot write to TestsTable\n\rVision: ")))
            << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral("terminat"))) << qPrintable(text);
    }
    // Kept as not saved, under the same number.
    EXPECT_TRUE(AnyTrials(s));
    EXPECT_EQ(s.newTest, 1);
    // The next command opens a new connection; nothing was half-written.
    MessageBox::clearHistory();
    ASSERT_TRUE(db->StoreTest().ok()) << qPrintable(MessageBox::texts().join('\n'));
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"TESTS\"")), 1);
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"TRIALS\" WHERE TEST_NUM = 1")), 27);
    EXPECT_TRUE(db->CheckConsistency().consistent());
}

TEST_F(ServerFaults, AStatementTimeoutKeepsTheTestAsNotSaved) {
    // The fixture's location with a timeout of 300 ms added to its options.
    const QString aliases = QString::fromUtf8(readFile(QDir(dir()).filePath("Aliases.ini")));
    writeFile(dir(), "Aliases.ini",
              aliases.trimmed().append(QStringLiteral("%20-cstatement_timeout%3D300\n")).toUtf8());
    auto db = std::make_unique<DataBase>(s);
    ASSERT_TRUE(db->OpenDataBase());
    chooseAnySubject(*db, s);
    addTrials(s, 2, 5);
    {
        // A store in another data base on the same server does not hold
        // this one's store up.
        ServerSchema other;
        ASSERT_TRUE(other.ok());
        WritersLock lock(other.name());
        ASSERT_TRUE(lock.held);
        MessageBox::clearHistory();
        ASSERT_TRUE(db->StoreTest().ok()) << qPrintable(MessageBox::texts().join('\n'));
    }
    addTrials(s, 2, 5);
    {
        WritersLock lock(schemaName());
        ASSERT_TRUE(lock.held);
        MessageBox::clearHistory();
        EXPECT_FALSE(db->StoreTest().ok());
        ASSERT_EQ(MessageBox::texts().size(), 1);
        EXPECT_TRUE(MessageBox::texts()[0].contains(QStringLiteral("statement timeout")))
            << qPrintable(MessageBox::texts()[0]);
        EXPECT_TRUE(AnyTrials(s));
    }
    ASSERT_TRUE(db->StoreTest().ok());
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM \"TRIALS\"")), 10);
}

TEST_F(ServerFaults, AStoreWaitsForAnotherWorkstationsStoreOnlySoLong) {
    {
        // By default as long as a store on a file waits for the file.
        DataBase db(s);
        ASSERT_TRUE(db.OpenDataBase());
        EXPECT_EQ(rows(db, QStringLiteral("SELECT current_setting('lock_timeout')")).value(0).value(0).toString(),
                  QStringLiteral("10s"));
    }
    // A wait given in the location stands; past it the store fails and the
    // test is kept as not saved.
    const QString aliases = QString::fromUtf8(readFile(QDir(dir()).filePath("Aliases.ini")));
    writeFile(dir(), "Aliases.ini",
              aliases.trimmed().append(QStringLiteral("%20-clock_timeout%3D300\n")).toUtf8());
    DataBase db(s);
    ASSERT_TRUE(db.OpenDataBase());
    chooseAnySubject(db, s);
    addTrials(s, 1, 4);
    {
        WritersLock lock(schemaName());
        ASSERT_TRUE(lock.held);
        MessageBox::clearHistory();
        EXPECT_FALSE(db.StoreTest().ok());
        ASSERT_EQ(MessageBox::texts().size(), 1);
        EXPECT_TRUE(MessageBox::texts()[0].contains(QStringLiteral("lock timeout")))
            << qPrintable(MessageBox::texts()[0]);
        EXPECT_TRUE(AnyTrials(s));
    }
    ASSERT_TRUE(db.StoreTest().ok()) << qPrintable(MessageBox::texts().join('\n'));
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM \"TRIALS\"")), 4);
}
