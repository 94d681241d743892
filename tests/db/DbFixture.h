#pragma once
// A working folder with Aliases.ini and a session pointing at it, for the
// tests that run against a real data base: an SQLite file, or, when
// ZELTRAN_TEST_ENGINE=postgresql, a fresh schema of the server that
// ZELTRAN_TEST_PG locates (scripts/test starts a throwaway one). Without that
// server the server run is skipped, except under CI, where it fails.

#include "DataBase.h"
#include "MessageBox.h"
#include "Session.h"
#include "SharedRoutines.h"
#include "SqlDialect.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlDatabase>

#include <memory>
#include <ostream>

// Readable texts in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace zeltran::test {

// The engine the data base tests run against.
inline bool onServer() {
    return qgetenv("ZELTRAN_TEST_ENGINE") == "postgresql";
}

// The test server's location ("postgresql://..."), empty when none is given.
inline QString testServer() {
    return QString::fromUtf8(qgetenv("ZELTRAN_TEST_PG"));
}

// A location on the test server whose tables live in their own schema.
inline QString serverLocation(const QString& schemaName) {
    const QString base = testServer();
    return base + (base.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) +
           QStringLiteral("options=-csearch_path%3D") + schemaName;
}

// Runs one statement on the test server outside any data base of the
// program (making and dropping schemas, stopping backends).
inline bool serverAdmin(const QString& sql, QString* error = nullptr) {
    const QString name = QStringLiteral("zeltran-test-admin");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::contains(name)
                              ? QSqlDatabase::database(name, false)
                              : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        if (!db.isOpen()) {
            auto dialect = SqlDialect::forLocation(testServer());
            bool exists = false;
            QString why;
            if (!dialect->prepareLocation(db, testServer(), &exists, &why) || !db.open()) {
                if (error)
                    *error = why.isEmpty() ? db.lastError().text() : why;
                return false;
            }
            QSqlQuery(db).exec(QStringLiteral("SET client_min_messages = warning"));
        }
        QSqlQuery q(db);
        ok = q.exec(sql);
        if (!ok && error)
            *error = q.lastError().text();
    }
    return ok;
}

// A schema of its own on the test server, dropped with everything in it.
class ServerSchema {
public:
    ServerSchema() {
        static QAtomicInt counter;
        m_name = QStringLiteral("zt_%1_%2")
                     .arg(QCoreApplication::applicationPid())
                     .arg(counter.fetchAndAddRelaxed(1));
        serverAdmin(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_name));
        m_ok = serverAdmin(QStringLiteral("CREATE SCHEMA %1").arg(m_name), &m_error);
    }
    ~ServerSchema() { serverAdmin(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_name)); }
    ServerSchema(const ServerSchema&) = delete;
    ServerSchema& operator=(const ServerSchema&) = delete;
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QString name() const { return m_name; }
    QString location() const { return serverLocation(m_name); }
    // Empties it again (the tables go).
    bool reset() {
        return serverAdmin(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_name)) &&
               serverAdmin(QStringLiteral("CREATE SCHEMA %1").arg(m_name));
    }

private:
    QString m_name;
    QString m_error;
    bool m_ok = false;
};

// Skips a test that is about SQLite files when the tests run on the server.
#define ZELTRAN_SQLITE_ONLY()                                                                      \
    do {                                                                                           \
        if (::zeltran::test::onServer())                                                           \
            GTEST_SKIP() << "about SQLite files";                                                  \
    } while (0)

// In CI the server tests must run: a missing server fails them.
#define ZELTRAN_NEED_SERVER()                                                                      \
    do {                                                                                           \
        if (::zeltran::test::testServer().isEmpty()) {                                             \
            if (qgetenv("CI") == "true")                                                           \
                FAIL() << "no test server (ZELTRAN_TEST_PG) in CI";                                \
            GTEST_SKIP() << "no test server (ZELTRAN_TEST_PG)";                                    \
        }                                                                                          \
    } while (0)

class DbFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        MessageBox::clearHistory();
        MessageBox::clearAnswers();
        if (onServer()) {
            ZELTRAN_NEED_SERVER();
            m_schema = std::make_unique<ServerSchema>();
            ASSERT_TRUE(m_schema->ok()) << qPrintable(m_schema->error());
            writeFile(m_dir.path(), QStringLiteral("Aliases.ini"),
                      QStringLiteral("Vision=%1\r\n").arg(m_schema->location()).toUtf8());
        } else {
            writeFile(m_dir.path(), QStringLiteral("Aliases.ini"), "Vision=Vision.sqlite\r\n");
        }
        initSession(s);
        // The administrator's step (zeltran-cli create-db): a data base gets
        // its tables on request only.
        createDataBase();
    }
    void createDataBase() {
        Session admin;
        initSession(admin);
        DataBase db(admin);
        ASSERT_TRUE(db.CreateDataBase().ok()) << qPrintable(db.lastError());
    }
    void TearDown() override {
        MessageBox::clearAnswers();
        m_schema.reset();
    }

    void initSession(Session& session) const {
        session.WorkDir = m_dir.path();
        session.DBAlias = QStringLiteral("Vision");
        session.newPeID = 1;
        session.newTest = 1;
    }

    // Back to a new, empty data base (no connection may be open).
    void resetDataBase() {
        if (onServer()) {
            ASSERT_TRUE(m_schema->reset());
        } else {
            QFile::remove(dbPath());
            QFile::remove(dbPath() + QStringLiteral("-wal"));
            QFile::remove(dbPath() + QStringLiteral("-shm"));
        }
        createDataBase();
    }

    QString dir() const { return m_dir.path(); }
    // The server schema the fixture's data base lives in (empty on SQLite).
    QString schemaName() const { return m_schema ? m_schema->name() : QString(); }
    QString dbPath() const { return QDir(m_dir.path()).filePath(QStringLiteral("Vision.sqlite")); }

    // Every row of a query as lists of values.
    static QList<QVariantList> rows(DataBase& db, const QString& sql,
                                    const QVariantList& binds = {}) {
        QList<QVariantList> out;
        QSqlQuery q(db.connection());
        if (!q.prepare(sql)) {
            ADD_FAILURE() << qPrintable(sql) << ": " << qPrintable(q.lastError().text());
            return out;
        }
        for (int i = 0; i < binds.size(); ++i)
            q.bindValue(i, binds[i]);
        if (!q.exec()) {
            ADD_FAILURE() << qPrintable(sql) << ": " << qPrintable(q.lastError().text());
            return out;
        }
        while (q.next()) {
            QVariantList row;
            for (int c = 0; c < q.record().count(); ++c)
                row << q.value(c);
            out << row;
        }
        return out;
    }
    static int count(DataBase& db, const QString& sql, const QVariantList& binds = {}) {
        const auto r = rows(db, sql, binds);
        return r.isEmpty() ? -1 : r[0][0].toInt();
    }
    static void exec(DataBase& db, const QString& sql, const QVariantList& binds = {}) {
        QSqlQuery q(db.connection());
        if (binds.isEmpty()) { // a server prepares no DDL
            ASSERT_TRUE(q.exec(sql)) << qPrintable(sql) << ": " << qPrintable(q.lastError().text());
            return;
        }
        ASSERT_TRUE(q.prepare(sql)) << qPrintable(q.lastError().text());
        for (int i = 0; i < binds.size(); ++i)
            q.bindValue(i, binds[i]);
        ASSERT_TRUE(q.exec()) << qPrintable(sql) << ": " << qPrintable(q.lastError().text());
    }

    // A trigger that refuses every INSERT or DELETE on a table (where the
    // condition on NEW or OLD holds), in the engine's own words.
    static void addFailingTrigger(DataBase& db, const char* name, const char* event,
                                  const char* table, const char* when = nullptr) {
        const QString n = QString::fromLatin1(name);
        const QString t = QStringLiteral("\"%1\"").arg(QLatin1String(table));
        const QString w = when ? QString::fromLatin1(when) : QString();
        if (onServer()) {
            exec(db, QStringLiteral(
                         "CREATE OR REPLACE FUNCTION %1_f() RETURNS trigger LANGUAGE plpgsql AS "
                         "$$BEGIN RAISE EXCEPTION 'injected'; END$$")
                         .arg(n));
            exec(db, QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW %4 EXECUTE "
                                    "FUNCTION %1_f()")
                         .arg(n, QLatin1String(event), t,
                              w.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(w)));
            return;
        }
        exec(db, QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, "
                                "'injected'); END")
                     .arg(n, QLatin1String(event), t,
                          w.isEmpty() ? QString() : QStringLiteral("WHEN %1").arg(w)));
    }
    static void dropTrigger(DataBase& db, const char* name, const char* table) {
        if (onServer())
            exec(db, QStringLiteral("DROP TRIGGER %1 ON \"%2\"")
                         .arg(QLatin1String(name), QLatin1String(table)));
        else
            exec(db, QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(name)));
    }

    // The messages shown, each without the server's reason that a server
    // data base adds after a line break.
    static QString firstLine(const QString& text) {
        return text.section(QStringLiteral("\n\r"), 0, 0);
    }
    static QStringList shownFirstLines() {
        QStringList out;
        for (const QString& t : MessageBox::texts())
            out << firstLine(t);
        return out;
    }

    // Puts count trials into a phase of the record: trial k is shown at
    // (10 k degrees, k/2 degrees) with the letter "S" + k.
    static void addTrials(Session& session, int phase, int count) {
        TestRecord& r = session.rec;
        for (int k = 1; k <= count; ++k) {
            r.TrialPos[phase][k] = TrialPosition{float(10 * k % 360), float(k) / 2};
            r.TrialLetSize[phase][k] = 1.5 + k;
            r.TrialScore[phase][k] = uint8_t(k % 3);
            r.TrialShown[phase][k] = QStringLiteral("S%1").arg(k);
            r.TrialAnswer[phase][k] = QStringLiteral("A%1").arg(k);
        }
        r.PhaseTrialCount[phase] = uint8_t(count);
    }

    // A subject for tests that are about something else: a NAMES row put in
    // directly (the session's numbers stay as they are), chosen in session.
    static int32_t chooseAnySubject(DataBase& db, Session& session) {
        const int32_t p = std::max(1, count(db, QStringLiteral(
                                                    "SELECT COALESCE(MAX(PERS_INDEX), 0) + 1 "
                                                    "FROM \"NAMES\"")));
        exec(db, QStringLiteral("INSERT INTO \"NAMES\" (LAST_NAME, FIRST_NAME, PERS_INDEX) "
                                "VALUES (?, ?, ?)"),
             {QStringLiteral("Anyone"), QStringLiteral("A"), p});
        session.PersIndex = p;
        return p;
    }

    // A subject with tests stored through the program, each of trialCount
    // trials in phase 1. Returns its number.
    int32_t addSubjectWithTests(DataBase& db, const QString& lastName, int tests,
                                int trialCount = 3) {
        s.LastName = lastName;
        const int32_t p = db.InsertSubject();
        for (int t = 0; t < tests; ++t) {
            s.PersIndex = p;
            addTrials(s, 1, trialCount);
            EXPECT_TRUE(db.StoreTest().ok());
        }
        return p;
    }

    Session s;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServerSchema> m_schema;
};

// A DbFixture with the data base opened on its folder.
class OpenDbFixture : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) // no test server, or no folder
            return;
        db = std::make_unique<DataBase>(s);
        ASSERT_TRUE(db->OpenDataBase());
    }
    void TearDown() override {
        db.reset();
        DbFixture::TearDown();
    }
    std::unique_ptr<DataBase> db;
};

} // namespace zeltran::test
