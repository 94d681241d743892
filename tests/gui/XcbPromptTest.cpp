// The prompts on a real X server (run under Xvfb with QT_QPA_PLATFORM=xcb):
// the test screen is shown full-screen and xdotool presses keys as a
// keyboard does, through the server, even with the keyboard focus given to
// a window of another program. Skipped on other platforms.
#include "PromptDriver.h"
#include "TModalKey.h"
#include "TModalWord.h"

#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>

using namespace zeltran;
using namespace zeltran::test;

namespace {

struct XcbPromptFixture : TestScreenFixture {
    QString xdotool;
    // The platform and xdotool checks come before the base SetUp, so a skipped test never builds
    // the test screen; the 100 ms wait runs the event loop once the screen is up, before any keys
    // are sent.
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (QT_QPA_PLATFORM=xcb)";
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xdotool.isEmpty())
            GTEST_SKIP() << "needs xdotool";
        TestScreenFixture::SetUp();
        QTest::qWait(100);
    }

    // Another program's window (ImageMagick's viewer) takes the keyboard
    // focus away from the program, as a window popping up would.
    std::unique_ptr<QProcess> foreign;
    // GTEST_SKIP and ASSERT_* here return only from this helper, so each caller checks IsSkipped()
    // or HasFatalFailure() afterwards and stops.
    void focusElsewhere() {
        const QString display = QStandardPaths::findExecutable(QStringLiteral("display"));
        if (display.isEmpty())
            GTEST_SKIP() << "needs ImageMagick's display";
        foreign = std::make_unique<QProcess>();
        foreign->start(display, {QStringLiteral("-title"), QStringLiteral("zeltran-foreign"),
                                 QStringLiteral("-size"), QStringLiteral("200x200"),
                                 QStringLiteral("xc:gray")});
        ASSERT_TRUE(foreign->waitForStarted(5000));
        // Once the viewer's window is mapped it can take the focus.
        int exitCode = -1;
        QByteArray error;
        // Up to 20 attempts, 100 ms apart, stop at the first exit code of 0; error holds the
        // stderr of the last attempt for the failure message.
        for (int attempt = 0; attempt < 20 && exitCode != 0; ++attempt) {
            if (attempt > 0)
                QTest::qWait(100);
            QProcess find;
            // The first --sync makes the search wait for a matching visible window, and the second
            // makes windowfocus wait until the focus has moved to it.
            find.start(xdotool, {QStringLiteral("search"), QStringLiteral("--sync"),
                                 QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                 QStringLiteral("zeltran-foreign"), QStringLiteral("windowfocus"),
                                 QStringLiteral("--sync")});
            ASSERT_TRUE(find.waitForFinished(10000));
            exitCode = find.exitCode();
            error = find.readAllStandardError();
        }
        ASSERT_EQ(exitCode, 0) << error.toStdString();
        // Waits up to 2 s for Qt to report no active window, confirming the focus has left the
        // program.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), nullptr, 2000);
    }
    // The viewer is killed before the base TearDown so it does not outlive the test.
    void TearDown() override {
        if (foreign) {
            foreign->kill();
            foreign->waitForFinished(5000);
        }
        TestScreenFixture::TearDown();
    }

    // Runs the prompt; once its lock-out is over xdotool sends the keys.
    int runWithXdotool(TModalKey& prompt, const QStringList& args) {
        QProcess process;
        QTimer driver;
        driver.setInterval(5);
        bool started = false;
        // Polls every 5 ms and starts xdotool exactly once, only when the prompt is prompting and
        // Timer1 is no longer active, so keys sent earlier cannot reach it.
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (!started && prompt.isPrompting() && !prompt.Timer1->isActive()) {
                started = true;
                process.start(xdotool, args);
            }
        });
        driver.start();
        bool guardFired = false;
        // If no key ends the prompt within 8 s, this cancels it so exec() returns; guardFired then
        // marks the test as failed.
        QTimer::singleShot(8000, &prompt, [&] {
            guardFired = true;
            prompt.cancel();
        });
        const int result = prompt.exec();
        EXPECT_FALSE(guardFired) << "the keys did not reach the prompt";
        process.waitForFinished(5000);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return result;
    }
};

} // namespace

TEST_F(XcbPromptFixture, KeyPromptTakesKeysFromTheServer) {
    TModalKey prompt(session, forms);
    // Unpaused, Left gives 'L'; with Paused set, the same key gives 37 instead.
    EXPECT_EQ(runWithXdotool(prompt, {QStringLiteral("key"), QStringLiteral("Left")}), 'L');
    prompt.Paused = true;
    EXPECT_EQ(runWithXdotool(prompt, {QStringLiteral("key"), QStringLiteral("Left")}), 37);
    EXPECT_EQ(runWithXdotool(prompt, {QStringLiteral("key"), QStringLiteral("Escape")}), 27);
    // Escape returns 27 and is reported as the abort key.
    EXPECT_TRUE(prompt.IsAbortKey());
}

TEST_F(XcbPromptFixture, KeyPromptHoldsTheKeyboardWhenTheFocusIsElsewhere) {
    // The line edit holds Qt's focus first, so an empty text afterwards shows that the k went to
    // the prompt and not to the edit.
    auto* edit = new QLineEdit(wheel.get());
    edit->show();
    edit->setFocus();
    focusElsewhere();
    if (IsSkipped() || HasFatalFailure())
        return;
    TModalKey prompt(session, forms);
    EXPECT_EQ(runWithXdotool(prompt, {QStringLiteral("key"), QStringLiteral("k")}), 'K');
    EXPECT_TRUE(edit->text().isEmpty());
}

TEST_F(XcbPromptFixture, WordPromptTakesTypingFromTheServer) {
    focusElsewhere();
    if (IsSkipped() || HasFatalFailure())
        return;
    TModalWord prompt(session, forms);
    prompt.OneWord->clear();
    prompt.AnswerPhase = PhaseWords;
    session.LoopIndex = 7;
    EXPECT_EQ(
        runWithXdotool(prompt, QStringLiteral("key --delay 20 l e t t e r s Return").split(' ')),
        2);
    EXPECT_FALSE(prompt.IsAbortKey());
    EXPECT_EQ(session.rec.TrialAnswer[PhaseWords][7], QStringLiteral("LETTE"));

    // The answer at index 8 is preset, so the check below shows that aborting with alt+F4 after
    // typing abc leaves it as it was.
    session.rec.TrialAnswer[PhaseWords][8] = QStringLiteral("KEEP");
    session.LoopIndex = 8;
    EXPECT_EQ(runWithXdotool(prompt, QStringLiteral("key --delay 20 a b c alt+F4").split(' ')), 2);
    EXPECT_TRUE(prompt.IsAbortKey());
    EXPECT_EQ(session.rec.TrialAnswer[PhaseWords][8], QStringLiteral("KEEP"));
}
