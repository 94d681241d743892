#pragma once
// Every file chosen by the examiner goes through here, beside MessageBox and
// PrintDialog. The program switches on the real dialogs; without them (tests)
// the answers come from a queue: a file name, or cancel. A queued answer
// wins over the real dialog.

#include <QString>
#include <QStringList>

class QWidget;

namespace zeltran {

class FileDialog {
public:
    // The file to read; empty when cancelled.
    static QString getOpenFileName(QWidget* parent, const QString& title, const QString& filter);
    // The file to write; empty when cancelled. The real dialog asks before
    // an existing file is overwritten.
    static QString getSaveFileName(QWidget* parent, const QString& title, const QString& filter);

    // Where the real dialogs start: the folder "Exports" in the working
    // folder (made when missing). They never list a folder by reading its
    // files, so a data base's files are never opened outside SQLite.
    static QString startFolder();

    static void setInteractive(bool on);
    // Queued answers, first in first out. With none queued and no real
    // dialog, the dialog is cancelled.
    static void setNextFile(const QString& path);
    static void setNextCancel();
    static void clearAnswers();
    // The titles of the dialogs shown since the last clear.
    static const QStringList& history();
    static void clearHistory();
};

// The one-line input box: a title, a prompt and a default text.
class InputBox {
public:
    // True with the text entered (*text holds the default on the way in);
    // false when cancelled, *text unchanged.
    static bool ask(QWidget* parent, const QString& title, const QString& prompt, QString* text);

    static void setInteractive(bool on);
    // Queued answers: a text to enter, or cancel.
    static void setNextText(const QString& text);
    static void setNextCancel();
    static void clearAnswers();
    // "title: prompt" of every box shown since the last clear.
    static const QStringList& history();
    static void clearHistory();
};

} // namespace zeltran
