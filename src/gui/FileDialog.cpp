#include "FileDialog.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QList>

#include <optional>

namespace zeltran {

namespace {
struct Queue {
    bool interactive = false;
    QList<std::optional<QString>> queued; // a text, or nullopt for cancel
    QStringList history;

    // A queued answer when there is one.
    std::optional<std::optional<QString>> take() {
        if (queued.isEmpty())
            return std::nullopt;
        return queued.takeFirst();
    }
};
Queue& files() {
    static Queue q;
    return q;
}
Queue& inputs() {
    static Queue q;
    return q;
}

// Qt's filter from "Text file|*.*": "Text file (*)".
QString qtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    if (parts.size() != 2)
        return filter;
    QString pattern = parts[1];
    if (pattern == QLatin1String("*.*"))
        pattern = QStringLiteral("*");
    return parts[0] + QStringLiteral(" (") + pattern + QLatin1Char(')');
}

QString chooseFile(QWidget* parent, const QString& title, const QString& filter, bool save) {
    Queue& q = files();
    q.history << title;
    if (auto answer = q.take())
        return answer->value_or(QString());
    if (!q.interactive)
        return {};
    return save ? QFileDialog::getSaveFileName(parent, title, QString(), qtFilter(filter))
                : QFileDialog::getOpenFileName(parent, title, QString(), qtFilter(filter));
}
} // namespace

QString FileDialog::getOpenFileName(QWidget* parent, const QString& title, const QString& filter) {
    return chooseFile(parent, title, filter, false);
}
QString FileDialog::getSaveFileName(QWidget* parent, const QString& title, const QString& filter) {
    return chooseFile(parent, title, filter, true);
}
void FileDialog::setInteractive(bool on) {
    files().interactive = on;
}
void FileDialog::setNextFile(const QString& path) {
    files().queued.append(path);
}
void FileDialog::setNextCancel() {
    files().queued.append(std::nullopt);
}
void FileDialog::clearAnswers() {
    files().queued.clear();
}
const QStringList& FileDialog::history() {
    return files().history;
}
void FileDialog::clearHistory() {
    files().history.clear();
}

bool InputBox::ask(QWidget* parent, const QString& title, const QString& prompt, QString* text) {
    Queue& q = inputs();
    q.history << title + QStringLiteral(": ") + prompt;
    if (auto answer = q.take()) {
        if (!*answer)
            return false;
        *text = **answer;
        return true;
    }
    if (!q.interactive)
        return false;
    QInputDialog box(parent);
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setTextValue(*text);
    if (box.exec() != QDialog::Accepted)
        return false;
    *text = box.textValue();
    return true;
}
void InputBox::setInteractive(bool on) {
    inputs().interactive = on;
}
void InputBox::setNextText(const QString& text) {
    inputs().queued.append(text);
}
void InputBox::setNextCancel() {
    inputs().queued.append(std::nullopt);
}
void InputBox::clearAnswers() {
    inputs().queued.clear();
}
const QStringList& InputBox::history() {
    return inputs().history;
}
void InputBox::clearHistory() {
    inputs().history.clear();
}

} // namespace zeltran
