/*
 * Shows the session's size-ladder texts in a modal dialog with nothing selected. OK passes the
 * selected row, or -1 when none, to AcceptSizeChoice, and warns with the session's MinSizeAdjust
 * when that returns true. Cancel only rejects. execute builds the dialog on the stack, so it is
 * destroyed as soon as exec returns.
 */
#include "TSizeAdInpForm.h"

#include "MessageBox.h"
#include "Session.h"
#include "SizeLadder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace zeltran {

TSizeAdInpForm::TSizeAdInpForm(Session& session, QWidget* owner)
    : QDialog(owner), m_session(session) {
    setObjectName(QStringLiteral("SizeAdInpForm"));
    setWindowTitle(QStringLiteral("Size adjustment"));
    setModal(true);

    ListLabel = new QLabel(QStringLiteral("Preferred Sizes List:"), this);
    ListLabel->setObjectName(QStringLiteral("ListLabel"));
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("List"));
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    ListLabel->setBuddy(List);

    OKBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"),
                            this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // OK is the default button, so Enter in the list accepts the dialog.
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListLabel);
    layout->addWidget(List, 1);
    layout->addLayout(buttons);
    resize(240, 290);

    connect(OKBtn, &QPushButton::clicked, this, &TSizeAdInpForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TSizeAdInpForm::CancelBtnClick);
    FormCreate();
}

// The dialog lives on this function's stack and is destroyed once exec has returned its result.
int TSizeAdInpForm::execute(Session& session, QWidget* owner) {
    TSizeAdInpForm dialog(session, owner);
    return dialog.exec();
}

// Called once from the constructor, after List exists, so the entries are there before the first
// show.
void TSizeAdInpForm::FormCreate() {
    List->addItems(SizeLadderTexts(m_session));
    // Nothing is chosen until the examiner picks an entry.
    List->setCurrentRow(-1);
    List->clearSelection();
}

void TSizeAdInpForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centres the frame on the available area of its own screen after the base class has shown it.
    // Without a screen the dialog stays where it was placed.
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TSizeAdInpForm::OKBtnClick() {
    const QList<QListWidgetItem*> chosen = List->selectedItems();
    // With no selection the row is -1, and AcceptSizeChoice receives it as it is.
    const int row = chosen.isEmpty() ? -1 : List->row(chosen.first());
    if (AcceptSizeChoice(m_session, row))
        MessageBox::show(MinSizeWarningText(m_session.MinSizeAdjust), MessageBox::Kind::Warning);
    // The dialog is accepted whether or not the warning came up.
    accept();
}

void TSizeAdInpForm::CancelBtnClick() {
    reject();
}

} // namespace zeltran
