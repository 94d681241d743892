// Nothing in the program's process opens a data base file but SQLite: closing
// any descriptor of a file drops every POSIX lock the process holds on it,
// and zeltran-cli, run meanwhile, would then believe it is the last
// connection, checkpoint and delete the -wal and -shm that the window program
// still writes into. Here the window program is this process (its real file
// dialog, its data base) and zeltran-cli a real second process.

#include "../db/DbFixture.h"

#include "AsciiExport.h"
#include "FileDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#ifdef ZELTRAN_CLI_BINARY

using namespace zeltran;
using namespace zeltran::test;

namespace {

// The POSIX locks this process holds on a file, from /proc/locks.
int locksHeldOn(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    const QString pid = QString::number(::getpid());
    const QString inode = QStringLiteral(":%1").arg(qulonglong(st.st_ino));
    int n = 0;
    for (const QByteArray& raw : readFile(QStringLiteral("/proc/locks")).split('\n')) {
        const QStringList f = QString::fromLatin1(raw).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // "1: POSIX  ADVISORY  READ 1234 08:01:5678 128 128"
        if (f.size() >= 6 && f[1] == QLatin1String("POSIX") && f[4] == pid && f[5].endsWith(inode))
            ++n;
    }
    return n;
}

// Miller's test, 36 Global trials, as an ASCII test file.
QByteArray millerFile() {
    QString t;
    const auto line = [&t](const QString& l) { t += l + QStringLiteral("\r\n"); };
    for (const char* l : {"1", "Anna", "Miller", "1"})
        line(QString::fromLatin1(l));
    line(ScientificReal(45000));
    for (const char* l : {"10:00:00", "5:23", "R", "N", "1", "0", "50", "20", "20", "1", "0.2", "S",
                          "15", "0", "N", "N", "   0  36   0   0   0"})
        line(QString::fromLatin1(l));
    for (int k = 0; k < 36; ++k)
        line(TrialLine(1, 1 + k % 9, 10 * k, 2.5, 2, QStringLiteral("K"), QStringLiteral("K")));
    line(QStringLiteral("0"));
    return t.toUtf8();
}

} // namespace

class DataBaseFiles : public DbFixture {};

TEST_F(DataBaseFiles, AFileDialogOnTheWorkingFolderKeepsTheLocksAndAnImportStaysWithItsSubject) {
    ZELTRAN_SQLITE_ONLY();
    QFile::remove(QDir(dir()).filePath(QStringLiteral("Aliases.ini")));
    ASSERT_TRUE(copyDataDir(dir()));
    writeFile(dir(), QStringLiteral("Aliases.ini"), "Vision=Vision.sqlite\r\n");
    const QString miller = writeFile(dir(), QStringLiteral("miller.txt"), millerFile());
    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(dir());

    DataBase db(s);
    ASSERT_TRUE(db.OpenDataBase());
    s.LastName = QStringLiteral("Adams");
    ASSERT_EQ(db.InsertSubject(), 1);
    const QString wal = dbPath() + QStringLiteral("-wal");
    const QString shm = dbPath() + QStringLiteral("-shm");
    ASSERT_GT(locksHeldOn(dbPath()), 0);
    ASSERT_GT(locksHeldOn(shm), 0);

    // The examiner opens the import dialog and goes to the working folder,
    // where it lists the data base's files.
    bool listed = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no file dialog";
            return;
        }
        dialog->setDirectory(dir());
        dialog->setViewMode(QFileDialog::Detail);
        // Time for the dialog's helper thread to fetch every file's icon and
        // type.
        QTest::qWait(1500);
        listed = true;
        dialog->reject();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    guard.start(20000);
    FileDialog::setInteractive(true);
    FileDialog::getOpenFileName(nullptr, QStringLiteral("Load a file with a test in ASCII"),
                                QStringLiteral("Text file|*.*"));
    FileDialog::setInteractive(false);
    guard.stop();
    ASSERT_TRUE(listed);
    EXPECT_GT(locksHeldOn(dbPath()), 0) << "the data base file's locks are gone";
    EXPECT_GT(locksHeldOn(shm), 0) << "the -shm file's locks are gone";

    // A file dialog that Qt opens itself (the print dialog's file browser)
    // behaves the same once the program's dialogs are in force.
    FileDialog::setInteractive(true);
    {
        QFileDialog own(nullptr, QStringLiteral("Print To File ..."), QDir::homePath());
        own.setOption(QFileDialog::DontUseNativeDialog);
        own.setViewMode(QFileDialog::Detail);
        own.show();
        own.setDirectory(dir());
        QTest::qWait(1500);
        own.close();
    }
    FileDialog::setInteractive(false);
    EXPECT_GT(locksHeldOn(dbPath()), 0) << "the data base file's locks are gone";
    EXPECT_GT(locksHeldOn(shm), 0) << "the -shm file's locks are gone";

    // zeltran-cli imports Miller's test meanwhile.
    QProcess cli;
    cli.start(QStringLiteral(ZELTRAN_CLI_BINARY),
              {QStringLiteral("import"), QStringLiteral("--workdir"), dir(), miller,
               QStringLiteral("--insert-name")});
    ASSERT_TRUE(cli.waitForFinished(60000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(wal));
    EXPECT_TRUE(QFile::exists(shm));

    // Then the examiner inserts Schmidt in the window and stores a test.
    s.LastName = QStringLiteral("Schmidt");
    const int32_t schmidt = db.InsertSubject();
    ASSERT_GT(schmidt, 2);
    s.PersIndex = schmidt;
    addTrials(s, 1, 4);
    ASSERT_TRUE(db.StoreTest().ok());
    ASSERT_TRUE(db.CloseDataBase().ok());
    QDir::setCurrent(oldCwd);

    Session check;
    initSession(check);
    DataBase again(check);
    ASSERT_TRUE(again.OpenDataBase());
    EXPECT_EQ(
        rows(again, QStringLiteral("SELECT N.LAST_NAME, COUNT(R.TEST_NUM) FROM \"TESTS\" T "
                                   "JOIN \"NAMES\" N ON N.PERS_INDEX = T.PERS_INDEX "
                                   "JOIN \"TRIALS\" R ON R.TEST_NUM = T.TEST_NUM "
                                   "GROUP BY T.TEST_NUM, N.LAST_NAME ORDER BY T.TEST_NUM")),
        (QList<QVariantList>{{QStringLiteral("Miller"), 36}, {QStringLiteral("Schmidt"), 4}}));
    EXPECT_EQ(rows(again, QStringLiteral("SELECT LAST_NAME FROM \"NAMES\" ORDER BY PERS_INDEX")),
              (QList<QVariantList>{{QStringLiteral("Adams")},
                                   {QStringLiteral("Miller")},
                                   {QStringLiteral("Schmidt")}}));
    EXPECT_EQ(rows(again, QStringLiteral("PRAGMA integrity_check")),
              (QList<QVariantList>{{QStringLiteral("ok")}}));
    EXPECT_TRUE(again.CheckConsistency().consistent());
}

#ifndef OLDCODE_PROBE
TEST_F(DataBaseFiles, TheDataBaseFilesAreNeverChosenForAnImportOrAnExport) {
    ZELTRAN_SQLITE_ONLY();
    DataBase db(s);
    ASSERT_TRUE(db.OpenDataBase());
    const QString other = QDir(dir()).filePath(QStringLiteral("sub/../Vision.sqlite"));
    for (const QString& path :
         {dbPath(), dbPath() + QStringLiteral("-wal"), dbPath() + QStringLiteral("-shm"),
          dbPath() + QStringLiteral("-journal"), other})
        EXPECT_TRUE(db.isDataBaseFile(path)) << qPrintable(path);
    for (const QString& path :
         {QDir(dir()).filePath(QStringLiteral("Vision.txt")),
          QDir(dir()).filePath(QStringLiteral("Vision.sqlite.txt")), QString()})
        EXPECT_FALSE(db.isDataBaseFile(path)) << qPrintable(path);
}

#endif

#endif
