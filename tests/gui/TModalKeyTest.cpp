// The key prompt under a running event loop, with keys arriving at the
// full-screen test screen as the window system sends them.
#include "TModalKey.h"
#include "AppWindows.h"
#include "FileDialog.h"
#include "MessageBox.h"
#include "PrintDialog.h"
#include "PromptDriver.h"
#include "WhenModal.h"

#include <QAction>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>

using namespace zeltran;
using namespace zeltran::test;

namespace {

// Counts what reaches a window past the prompt.
struct InputCounter : QObject {
    int keys = 0;
    int mouse = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress)
            ++keys;
        if (e->type() == QEvent::MouseButtonPress)
            ++mouse;
        return false;
    }
};

struct ModalKeyFixture : TestScreenFixture {
    std::unique_ptr<TModalKey> prompt;
    void SetUp() override {
        TestScreenFixture::SetUp();
        prompt = std::make_unique<TModalKey>(session, forms);
        forms.ModalKey = prompt.get();
    }
    void TearDown() override {
        prompt.reset();
        TestScreenFixture::TearDown();
    }
    int run(const QList<KeyStep>& steps) { return runPrompt(*prompt, screenWindow(), steps); }
};

} // namespace

TEST_F(ModalKeyFixture, AKeyInsideTheLockOutIsRecordedButDoesNotClose) {
    EXPECT_EQ(prompt->Timer1->interval(), 50);
    bool stillWaiting = false;
    // Called before the key after the lock-out: the first key was recorded
    // and the prompt still waits.
    const auto check = [&] {
        stillWaiting = prompt->isPrompting();
        EXPECT_EQ(prompt->LastKey, 'X');
    };
    const int result =
        runPrompt(*prompt, screenWindow(), {{Qt::Key_X, {}, true}, {Qt::Key_K}}, check);
    EXPECT_TRUE(stillWaiting);
    EXPECT_EQ(result, 'K');
    EXPECT_EQ(prompt->LastKey, 'K');
    EXPECT_EQ(prompt->result(), 'K');
}

TEST_F(ModalKeyFixture, ArrowsTurnIntoLettersExceptLeftAndRightWhilePaused) {
    struct Case {
        int qtKey;
        bool paused;
        int result;
    };
    const Case cases[] = {
        {Qt::Key_Left, false, 'L'}, {Qt::Key_Left, true, 37},  {Qt::Key_Right, false, 'R'},
        {Qt::Key_Right, true, 39},  {Qt::Key_Up, false, 'U'},  {Qt::Key_Up, true, 'U'},
        {Qt::Key_Down, false, 'D'}, {Qt::Key_Down, true, 'D'}, {Qt::Key_A, true, 'A'},
        {Qt::Key_Space, false, 32}, {Qt::Key_Pause, true, 19}, {Qt::Key_7, false, '7'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "Qt key 0x" << std::hex << c.qtKey << (c.paused ? " paused" : ""));
        prompt->Paused = c.paused;
        EXPECT_EQ(run({{c.qtKey}}), c.result);
        EXPECT_EQ(prompt->LastKey, c.result);
        EXPECT_EQ(prompt->LastShift, 0);
        EXPECT_FALSE(prompt->IsAbortKey());
    }
}

// The trial loop's view of the prompt: a source of keys given the pause.
TEST_F(ModalKeyFixture, AsAKeySourceItSetsThePauseAndReportsTheKey) {
    const KeySource source = prompt->keySource();
    for (const bool paused : {true, false}) {
        QTimer driver;
        driver.setInterval(2);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (prompt->isPrompting() && !prompt->Timer1->isActive())
                QTest::simulateEvent(screenWindow(), true, Qt::Key_Right, Qt::ControlModifier,
                                     QString(), false);
        });
        driver.start();
        QTimer::singleShot(5000, prompt.get(), &TModalKey::cancel);
        const KeyPress k = source(paused);
        EXPECT_EQ(prompt->Paused, paused);
        EXPECT_EQ(k, (KeyPress{uint16_t(paused ? 39 : 'R'), ShiftBit::Ctrl}));
    }
}

TEST_F(ModalKeyFixture, EscAborts) {
    EXPECT_EQ(run({{Qt::Key_Escape}}), 27);
    EXPECT_TRUE(prompt->IsAbortKey());
    EXPECT_TRUE(IsAbortKey(*prompt));
}

// Alt is a key like any other: it ends the prompt; the caller, seeing no
// answer, asks again, and F4 pressed with Alt still held then aborts.
TEST_F(ModalKeyFixture, AltF4AbortsOnTheNextPromptAfterAlt) {
    EXPECT_EQ(run({{Qt::Key_Alt, {}, false, true}}), 18);
    EXPECT_EQ(prompt->LastShift, ShiftBit::Alt);
    EXPECT_FALSE(prompt->IsAbortKey());
    EXPECT_EQ(run({{Qt::Key_F4, Qt::AltModifier, false, true}}), 115);
    EXPECT_EQ(prompt->LastShift, ShiftBit::Alt);
    EXPECT_TRUE(prompt->IsAbortKey());
    // Ctrl+Alt+F4 is no abort.
    EXPECT_EQ(run({{Qt::Key_F4, Qt::AltModifier | Qt::ControlModifier, false, true}}), 115);
    EXPECT_FALSE(prompt->IsAbortKey());
    QTest::simulateEvent(screenWindow(), false, Qt::Key_Alt, {}, QString(), false);
}

TEST_F(ModalKeyFixture, ShiftedKeyReportsItsShiftState) {
    EXPECT_EQ(run({{Qt::Key_Shift, {}, true}, {Qt::Key_Exclam, Qt::ShiftModifier, false, true}}),
              '1');
    EXPECT_EQ(prompt->LastShift, ShiftBit::Shift);
}

// While the prompt waits, the test screen gets neither keys nor clicks, its
// shortcuts do not fire, and its focused controls take no typing; afterwards
// everything reaches it again.
TEST_F(ModalKeyFixture, ThePromptTakesTheKeyboardFromTheTestScreen) {
    auto* edit = new QLineEdit(wheel.get());
    edit->show();
    edit->setFocus();
    auto* action = new QAction(wheel.get());
    action->setShortcut(QKeySequence(Qt::Key_F2));
    wheel->addAction(action);
    QSignalSpy triggered(action, &QAction::triggered);
    InputCounter counter;
    wheel->installEventFilter(&counter);
    edit->installEventFilter(&counter);

    const auto click = [&] {
        QTest::mouseClick(screenWindow(), Qt::LeftButton, {}, QPoint(50, 50));
    };
    const int result =
        runPrompt(*prompt, screenWindow(),
                  {{Qt::Key_F2, {}, true}, {Qt::Key_Q, {}, true}, {Qt::Key_F2}}, click);
    EXPECT_EQ(result, 113); // F2
    EXPECT_EQ(triggered.count(), 0);
    EXPECT_EQ(counter.keys, 0);
    EXPECT_EQ(counter.mouse, 0);
    EXPECT_TRUE(edit->text().isEmpty());

    // The prompt is gone: the screen and its controls work as before.
    QTest::keyClick(screenWindow(), Qt::Key_Q);
    EXPECT_EQ(edit->text(), QStringLiteral("q"));
    QTest::keyClick(screenWindow(), Qt::Key_F2);
    EXPECT_EQ(triggered.count(), 1);
    click();
    EXPECT_GT(counter.mouse, 0);
    wheel->removeEventFilter(&counter);
    edit->removeEventFilter(&counter);
}

// The prompt takes keys however they come: also when sent straight to a
// control, and with no window of the program active.
TEST_F(ModalKeyFixture, KeysSentToAControlReachThePrompt) {
    auto* edit = new QLineEdit(wheel.get());
    edit->show();
    bool sent = false;
    QTimer driver;
    driver.setInterval(2);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (!sent && prompt->isPrompting() && !prompt->Timer1->isActive()) {
            sent = true;
            QTest::keyClick(edit, Qt::Key_S);
        }
    });
    driver.start();
    QTimer::singleShot(5000, prompt.get(), &TModalKey::cancel);
    EXPECT_EQ(prompt->exec(), 'S');
    EXPECT_TRUE(edit->text().isEmpty());
}

TEST_F(ModalKeyFixture, EndedFromOutsideItCountsAsAbort) {
    prompt->LastKey = 'A';
    QTimer::singleShot(10, prompt.get(), &TModalKey::cancel);
    EXPECT_EQ(prompt->exec(), 27);
    EXPECT_TRUE(prompt->IsAbortKey());
    EXPECT_FALSE(prompt->isPrompting());
    // The lock-out runs again at every prompt, and the last key is kept.
    prompt->LastKey = 'B';
    EXPECT_FALSE(prompt->Timer1->isActive());
    QObject::connect(prompt.get(), &TModalKey::prompted, prompt.get(), [&] {
        EXPECT_TRUE(prompt->Timer1->isActive());
        EXPECT_EQ(prompt->LastKey, 'B');
        prompt->cancel();
    });
    EXPECT_EQ(prompt->readKey(), (KeyPress{vk::Escape, 0}));
    EXPECT_FALSE(prompt->isVisible()); // it never appears
}

// A question box that opens while the prompt waits (the window closed in the
// middle of a test) takes the examiner's click and key like any other.
TEST_F(ModalKeyFixture, AQuestionOpenedWhileThePromptWaitsCanBeAnswered) {
    InstallMessageBoxPresenter();
    for (const bool byMouse : {true, false}) {
        SCOPED_TRACE(byMouse ? "click on Yes" : "Enter");
        std::optional<bool> answer;
        QTimer::singleShot(100, prompt.get(), [&] {
            answer = MessageBox::askYesNo(QStringLiteral("Are you sure you want to finish?"));
            prompt->cancel();
        });
        whenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            if (byMouse)
                QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
            else
                QTest::keyClick(box, Qt::Key_Return);
        });
        // Nothing may hang: whatever still waits is closed.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (QWidget* m = QApplication::activeModalWidget())
                m->close();
            prompt->cancel();
        });
        guard.start(8000);
        prompt->exec();
        EXPECT_EQ(answer, std::optional<bool>(true));
        // The prompt has its keys back afterwards.
        EXPECT_EQ(TModalKey::waitingPrompt(), nullptr);
    }
    MessageBox::setPresenter(nullptr);
    FileDialog::setInteractive(false);
    InputBox::setInteractive(false);
    PrintDialog::setInteractive(false);
}
