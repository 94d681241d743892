// Start-up and shutdown of the whole program, run as a separate process.
#include "InstanceLock.h"
#include "Session.h"
#include "SessionFile.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace zeltran;

namespace {

struct ProgramRun {
    int exitCode = -1;
    QString errors;
};

QProcessEnvironment headless() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ZELTRAN_NO_DIALOGS", "1");
    return env;
}

ProgramRun runToEnd(const QString& workDir) {
    QProcess p;
    p.setProcessEnvironment(headless());
    p.start(ZELTRAN_APP_BINARY, {"--workdir", workDir});
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
}

} // namespace

TEST(Startup, MissingSessionIniStopsWithItsMessageAndNoMarker) {
    QTemporaryDir dir;
    ASSERT_TRUE(test::copyDataDir(dir.path()));
    QFile::remove(dir.filePath("Session.ini"));
    const ProgramRun r = runToEnd(dir.path());
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.errors.contains("Can not read Session.ini file")) << r.errors.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("Instance-Loaded")));
}

TEST(Startup, SecondInstanceIsRefusedAndTouchesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(test::copyDataDir(dir.path()));
    const QByteArray ini = test::readFile(dir.filePath("Session.ini"));
    InstanceLock running(dir.path());
    ASSERT_TRUE(running.CheckUniqueInstance());
    const ProgramRun r = runToEnd(dir.path());
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.errors.contains("This program is already loaded")) << r.errors.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("Instance-Loaded")));
    EXPECT_EQ(test::readFile(dir.filePath("Session.ini")), ini);
    EXPECT_FALSE(QFile::exists(dir.filePath("Vision.sqlite")));
}

TEST(Startup, RunsUntilClosedThenLeavesNoMarker) {
    QTemporaryDir dir;
    ASSERT_TRUE(test::copyDataDir(dir.path()));
    QProcess p;
    p.setProcessEnvironment(headless());
    p.start(ZELTRAN_APP_BINARY, {"--workdir", dir.path()});
    ASSERT_TRUE(p.waitForStarted(10000));
    // Up and running once it has asked for the calibration.
    QString errors;
    for (int i = 0; i < 200 && !errors.contains("calibrate"); ++i) {
        p.waitForReadyRead(100);
        errors += QString::fromLocal8Bit(p.readAllStandardError());
    }
    EXPECT_TRUE(errors.contains("First you have to calibrate the screen size")) << errors.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("Instance-Loaded")));
    // At logout nobody answers: the program asks nothing and ends, also from
    // inside the calibration window that waits for the examiner.
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(20000));
    errors += QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_FALSE(errors.contains("Are you sure you want to finish?")) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("Instance-Loaded")));
}

// The demo stopped from outside in the middle of its test: the process
// ends, the next start is not refused, and the calibration it guessed for
// an uncalibrated screen is not left in Session.ini.
TEST(Startup, TheDemoEndsCleanlyWhenStoppedAndGivesBackItsCalibration) {
    QTemporaryDir dir;
    ASSERT_TRUE(test::copyDataDir(dir.path()));
    QProcess p;
    p.setProcessEnvironment(headless());
    p.start(ZELTRAN_APP_BINARY, {"--workdir", dir.path(), "--demo", "--seed", "3"});
    ASSERT_TRUE(p.waitForStarted(10000));
    // The demo runs its test a while (the calibration question answered).
    QTest::qWait(4000);
    ASSERT_EQ(p.state(), QProcess::Running);
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(20000)) << "the demo lived on";
    const QString errors = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_FALSE(errors.contains("Are you sure you want to finish?")) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("Instance-Loaded")));
    // The demo's guessed calibration went back before Session.ini was written.
    Session after;
    after.WorkDir = dir.path();
    ASSERT_TRUE(LoadSession(after).ok());
    EXPECT_EQ(after.WheelDiam, 0.0f);
    // No recovery file for the demo's own test.
    EXPECT_FALSE(QFile::exists(dir.filePath("Unsaved-test.txt")));
}

TEST(Startup, CommandLine) {
    QProcess p;
    p.start(ZELTRAN_APP_BINARY, {"--version"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().startsWith("zeltran "));
    p.start(ZELTRAN_APP_BINARY, {"--bogus"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_NE(p.exitCode(), 0);
}

TEST(Startup, WithoutWorkdirTheFirstStartMakesTheUsersOwnFolder) {
    QTemporaryDir home;
    QProcessEnvironment env = headless();
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(home.path());
    p.start(ZELTRAN_APP_BINARY, {});
    ASSERT_TRUE(p.waitForStarted(10000));
    QString errors;
    for (int i = 0; i < 200 && !errors.contains("calibrate"); ++i) {
        p.waitForReadyRead(100);
        errors += QString::fromLocal8Bit(p.readAllStandardError());
    }
    const QDir work(home.filePath("data/zeltran"));
    EXPECT_TRUE(work.exists("Instance-Loaded")) << errors.toStdString();
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(20000));
    errors += QString::fromLocal8Bit(p.readAllStandardError());
    for (const char* f : {"Session.ini", "Stimuli.ini", "Aliases.ini", "32@8x4.grd", "Help/General.hlp"})
        EXPECT_TRUE(work.exists(f)) << f;
    // The new folder's default data base is there without a question, and
    // nothing was left in the folder the program was started from.
    EXPECT_TRUE(work.exists("Vision.sqlite")) << errors.toStdString();
    EXPECT_FALSE(QDir(home.path()).exists("Session.ini"));
}
