#pragma once
// The help window: one help text at a time, shown modally. The arrow and
// paging keys scroll it; any other key closes it.

#include <QDialog>
#include <QString>

class QTextEdit;

namespace zeltran {

class Session;

class THelpForm : public QDialog {
    Q_OBJECT
public:
    // folder is the working folder the help file name is relative to.
    explicit THelpForm(const QString& folder, QWidget* parent = nullptr);

    QTextEdit* RichEdit1 = nullptr;
    // The file shown, as named by the caller ("Help/General.hlp").
    QString HelpFileName;

    // Loads HelpFileName into RichEdit1, from its top. False when it cannot
    // be read (nothing is shown then).
    bool LoadHelp();
    int lineCount() const { return m_lineCount; }

    // The window height for a text of that many lines.
    static int heightForLines(int lines);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void FormShow();
    void FormResize();
    void LoadFailed();

private:
    void FormKeyDown(QKeyEvent* event);

    QString m_folder;
    QString m_error;
    int m_lineCount = 0;
    bool m_shown = false;
    bool m_failed = false;
};

// Shows the help file fileName (relative to the folder, or to the session's
// working folder) modally. When it cannot be read the examiner is told and
// no window opens; returns false then.
bool ShowHelp(const QString& folder, const QString& fileName);
bool ShowHelp(const Session& session, const QString& fileName);

} // namespace zeltran
