/*
 * Shows and edits the personal row of one subject, m_persIndex, from the database. load() fills
 * the fields and enables them only when the database is open, personal details are available and a
 * subject is chosen. FieldEdited marks the window dirty, and flush() writes the fields back when a
 * field is left, the subject changes, the database closes or the window hides. m_loading keeps
 * load's own setText calls from counting as edits, and m_flushing stops a second flush while the
 * names list posts a pending name row.
 */
#include "TDBaseForm.h"

#include "Forms.h"
#include "MessageBox.h"
#include "NamesTableModel.h"
#include "Schema.h"
#include "Session.h"
#include "TMainForm.h"
#include "TNamesListBox.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zeltran {

namespace {
// Used both to show and to parse birth dates, matching the input mask's day/month/year layout.
const QString DateFormat = QStringLiteral("dd/MM/yyyy");

// Memos keep the CR LF line breaks of the exchange files; the edit boxes
// show plain line feeds.
QString shown(const QString& stored) {
    // For example, "a\r\nb" is shown as "a\nb", and stored() turns it back into "a\r\nb".
    QString t = stored;
    return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
QString stored(const QString& shownText) {
    QString t = shownText;
    return t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// Tab moves to the next field instead of typing a tab; the height is the given number of text
// lines plus 12 pixels for frame and margins.
QPlainTextEdit* memo(QWidget* parent, const char* name, int lines) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setTabChangesFocus(true);
    m->setFixedHeight(m->fontMetrics().lineSpacing() * lines + 12);
    return m;
}
} // namespace

TDBaseForm::TDBaseForm(Session& session, Forms& forms, QWidget* parent)
    : QDialog(parent), m_session(session), m_forms(forms) {
    setObjectName(QStringLiteral("DBaseForm"));
    setWindowTitle(QStringLiteral("Personal"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(false);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    edBirthDate = new QLineEdit(this);
    edBirthDate->setObjectName(QStringLiteral("edBirthDate"));
    edBirthDate->setInputMask(QStringLiteral("00/00/0000;_"));
    edBirthDate->setMaximumWidth(110);
    mmAddress = memo(this, "mmAddress", 3);
    edPhone = new QLineEdit(this);
    edPhone->setObjectName(QStringLiteral("edPhone"));
    edPhone->setMaxLength(schema::PhoneWidth);
    edRefPhysic = new QLineEdit(this);
    edRefPhysic->setObjectName(QStringLiteral("edRefPhysic"));
    edRefPhysic->setMaxLength(schema::RefPhysicWidth);
    mmDiagnosis = memo(this, "mmDiagnosis", 3);
    mmComments = memo(this, "mmComments", 3);
    mmPrevTests = memo(this, "mmPrevTests", 3);
    form->addRow(QStringLiteral("Birth Date"), edBirthDate);
    form->addRow(QStringLiteral("Address"), mmAddress);
    form->addRow(QStringLiteral("Phone #"), edPhone);
    form->addRow(QStringLiteral("Ref. Physician "), edRefPhysic);
    form->addRow(QStringLiteral("Diagnosis"), mmDiagnosis);
    form->addRow(QStringLiteral("Comments"), mmComments);
    form->addRow(QStringLiteral("Previous tests"), mmPrevTests);

    btFinish = new QPushButton(QStringLiteral("Close"), this);
    btFinish->setObjectName(QStringLiteral("btFinish"));
    btFinish->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btFinish);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The width is fixed at 460 pixels and the height at the layout's natural height.
    setFixedSize(460, sizeHint().height());

    connect(btFinish, &QPushButton::clicked, this, &TDBaseForm::btFinishClick);
    // textEdited fires only on typing, not on setText, so loading never marks the line edits
    // dirty; editingFinished writes them.
    for (QLineEdit* e : {edBirthDate, edPhone, edRefPhysic}) {
        connect(e, &QLineEdit::textEdited, this, &TDBaseForm::FieldEdited);
        connect(e, &QLineEdit::editingFinished, this, &TDBaseForm::flush);
    }
    // textChanged also fires on setPlainText, which is why FieldEdited checks m_loading; the memos
    // are written on focus-out through the event filter.
    for (QPlainTextEdit* m : {mmAddress, mmDiagnosis, mmComments, mmPrevTests}) {
        connect(m, &QPlainTextEdit::textChanged, this, &TDBaseForm::FieldEdited);
        m->installEventFilter(this);
    }
    if (m_forms.Db)
        connect(m_forms.Db, &DataBase::aboutToClose, this, &TDBaseForm::DataBaseClosing);
    // m_persIndex is still 0 here, so the fields start empty and disabled under the caption
    // "Personal".
    load();
}

TDBaseForm::~TDBaseForm() = default;

void TDBaseForm::setNamesList(TNamesListBox* list) {
    if (m_namesList == list)
        return;
    // The new list is connected only at the next FormShow.
    disconnect(m_link);
    m_namesList = list;
}

void TDBaseForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TDBaseForm::FormShow() {
    if (!m_namesList && m_forms.MainForm)
        m_namesList = m_forms.MainForm->NamesList;
    // Dropping the old link first keeps a single connection across repeated showings.
    disconnect(m_link);
    if (m_namesList) {
        m_link = connect(m_namesList, &TNamesListBox::currentSubjectChanged, this,
                         &TDBaseForm::linkToSubject);
        // Loads the list's current subject at once instead of waiting for the cursor to move.
        linkToSubject(m_namesList->currentPersIndex());
    }
    if (m_forms.MainForm)
        move(m_forms.MainForm->frameGeometry().topLeft() + QPoint(10, 10));
}

void TDBaseForm::hideEvent(QHideEvent* event) {
    // Writing before the hide makes every way of closing the window save what was typed.
    flush();
    QDialog::hideEvent(event);
}

void TDBaseForm::btFinishClick() {
    // A birth date that is no date is not dropped without a word.
    QDate date;
    if (edBirthDate->isEnabled() && !birthDateText(&date)) {
        // birthDateText fails only when digits were typed that make no date, e.g. "31/02/1980"; on
        // Yes, the close goes through hideEvent and flush, which keeps the stored date.
        if (!MessageBox::askYesNo(QStringLiteral("The birth date %1 is not a valid date.\n\r"
                                                 "Close and keep the stored birth date?")
                                      .arg(edBirthDate->text()))) {
            edBirthDate->setFocus();
            return; // the examiner corrects it
        }
    }
    close();
}

bool TDBaseForm::eventFilter(QObject* watched, QEvent* event) {
    // Only the four memos have this filter installed; the event is still passed on.
    if (event->type() == QEvent::FocusOut)
        flush();
    return QDialog::eventFilter(watched, event);
}

void TDBaseForm::linkToSubject(int32_t persIndex) {
    // A subject with unsaved edits still goes through flush and load, even when it is the same
    // subject.
    if (persIndex == m_persIndex && !m_dirty)
        return;
    flush();
    m_persIndex = persIndex;
    load();
}

void TDBaseForm::DataBaseClosing() {
    flush();
    // With no subject, load clears the fields and disables them before the database goes away.
    m_persIndex = 0;
    load();
}

void TDBaseForm::load() {
    m_loading = true;
    DataBase* db = m_forms.Db;
    const bool usable = db && db->isOpen() && m_session.PersonalAvailable && m_persIndex > 0;
    const PersonalDetails d =
        usable ? db->LoadPersonal(m_persIndex).value_or(PersonalDetails{}) : PersonalDetails{};
    edBirthDate->setText(d.BirthDate.isValid() ? d.BirthDate.toString(DateFormat) : QString());
    edBirthDate->setCursorPosition(0); // typing into the mask starts at the day
    mmAddress->setPlainText(shown(d.Address));
    edPhone->setText(d.PhoneNum);
    edRefPhysic->setText(d.RefPhysic);
    mmDiagnosis->setPlainText(shown(d.Diagnosis));
    mmComments->setPlainText(shown(d.Comments));
    mmPrevTests->setPlainText(shown(d.PrevTests));
    for (QWidget* w : std::initializer_list<QWidget*>{edBirthDate, mmAddress, edPhone, edRefPhysic,
                                                      mmDiagnosis, mmComments, mmPrevTests})
        w->setEnabled(usable);
    // Whose details these are: the caption names the subject.
    QString whose;
    // The database name is preferred; a subject not yet written is named from the names list's
    // model instead.
    if (db && db->isOpen() && m_persIndex > 0) {
        if (const auto name = db->FindSubject(m_persIndex))
            whose =
                (name->FirstName.trimmed() + QLatin1Char(' ') + name->LastName.trimmed()).trimmed();
        else if (m_namesList && m_namesList->namesModel()) {
            NamesTableModel* names = m_namesList->namesModel();
            const int row = names->rowOfSubject(m_persIndex);
            if (row >= 0)
                whose = names->lastNameAt(row).trimmed();
        }
    }
    setWindowTitle(m_persIndex > 0
                       ? QStringLiteral("Personal: %1 (patient ID %2)")
                             .arg(whose.isEmpty() ? QStringLiteral("new subject") : whose)
                             .arg(m_persIndex)
                       : QStringLiteral("Personal"));
    // Cleared only after every field is set, because the memos' textChanged signals were ignored
    // while m_loading was true.
    m_dirty = false;
    m_loading = false;
    markBirthDate();
}

void TDBaseForm::FieldEdited() {
    if (m_loading)
        return;
    m_dirty = true;
    markBirthDate();
}

bool TDBaseForm::birthDateText(QDate* date) const {
    // A blank field gives a null date and counts as valid; otherwise the full text must parse,
    // e.g. "12/05/1980" passes and "31/02/1980" fails.
    const QString digits = edBirthDate->text().remove(QLatin1Char('/')).trimmed();
    if (digits.isEmpty()) {
        *date = QDate();
        return true;
    }
    *date = QDate::fromString(edBirthDate->text(), DateFormat);
    return date->isValid();
}

void TDBaseForm::markBirthDate() {
    QDate d;
    edBirthDate->setStyleSheet(birthDateText(&d) ? QString() : QStringLiteral("color: red"));
}

void TDBaseForm::flush() {
    // Nothing is written during load, while a post is in progress, or without a subject.
    if (!m_dirty || m_loading || m_flushing || m_persIndex <= 0)
        return;
    DataBase* db = m_forms.Db;
    if (!db || !db->isOpen() || !m_session.PersonalAvailable)
        return;
    // Personal details never precede their name: a name row not written yet
    // is written first, and one that is dropped takes them along.
    const int32_t p = m_persIndex;
    // If the subject has no name row yet, the names list posts it first; if the post moves to
    // another subject or does not write the row, nothing is written and m_dirty stays set.
    if (!db->FindSubject(p)) {
        if (m_namesList) {
            m_flushing = true;
            m_namesList->post();
            m_flushing = false;
        }
        if (m_persIndex != p || !db->FindSubject(p))
            return;
    }
    PersonalDetails d;
    // An unfinished date keeps the stored one until it is a real date.
    if (!birthDateText(&d.BirthDate)) {
        // If there is no stored row, the birth date stays null.
        if (const auto old = db->LoadPersonal(m_persIndex))
            d.BirthDate = old->BirthDate;
    }
    d.Address = stored(mmAddress->toPlainText());
    d.PhoneNum = edPhone->text();
    d.RefPhysic = edRefPhysic->text();
    d.Diagnosis = stored(mmDiagnosis->toPlainText());
    d.Comments = stored(mmComments->toPlainText());
    d.PrevTests = stored(mmPrevTests->toPlainText());
    // m_dirty is cleared only on a successful save, so a failed save is tried again at the next
    // trigger.
    if (db->SavePersonal(m_persIndex, d).ok())
        m_dirty = false;
}

} // namespace zeltran
