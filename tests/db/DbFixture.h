#pragma once
// A working folder with Aliases.ini and a session pointing at it, for the
// tests that run against real SQLite files.

#include "DataBase.h"
#include "MessageBox.h"
#include "Session.h"
#include "SharedRoutines.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>
#include <ostream>

// Readable texts in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace zeltran::test {

class DbFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        MessageBox::clearHistory();
        MessageBox::clearAnswers();
        writeFile(m_dir.path(), QStringLiteral("Aliases.ini"), "Vision=Vision.sqlite\r\n");
        initSession(s);
    }
    void TearDown() override { MessageBox::clearAnswers(); }

    void initSession(Session& session) const {
        session.WorkDir = m_dir.path();
        session.DBAlias = QStringLiteral("Vision");
        session.newPeID = 1;
        session.newTest = 1;
    }

    QString dir() const { return m_dir.path(); }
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
        ASSERT_TRUE(q.prepare(sql)) << qPrintable(q.lastError().text());
        for (int i = 0; i < binds.size(); ++i)
            q.bindValue(i, binds[i]);
        ASSERT_TRUE(q.exec()) << qPrintable(sql) << ": " << qPrintable(q.lastError().text());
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
};

// A DbFixture with the data base opened on its folder.
class OpenDbFixture : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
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
