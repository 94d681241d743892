/*
 * Builds the data base and every long-lived window from one Session, storing each new pointer in
 * the shared Forms table as soon as it exists, and destroys them last-created first. It also
 * switches the print, file and input dialogs to their real, interactive forms and installs the
 * presenter that turns the program's messages into Qt message boxes.
 */
#include "AppWindows.h"

#include "DataBase.h"
#include "FileDialog.h"
#include "MessageBox.h"
#include "PrintDialog.h"
#include "Session.h"
#include "TChoosFrm.h"
#include "TDBLoadForm.h"
#include "TDBaseForm.h"
#include "TMainForm.h"
#include "TModalKey.h"
#include "TModalWord.h"
#include "TTestForm.h"
#include "TVeriParam.h"
#include "TViewForm.h"
#include "TWheel.h"

#include <QApplication>
#include <QMessageBox>

namespace zeltran {

// Owns the data base and windows; `forms` holds only non-owning copies of these pointers.
struct AppWindows::Owned {
    std::unique_ptr<DataBase> db;
    std::unique_ptr<TMainForm> mainForm;
    std::unique_ptr<TModalKey> modalKey;
    std::unique_ptr<TWheel> wheel;
    std::unique_ptr<TChoosFrm> choosFrm;
    std::unique_ptr<TModalWord> modalWord;
    std::unique_ptr<TTestForm> testForm;
    std::unique_ptr<TVeriParam> veriParam;
    std::unique_ptr<TDBaseForm> dbaseForm;
    std::unique_ptr<TDBLoadForm> dbLoadForm;
    std::unique_ptr<TViewForm> viewForm;
};

// Each window receives `forms` while it is still being filled, so a constructor finds only the
// entries made before it: the data base first, then the windows in this order.
AppWindows::AppWindows(Session& s) : m_owned(std::make_unique<Owned>()) {
    Owned& o = *m_owned;
    o.db = std::make_unique<DataBase>(s);
    forms.Db = o.db.get();
    o.mainForm = std::make_unique<TMainForm>(s, forms);
    forms.MainForm = o.mainForm.get();
    o.modalKey = std::make_unique<TModalKey>(s, forms);
    forms.ModalKey = o.modalKey.get();
    o.wheel = std::make_unique<TWheel>(s, forms);
    forms.Wheel = o.wheel.get();
    o.choosFrm = std::make_unique<TChoosFrm>(s, forms);
    forms.ChoosFrm = o.choosFrm.get();
    o.modalWord = std::make_unique<TModalWord>(s, forms);
    forms.ModalWord = o.modalWord.get();
    o.testForm = std::make_unique<TTestForm>(s, forms);
    forms.TestForm = o.testForm.get();
    o.veriParam = std::make_unique<TVeriParam>(s, forms);
    forms.VeriParam = o.veriParam.get();
    o.dbaseForm = std::make_unique<TDBaseForm>(s, forms);
    forms.DBaseForm = o.dbaseForm.get();
    o.dbLoadForm = std::make_unique<TDBLoadForm>(s, forms);
    forms.DBLoadForm = o.dbLoadForm.get();
    o.viewForm = std::make_unique<TViewForm>(s, forms);
    forms.ViewForm = o.viewForm.get();
}

// The resets run in reverse creation order, so every window is destroyed while the data base and
// the windows made before it still exist.
AppWindows::~AppWindows() {
    Owned& o = *m_owned;
    o.viewForm.reset();
    o.dbLoadForm.reset();
    o.dbaseForm.reset();
    o.veriParam.reset();
    o.testForm.reset();
    o.modalWord.reset();
    o.choosFrm.reset();
    o.wheel.reset();
    o.modalKey.reset();
    o.mainForm.reset();
    o.db.reset();
}

// FileDialog installs its name-only icon guard only when qApp exists, so this is called after the
// QApplication is created.
void InstallMessageBoxPresenter() {
    PrintDialog::setInteractive(true);
    FileDialog::setInteractive(true);
    InputBox::setInteractive(true);
    MessageBox::setPresenter([](MessageBox::Kind kind, const QString& title, const QString& text,
                                MessageBox::Buttons buttons) {
        // A key prompt waiting meanwhile lets the box have keys and mouse.
        TModalKey::QuestionScope question;
        // The box is parented to the active window; with none active it has no parent.
        QMessageBox box(QApplication::activeWindow());
        box.setText(displayText(text));
        // An empty title falls back to the program's name.
        box.setWindowTitle(title.isEmpty() ? QStringLiteral("Zeltran") : title);
        switch (kind) {
        case MessageBox::Kind::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MessageBox::Kind::Warning:
        // Questions get the same warning icon as warnings.
        case MessageBox::Kind::Question:
            box.setIcon(QMessageBox::Warning);
            break;
        case MessageBox::Kind::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        }
        switch (buttons) {
        case MessageBox::Buttons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MessageBox::Buttons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case MessageBox::Buttons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case MessageBox::Buttons::YesCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
            break;
        case MessageBox::Buttons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        }
        // Yes, No and Cancel map directly; Ok and any other result read as Ok.
        switch (box.exec()) {
        case QMessageBox::Yes:
            return MessageBox::Answer::Yes;
        case QMessageBox::No:
            return MessageBox::Answer::No;
        case QMessageBox::Cancel:
            return MessageBox::Answer::Cancel;
        default:
            return MessageBox::Answer::Ok;
        }
    });
}

} // namespace zeltran
