/*
 * Routes every message through one shared state. Each message is appended to the history and
 * passed to the observer before it is answered. The answer comes from the installed presenter if
 * there is one, otherwise from the queue of prepared answers, otherwise from a default chosen by
 * the button set.
 */
#include "MessageBox.h"

#include <QList>

namespace zeltran {

namespace {
struct State {
    MessageBox::Presenter presenter;
    QList<MessageBox::Answer> queued;
    QList<MessageBox::Shown> history;
    std::function<void(const MessageBox::Shown&)> observer;
};
State& state() {
    static State s;
    return s;
}

MessageBox::Answer present(MessageBox::Kind kind, const QString& title, const QString& text,
                           MessageBox::Buttons buttons) {
    State& s = state();
    MessageBox::Shown shown{kind, text, title};
    s.history.append(shown);
    if (s.observer)
        s.observer(shown);
    // With a presenter installed, queued answers are left untouched, so they wait for a later call
    // made without one.
    if (s.presenter)
        return s.presenter(kind, title, text, buttons);
    if (!s.queued.isEmpty())
        return s.queued.takeFirst();
    // Ok and OkCancel answer Ok, and the three sets with Yes answer Yes. The final return is
    // reached only for a value outside the enum.
    switch (buttons) {
    case MessageBox::Buttons::Ok:
    case MessageBox::Buttons::OkCancel:
        return MessageBox::Answer::Ok;
    case MessageBox::Buttons::YesNo:
    case MessageBox::Buttons::YesNoCancel:
    case MessageBox::Buttons::YesCancel:
        return MessageBox::Answer::Yes;
    }
    return MessageBox::Answer::Ok;
}
} // namespace

void MessageBox::show(const QString& text, Kind kind, const QString& title) {
    present(kind, title, text, Buttons::Ok);
}

bool MessageBox::askYesNo(const QString& text, const QString& title) {
    return present(Kind::Warning, title, text, Buttons::YesNo) == Answer::Yes;
}

MessageBox::Answer MessageBox::ask(const QString& text, Buttons buttons, Kind kind,
                                   const QString& title) {
    return present(kind, title, text, buttons);
}

void MessageBox::setPresenter(Presenter presenter) { state().presenter = std::move(presenter); }
bool MessageBox::hasPresenter() { return bool(state().presenter); }
void MessageBox::setNextAnswer(Answer answer) { state().queued.append(answer); }
void MessageBox::clearAnswers() { state().queued.clear(); }
// The reference points into the shared history, so later messages or clearHistory change what the
// caller sees through it.
const QList<MessageBox::Shown>& MessageBox::history() { return state().history; }

QStringList MessageBox::texts() {
    QStringList out;
    for (const Shown& s : state().history)
        out << s.text;
    return out;
}

QString MessageBox::lastText() {
    return state().history.isEmpty() ? QString() : state().history.last().text;
}

void MessageBox::clearHistory() { state().history.clear(); }
void MessageBox::setObserver(std::function<void(const Shown&)> observer) {
    state().observer = std::move(observer);
}

QString displayText(const QString& text) {
    QString t = text;
    // Only a newline followed by a carriage return is collapsed; a lone carriage return or "\r\n"
    // stays as it is.
    t.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    return t;
}

} // namespace zeltran
