#include "FileDialog.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QList>
#include <QMimeDatabase>
#include <QStyle>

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

// Icons and type names from a file's name only. Qt's own provider reads
// the first bytes of every file whose name says nothing (a data base's -wal
// and -shm): opening and closing any descriptor of a file drops every POSIX
// lock this process holds on it, SQLite's included, and another process could
// then believe it is alone on the data base and delete its live journal.
class NameOnlyIconProvider final : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override {
        QStyle* style = QApplication::style();
        switch (type) {
        case Folder:
            return style->standardIcon(QStyle::SP_DirIcon);
        case Drive:
            return style->standardIcon(QStyle::SP_DriveHDIcon);
        case Computer:
            return style->standardIcon(QStyle::SP_ComputerIcon);
        case Network:
            return style->standardIcon(QStyle::SP_DriveNetIcon);
        case Trashcan:
            return style->standardIcon(QStyle::SP_TrashIcon);
        case Desktop:
            return style->standardIcon(QStyle::SP_DesktopIcon);
        case File:
            break;
        }
        return style->standardIcon(QStyle::SP_FileIcon);
    }
    QIcon icon(const QFileInfo& info) const override { return icon(info.isDir() ? Folder : File); }
    QString type(const QFileInfo& info) const override {
        if (info.isDir())
            return QStringLiteral("Folder");
        const QMimeType mime = m_mime.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QMimeDatabase m_mime;
};

NameOnlyIconProvider& iconProvider() {
    static NameOnlyIconProvider provider;
    return provider;
}

// Every file dialog of the process, also those that Qt opens itself (the
// print dialog's "Print to file" browser), lists files by name only.
class FileDialogGuard final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::Polish)
            if (auto* dialog = qobject_cast<QFileDialog*>(watched);
                dialog && dialog->iconProvider() != &iconProvider())
                dialog->setIconProvider(&iconProvider());
        return false;
    }
};

QString chooseFile(QWidget* parent, const QString& title, const QString& filter, bool save) {
    Queue& q = files();
    q.history << title;
    if (auto answer = q.take())
        return answer->value_or(QString());
    if (!q.interactive)
        return {};
    NameOnlyIconProvider& provider = iconProvider();
    QFileDialog dialog(parent, title, FileDialog::startFolder(), qtFilter(filter));
    // Qt's own dialog: a platform's dialog would look into the files itself.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontResolveSymlinks);
    dialog.setIconProvider(&provider);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace

QString FileDialog::getOpenFileName(QWidget* parent, const QString& title, const QString& filter) {
    return chooseFile(parent, title, filter, false);
}
QString FileDialog::getSaveFileName(QWidget* parent, const QString& title, const QString& filter) {
    return chooseFile(parent, title, filter, true);
}
QString FileDialog::startFolder() {
    // Test files come and go here, away from the data base in the working
    // folder.
    const QString folder = QDir::current().filePath(QStringLiteral("Exports"));
    if (QDir().mkpath(folder))
        return folder;
    return QDir::homePath();
}
void FileDialog::setInteractive(bool on) {
    files().interactive = on;
    static FileDialogGuard* guard = nullptr;
    if (on && !guard && qApp) {
        guard = new FileDialogGuard;
        guard->setParent(qApp);
        qApp->installEventFilter(guard);
    }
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
