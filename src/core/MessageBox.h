#pragma once
// Every message to the examiner goes through here. The program installs a
// presenter that shows real message boxes; without one (in tests and batch
// commands) messages are recorded and questions take queued answers.

#include <QString>
#include <QStringList>

#include <functional>

namespace zeltran {

class MessageBox {
public:
    enum class Kind { Information, Warning, Error, Question };
    enum class Buttons { Ok, YesNo, YesNoCancel, OkCancel, YesCancel };
    enum class Answer { Ok, Yes, No, Cancel };

    struct Shown {
        Kind kind;
        QString text;
        QString title;
    };

    using Presenter = std::function<Answer(Kind, const QString& title, const QString& text, Buttons)>;

    // A plain message with an OK button.
    static void show(const QString& text, Kind kind = Kind::Information, const QString& title = {});
    static void error(const QString& text) { show(text, Kind::Error); }
    // A warning with Yes and No; true for Yes.
    static bool askYesNo(const QString& text, const QString& title = {});
    static Answer ask(const QString& text, Buttons buttons, Kind kind = Kind::Warning,
                      const QString& title = {});

    // The real dialogs (installed by the program); nullptr records instead.
    static void setPresenter(Presenter presenter);
    static bool hasPresenter();

    // Answers used when no presenter is installed, first in first out.
    // With none queued a question is answered with its first button's
    // positive choice (Yes / OK).
    static void setNextAnswer(Answer answer);
    static void clearAnswers();
    // What was shown since the last clear, oldest first.
    static const QList<Shown>& history();
    static QStringList texts();
    static QString lastText();
    static void clearHistory();
    // Called with every message, whether or not a presenter shows it.
    static void setObserver(std::function<void(const Shown&)> observer);
};

// Turns the program's "\n\r" line breaks into plain ones for display.
QString displayText(const QString& text);

} // namespace zeltran
