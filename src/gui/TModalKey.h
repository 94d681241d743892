#pragma once
// The examiner's key prompt. It never appears on the screen: while it waits,
// it takes every key press of the application, whichever of the program's
// windows the system gives the keyboard to (usually the full-screen test
// screen), and holds the keyboard there, so the examiner can type blind.
// Mouse presses are swallowed meanwhile, as under any modal window.

#include "VirtualKeys.h"

#include <QDialog>
#include <QPointer>

#include <cstdint>

class QEventLoop;
class QKeyEvent;
class QTimer;

namespace zeltran {

class Session;
struct Forms;

class TModalKey : public QDialog {
    Q_OBJECT
public:
    TModalKey(Session& session, Forms& forms, QWidget* parent = nullptr);
    ~TModalKey() override;

    // Waits for the examiner's key and returns its code (the modal result).
    // If the wait is ended from outside (the program quits, cancel()), the
    // result is Esc, so that the caller stops as on an abort.
    int exec() override;
    // exec(), returning the key with its shift state.
    KeyPress readKey();
    // This prompt as the trial loop's source of keys (sets Paused, then reads).
    KeySource keySource();
    // Closes a running prompt with the given result.
    void done(int result) override;
    // Ends a running prompt as if Esc had been pressed.
    void cancel();
    bool isPrompting() const { return m_loop != nullptr; }

    // The prompt waiting for a key, if any.
    static TModalKey* waitingPrompt() { return s_waiting; }
    // While a question box opened during the wait (a close of the window,
    // a failure) is up, the prompt lets go of keys and mouse so that the
    // box can be answered; the prompt takes them back afterwards.
    class QuestionScope {
    public:
        QuestionScope();
        ~QuestionScope();
        QuestionScope(const QuestionScope&) = delete;
        QuestionScope& operator=(const QuestionScope&) = delete;

    private:
        QPointer<TModalKey> m_prompt;
    };

    // Esc, or F4 with Alt alone: the examiner ends the run.
    bool IsAbortKey() const { return zeltran::IsAbortKey(LastKey, LastShift); }

    // The 50 ms lock-out: a key arriving while it runs is recorded but does
    // not close the prompt (it may be a late press meant for what came before).
    QTimer* Timer1 = nullptr;
    uint16_t LastKey = 0;  // code of the last key pressed (kept across prompts)
    uint8_t LastShift = 0; // its shift state
    // Set by the answer entry while it is paused: Left and Right then pass
    // unturned, to move the answer cursor.
    bool Paused = false;

signals:
    // The prompt has started taking keys (the lock-out timer runs).
    void prompted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // One key press while prompting.
    virtual void FormKeyDown(QKeyEvent* event);
    // Lets keys and mouse through while a window opened by the prompt
    // (help) is in front, and takes them back afterwards.
    void suspendPrompt();
    void resumePrompt();
    // Sends an event past the prompt's filter (typing into its own edit box).
    void sendUnfiltered(QObject* receiver, QEvent* event);

    Session& m_session;
    Forms& m_forms;

private slots:
    void Timer1Timer();

private:
    void grabKeyboardForPrompt();
    void releaseKeyboardForPrompt();

    // Whether an event goes to a modal window that opened over the prompt.
    bool forAnotherModal(QObject* watched) const;

    static inline TModalKey* s_waiting = nullptr;
    QPointer<QWidget> m_modalBefore;
    QEventLoop* m_loop = nullptr;
    bool m_finished = false;
    bool m_suspended = false;
    bool m_unfiltered = false;
    int m_result = 0;
    QPointer<QWidget> m_grabber;
};

// The abort test of either prompt.
inline bool IsAbortKey(const TModalKey& prompt) {
    return prompt.IsAbortKey();
}

} // namespace zeltran
