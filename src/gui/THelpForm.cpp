/*
 * A modal help window. Its first showing loads HelpFileName relative to the folder, sizes the
 * height to the text's line count and centres the window; every later resize reloads the text from
 * its top. A load that fails leaves its message in m_error for LoadFailed, which shows it and
 * closes the window, queued when the failure comes from a resize. One event filter watches both
 * the window and the text box, passing paging and arrow keys on and closing on any other key.
 * ShowHelp reads the file once before any window is made.
 */
#include "THelpForm.h"

#include "HelpText.h"
#include "MessageBox.h"
#include "Session.h"
#include "VirtualKeys.h"

#include <QKeyEvent>
#include <QMetaObject>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace zeltran {

THelpForm::THelpForm(const QString& folder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_folder(folder) {
    setObjectName(QStringLiteral("HelpForm"));
    setWindowTitle(QStringLiteral("Help"));
    resize(640, 480);

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(RichEdit1);

    // The window sees every key before the text box does.
    RichEdit1->installEventFilter(this);
    // With the filter on the window as well, a key the window receives directly also scrolls or
    // closes.
    installEventFilter(this);
}

// 10 lines give 18·10 + 60 = 240 pixels; 24 lines would give 492 and are capped at 480; a negative
// count counts as 0.
int THelpForm::heightForLines(int lines) {
    return std::min(480, 18 * std::max(lines, 0) + 60);
}

bool THelpForm::LoadHelp() {
    HelpText help;
    if (Status st = LoadHelpText(HelpFilePath(m_folder, HelpFileName), help); !st) {
        m_error = st.message();
        return false;
    }
    if (help.html)
        RichEdit1->setHtml(help.text);
    else
        RichEdit1->setPlainText(help.text);
    RichEdit1->verticalScrollBar()->setValue(0);
    RichEdit1->horizontalScrollBar()->setValue(0);
    m_lineCount = help.lineCount;
    return true;
}

void THelpForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // FormShow runs only at the first showing; until then m_shown keeps resizes from reloading the
    // text.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void THelpForm::FormShow() {
    if (!LoadHelp()) {
        LoadFailed();
        return;
    }
    // The width is kept and the height follows the line count; the window is then centred on its
    // screen's available area.
    resize(width(), heightForLines(m_lineCount));
    if (const QScreen* scr = screen())
        move(scr->availableGeometry().center() - rect().center());
    RichEdit1->setFocus();
}

void THelpForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (m_shown)
        FormResize();
}

void THelpForm::FormResize() {
    // The text is read again, from its top.
    if (!m_failed && !LoadHelp()) {
        m_failed = true;
        QMetaObject::invokeMethod(this, &THelpForm::LoadFailed, Qt::QueuedConnection);
    }
}

void THelpForm::LoadFailed() {
    m_failed = true;
    MessageBox::error(m_error);
    close();
}

bool THelpForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const uint16_t code = VirtualKeyFromQt(key->key(), key->modifiers());
        // Keys mapped into the range vk::Prior to vk::Down go on: for the window the event is not
        // taken, for the text box the base filter lets it through so the box scrolls. Every other
        // key is taken here and closes the window.
        if (code >= vk::Prior && code <= vk::Down)
            return watched == this ? false : QDialog::eventFilter(watched, event);
        FormKeyDown(key);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void THelpForm::FormKeyDown(QKeyEvent*) {
    close();
}

bool ShowHelp(const QString& folder, const QString& fileName) {
    // Read first, so that a missing file opens no empty window.
    HelpText probe;
    if (Status st = LoadHelpText(HelpFilePath(folder, fileName), probe); !st) {
        MessageBox::error(st.message());
        return false;
    }
    // The window reads the file again when it is shown.
    auto* form = new THelpForm(folder);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->HelpFileName = fileName;
    form->exec();
    return true;
}

bool ShowHelp(const Session& session, const QString& fileName) {
    return ShowHelp(session.WorkDir, fileName);
}

} // namespace zeltran
