// zeltran-cli create-db and copy-db: moving a data base between an SQLite
// file and a server, with the same numbers, checked before it is kept.

#include "DbFixture.h"

#include <QProcess>

#ifdef ZELTRAN_CLI_BINARY

using namespace zeltran;
using namespace zeltran::test;

namespace {

// Result of one zeltran-cli run. code stays -1 when the process hung or did not exit normally, so
// that case never matches an expected 0, 1 or 2; err is its standard error, where the tests look
// for the messages.
struct CliResult {
    int code = -1;
    QString err;
};

// Every row of the four tables, as texts, in key order (trials in their
// order of appending, without their key).
QStringList contents(DataBase& db) {
    // One string per row, for all four tables one after the other, so the list's size is the total
    // row count (checked against 2 + 2 + 3 + 74 below) and two data bases compare by a plain list
    // comparison.
    QStringList out;
    const char* const queries[] = {
        "SELECT LAST_NAME, FIRST_NAME, PERS_INDEX FROM \"NAMES\" ORDER BY PERS_INDEX",
        "SELECT * FROM \"personal\" ORDER BY PERS_INDEX",
        "SELECT * FROM \"TESTS\" ORDER BY TEST_NUM",
        "SELECT TEST_NUM, PHASE, ECCENTRIC, DIRECTION, LET_SIZE, SCORE, SHOWNIMAGE, ANSWER FROM "
        "\"TRIALS\" ORDER BY TRIAL_ID",
    };
    // A query that fails is reported and skipped, so the other tables are still compared.
    for (const char* sql : queries) {
        QSqlQuery q(db.connection());
        if (!q.exec(QString::fromLatin1(sql))) {
            ADD_FAILURE() << sql << ": " << qPrintable(q.lastError().text());
            continue;
        }
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < q.record().count(); ++c) {
                const QVariant v = q.value(c);
                // NULL, dates and doubles get a fixed text form: NULL as the word, dates as ISO,
                // doubles with 9 significant digits. Each row is then one string to compare across
                // the two data bases.
                if (v.isNull())
                    cells << QStringLiteral("NULL");
                else if (v.metaType().id() == QMetaType::QDate)
                    cells << v.toDate().toString(Qt::ISODate);
                else if (v.metaType().id() == QMetaType::Double)
                    cells << QString::number(v.toDouble(), 'g', 9);
                else
                    cells << v.toString();
            }
            // Cells are joined by '|' into one line per row; a '|' inside a text would not be told
            // apart from a cell border.
            out << cells.join(QLatin1Char('|'));
        }
    }
    return out;
}

} // namespace

class CopyDb : public OpenDbFixture {
protected:
    // Every call gets "--workdir" and the fixture's folder appended, so zeltran-cli reads the same
    // Aliases.ini. It waits at most 120000 ms; a run still going then is killed and reaped,
    // counted as a failure, and returns code -1.
    CliResult cli(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(ZELTRAN_CLI_BINARY), QStringList(args)
                                                        << QStringLiteral("--workdir") << dir());
        CliResult r;
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "zeltran-cli did not finish";
            return r;
        }
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    // Appends one "NAME=location" line to Aliases.ini and keeps the aliases already there.
    void addAlias(const QString& line) {
        const QByteArray old = readFile(QDir(dir()).filePath("Aliases.ini"));
        writeFile(dir(), "Aliases.ini", old + line.toUtf8() + "\n");
    }
    // Opens another alias of the folder.
    std::unique_ptr<DataBase> open(Session& session, const QString& alias) {
        initSession(session);
        session.DBAlias = alias;
        auto other = std::make_unique<DataBase>(session);
        EXPECT_TRUE(other->OpenDataBase()) << qPrintable(other->lastError());
        return other;
    }
};

TEST_F(CopyDb, EveryRowIsCopiedWithTheSameNumbersAndTheCopyIsChecked) {
    // Subjects with personal rows, tests of several phases, a deleted test
    // and a deleted subject leave gaps in the numbers and keys.
    const int32_t a = addSubjectWithTests(*db, QStringLiteral("O'Brien"), 3, 5);
    addSubjectWithTests(*db, QStringLiteral("Gone"), 2);
    const int32_t c = addSubjectWithTests(*db, QStringLiteral("x'); DROP TABLE NAMES;--"), 1, 64);
    PersonalDetails d;
    d.BirthDate = QDate(1950, 2, 28);
    d.Address = QStringLiteral("1 Main St\r\nSpringfield");
    d.Diagnosis = QStringLiteral("AMD; 'wet'");
    ASSERT_TRUE(db->SavePersonal(a, d).ok());
    ASSERT_TRUE(db->SavePersonal(c, PersonalDetails{}).ok());
    ASSERT_TRUE(db->DeleteTest(2).ok());
    ASSERT_TRUE(db->DeleteSubject(2).ok());
    const QStringList source = contents(*db);
    ASSERT_EQ(source.size(), 2 + 2 + 3 + (2 * 5 + 64));

    // The copy target is always a file beside the source, whatever the source's kind.
    addAlias(QStringLiteral("Copy=Copy.sqlite"));
    CliResult r = cli({"create-db", "--alias", "Copy"});
    ASSERT_EQ(r.code, 0) << qPrintable(r.err);
    // A second create-db on the same alias exits 1 and leaves the file as it was.
    r = cli({"create-db", "--alias", "Copy"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("already holds"))) << qPrintable(r.err);

    r = cli({"copy-db", "--from", "Vision", "--to", "Copy"});
    ASSERT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_TRUE(r.err.contains(QStringLiteral("counts and consistency checked")))
        << qPrintable(r.err);
    {
        Session session;
        auto copy = open(session, QStringLiteral("Copy"));
        EXPECT_EQ(contents(*copy), source);
        // The copy goes on numbering where the source does; newPeID is 4 although subject 2 was
        // deleted, so the freed number is not reused.
        EXPECT_EQ(session.newTest, s.newTest - 0); // numbering goes on above the same test
        EXPECT_EQ(session.newPeID, 4);
    }
    // Never into a data base that holds rows: nothing changes.
    r = cli({"copy-db", "--from", "Vision", "--to", "Copy"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("not empty"))) << qPrintable(r.err);
    {
        Session session;
        auto copy = open(session, QStringLiteral("Copy"));
        EXPECT_EQ(contents(*copy), source);
    }
    // Back the other way: into a new server data base, or a second file.
    std::unique_ptr<ServerSchema> back;
    // On a server run the way back goes into a fresh server schema named by its location;
    // otherwise into a second SQLite file. Either way it is an empty, newly created data base.
    if (onServer()) {
        back = std::make_unique<ServerSchema>();
        ASSERT_TRUE(back->ok());
        addAlias(QStringLiteral("Back=") + back->location());
    } else {
        addAlias(QStringLiteral("Back=Back.sqlite"));
    }
    ASSERT_EQ(cli({"create-db", "--alias", "Back"}).code, 0);
    r = cli({"copy-db", "--from", "Copy", "--to", "Back"});
    ASSERT_EQ(r.code, 0) << qPrintable(r.err);
    Session session;
    auto copy = open(session, QStringLiteral("Back"));
    EXPECT_EQ(contents(*copy), source);
    EXPECT_TRUE(copy->CheckConsistency().consistent());
}

// Exit code 2 marks a wrong command line, 1 an alias that cannot be used. "vision" differs from
// "Vision" only in case and is still refused as not another data base.
TEST_F(CopyDb, BadArgumentsAndUnknownAliasesAreRefused) {
    const struct {
        QStringList args;
        int code;
        const char* says;
    } cases[] = {
        {{"copy-db", "--from", "Vision"}, 2, "--to ALIAS"},
        {{"copy-db", "--from", "Vision", "--to", "vision"}, 2, "another data base"},
        {{"copy-db", "--from", "Vision", "--to", "Nowhere"}, 1, "Nowhere"},
        {{"create-db"}, 2, "--alias NAME"},
        {{"create-db", "--alias", "Nowhere"}, 1, "not listed"},
    };
    for (const auto& c : cases) {
        const CliResult r = cli(c.args);
        EXPECT_EQ(r.code, c.code) << qPrintable(c.args.join(' '));
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.says))) << qPrintable(r.err);
    }
}

#endif
