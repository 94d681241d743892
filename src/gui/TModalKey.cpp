/*
 * Waits for one key without showing anything, by running a nested event loop inside exec() while
 * an application-wide event filter takes every key press. exec() resets the state, starts the
 * lock-out timer, makes this the waiting prompt (saving any outer one) and grabs the keyboard,
 * then blocks until done() exits the loop. The filter hands key presses to FormKeyDown, which
 * records the key and closes the prompt once the lock-out is over; mouse presses are swallowed.
 * QuestionScope, suspendPrompt and resumePrompt let another window take input for a while and then
 * give it back.
 */
#include "TModalKey.h"

#include "Forms.h"
#include "Session.h"
#include "TWheel.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

namespace zeltran {

namespace {

// The mouse, wheel, tablet and touch event types that the filter eats while prompting. Any other
// type not handled in eventFilter goes through.
bool isMouseInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TouchBegin:
        return true;
    default:
        return false;
    }
}

} // namespace

TModalKey::TModalKey(Session& session, Forms& forms, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_session(session), m_forms(forms) {
    setObjectName(QStringLiteral("ModalKey"));
    resize(148, 46);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // Single-shot, restarted by each exec(). While it is active, FormKeyDown records the key but
    // leaves the prompt open.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50);
    Timer1->setSingleShot(true);
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, &TModalKey::Timer1Timer);
}

TModalKey::~TModalKey() {
    releaseKeyboardForPrompt();
}

int TModalKey::exec() {
    // A second call during a wait does not wait. It returns the current result, which is 0 until
    // done() runs.
    if (m_loop)
        return m_result; // already waiting: one prompt at a time
    // Shown shrunk to nothing: the examiner types blind.
    resize(0, 0);
    // Reset on every call, so a result or suspension from an earlier prompt never carries over.
    m_result = 0;
    m_finished = false;
    m_suspended = false;
    Timer1->start();

    // The loop lives on this stack frame. m_loop points at it only until it is cleared below, so
    // isPrompting() is true only inside exec().
    QEventLoop loop;
    m_loop = &loop;
    // The waiting prompt works as a stack: the outer one is restored on return, so a prompt of
    // another instance that runs meanwhile does not leave s_waiting dangling.
    TModalKey* const outer = s_waiting;
    s_waiting = this;
    // The window in front when the wait began (the test screen) stays
    // under the prompt; only one opened later gets its own input.
    m_modalBefore = QApplication::activeModalWidget();
    // A filter on the application sees the events of every object before their receivers do.
    qApp->installEventFilter(this);
    grabKeyboardForPrompt();
    emit prompted();
    // A handler of prompted() may already have called done(); the loop is then skipped.
    if (!m_finished)
        loop.exec(QEventLoop::DialogExec);
    releaseKeyboardForPrompt();
    qApp->removeEventFilter(this);
    s_waiting = outer;
    m_loop = nullptr;
    Timer1->stop();

    // The loop ended without done(), for example because the program quit, so the caller gets Esc
    // and stops as on an abort.
    if (!m_finished) {
        LastKey = vk::Escape;
        LastShift = 0;
        m_result = vk::Escape;
    }
    // Keeps QDialog::result() equal to the value returned.
    setResult(m_result);
    return m_result;
}

KeyPress TModalKey::readKey() {
    exec();
    return {LastKey, LastShift};
}

// The function captures this, so it must not be called after the prompt is destroyed.
KeySource TModalKey::keySource() {
    return [this](bool paused) {
        Paused = paused;
        return readKey();
    };
}

// Outside a wait it behaves as QDialog::done. During a wait it stores the result and exits the
// nested loop, and exec() returns that value.
void TModalKey::done(int result) {
    if (!m_loop) {
        QDialog::done(result);
        return;
    }
    m_result = result;
    m_finished = true;
    m_loop->exit(result);
}

// Does nothing when no wait is running.
void TModalKey::cancel() {
    if (!m_loop)
        return;
    LastKey = vk::Escape;
    LastShift = 0;
    done(vk::Escape);
}

// After the timeout the timer is inactive, so the next key press closes the prompt.
void TModalKey::Timer1Timer() {
    Timer1->stop();
}

// Suspends only a running prompt that is not already suspended. An inner scope therefore leaves
// m_prompt null and does not resume the prompt early. The QPointer skips the resume if the prompt
// was deleted meanwhile.
TModalKey::QuestionScope::QuestionScope() {
    TModalKey* prompt = waitingPrompt();
    if (prompt && prompt->m_loop && !prompt->m_suspended) {
        m_prompt = prompt;
        prompt->suspendPrompt();
    }
}

TModalKey::QuestionScope::~QuestionScope() {
    if (m_prompt)
        m_prompt->resumePrompt();
}

// Widgets are matched by their top-level window and QWindows by the modal's native window. The
// prompt itself, and the modal that was already active when the wait began, never count.
bool TModalKey::forAnotherModal(QObject* watched) const {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == this || modal == m_modalBefore)
        return false;
    if (auto* w = qobject_cast<QWidget*>(watched))
        return w->window() == modal;
    if (auto* window = qobject_cast<QWindow*>(watched))
        return window == modal->windowHandle();
    return false;
}

bool TModalKey::eventFilter(QObject* watched, QEvent* event) {
    // When suspended, while sending unfiltered, or outside a wait, every event passes.
    if (!m_loop || m_suspended || m_unfiltered)
        return QDialog::eventFilter(watched, event);
    // A question that opened over the prompt is answered as usual.
    if (forAnotherModal(watched))
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // The key is ours, not a menu shortcut's.
        event->accept();
        return true;
    case QEvent::KeyPress:
        // Presses that arrive after done() but before the loop returns are eaten and not recorded.
        if (!m_finished)
            FormKeyDown(static_cast<QKeyEvent*>(event));
        return true;
    case QEvent::KeyRelease:
        return true;
    default:
        return isMouseInput(event->type());
    }
}

void TModalKey::FormKeyDown(QKeyEvent* event) {
    // Left and Right are turned unless Paused is set.
    const KeyPress k = KeyPressFromQt(event->key(), event->modifiers());
    LastKey = TurnArrowKey(k.key, Paused);
    LastShift = k.shift;
    // A key pressed during the lock-out stays in LastKey until the next press overwrites it.
    if (!Timer1->isActive())
        done(LastKey);
}

// Once m_suspended is set, the filter lets every event through and the keyboard grab is released.
void TModalKey::suspendPrompt() {
    m_suspended = true;
    releaseKeyboardForPrompt();
}

void TModalKey::resumePrompt() {
    m_suspended = false;
    // The grab is taken again only while exec() is still waiting.
    if (m_loop)
        grabKeyboardForPrompt();
}

void TModalKey::sendUnfiltered(QObject* receiver, QEvent* event) {
    // The old flag is restored rather than cleared, so nested sends keep the filter off until the
    // outermost one ends.
    const bool was = m_unfiltered;
    m_unfiltered = true;
    QCoreApplication::sendEvent(receiver, event);
    m_unfiltered = was;
}

void TModalKey::grabKeyboardForPrompt() {
    // The window that has the keyboard, else the test screen, else any
    // visible window of ours: the system then sends every key to it.
    QWidget* anchor = QApplication::activeWindow();
    if (!anchor && m_forms.Wheel && m_forms.Wheel->isVisible())
        anchor = m_forms.Wheel;
    if (!anchor) {
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget* w : windows) {
            // Zero-sized windows are skipped, which also excludes this prompt after its resize(0,
            // 0). The last visible window wins unless a full-screen one comes first.
            if (w->isVisible() && w != this && w->width() > 0 && w->height() > 0) {
                anchor = w;
                if (w->isFullScreen())
                    break;
            }
        }
    }
    if (!anchor)
        return;
    if (!QApplication::activeWindow())
        anchor->activateWindow();
    // Only X11 lets a client hold the keyboard; elsewhere the active window
    // has it anyway.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        anchor->grabKeyboard();
        // Remembered so that the release affects the same widget. The QPointer turns null if that
        // widget is deleted.
        m_grabber = anchor;
    }
}

// Repeated calls are harmless: the release happens only while a grabber is remembered.
void TModalKey::releaseKeyboardForPrompt() {
    if (m_grabber)
        m_grabber->releaseKeyboard();
    m_grabber = nullptr;
}

} // namespace zeltran
