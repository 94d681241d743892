/*
 * Shows a grid of parameter rows built from the session and changes the session directly. A click
 * on a row opens a sub-dialog, flips a setting or switches the grid. The duration and delay rows
 * are edited in place, and each keystroke reaches StringGrid1SetEditText. After each change
 * UpdateParamGrid rewrites the values and FormPaint refreshes the eye, the target's enabling and
 * the front panel. The radio groups set the stimulus type, one or several phases, Global or Manual
 * and the target. OK accepts only when the letter font is installed, and records the start time.
 */
#include "TVeriParam.h"

#include "Forms.h"
#include "MessageBox.h"
#include "ParameterRules.h"
#include "RadioGroup.h"
#include "Session.h"
#include "SharedRoutines.h"
#include "SloanFace.h"
#include "TChoosFrm.h"
#include "TGrayForm.h"
#include "TMainForm.h"
#include "TSizeAdInpForm.h"
#include "TWheel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

namespace zeltran {

// The in-place editor of the duration and delay cells: every keystroke is
// taken at once, as the examiner types.
class ParamCellDelegate : public QStyledItemDelegate {
public:
    // Parented to the window, so the delegate is deleted with it.
    ParamCellDelegate(TVeriParam* owner) : QStyledItemDelegate(owner), m_owner(owner) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        // The new editor is recorded as the owner's open editor (m_editor, m_editorRow), so
        // setParamText can keep it in step with the cell.
        auto* editor = new QLineEdit(parent);
        editor->setObjectName(QStringLiteral("InplaceEdit"));
        const int row = index.row();
        QPointer<TVeriParam> owner = m_owner;
        m_owner->m_editor = editor;
        m_owner->m_editorRow = row;
        // textEdited fires only on typing, not on setText, so setParamText's own updates of the
        // editor do not come back here. The QPointer drops keystrokes once the window is gone, and
        // the editor as context ends the connection with the editor.
        QObject::connect(editor, &QLineEdit::textEdited, editor, [owner, row](const QString& text) {
            if (owner)
                owner->StringGrid1SetEditText(row, text);
        });
        return editor;
    }

private:
    TVeriParam* m_owner;
};

namespace {
// Only these two rows take typed values, and only their cells are made editable.
bool isEditedRow(int row) {
    return row == RowDuration || row == RowDelay;
}
} // namespace

TVeriParam::TVeriParam(Session& session, Forms& forms, QWidget* parent)
    : QDialog(parent), m_session(session), m_forms(forms) {
    setObjectName(QStringLiteral("VeriParam"));
    setWindowTitle(QStringLiteral("Parameters & protocols"));
    createControls();
}

// Only the delegate's connections to this window are cut. The editor's keystroke lambda is guarded
// by its QPointer instead.
TVeriParam::~TVeriParam() {
    // An editor still open closes while the grid goes: nothing of this
    // window may answer it any more.
    StringGrid1->itemDelegateForColumn(1)->disconnect(this);
}

void TVeriParam::createControls() {
    StringGrid1 = new QTableWidget(NumParamRows, 2, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setColumnWidth(0, 200);
    StringGrid1->setColumnWidth(1, 180);
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An editor opens as soon as an editable cell becomes current or a key is pressed, not only on
    // a double click.
    StringGrid1->setEditTriggers(
        QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
        QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
        QAbstractItemView::EditKeyPressed);
    StringGrid1->setItemDelegateForColumn(1, new ParamCellDelegate(this));
    for (int r = 0; r < NumParamRows; ++r) {
        StringGrid1->setRowHeight(r, 22);
        auto* label = new QTableWidgetItem;
        // Labels are enabled only: neither selectable nor editable, and painted in the button
        // colour.
        label->setFlags(Qt::ItemIsEnabled);
        label->setBackground(palette().button());
        StringGrid1->setItem(r, 0, label);
        auto* value = new QTableWidgetItem;
        value->setFlags(isEditedRow(r)
                            ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                            : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        StringGrid1->setItem(r, 1, value);
    }
    // Sized to show every row and both columns exactly (200 + 180 plus 2), since both scroll bars
    // are off.
    StringGrid1->setFixedHeight(NumParamRows * 22 + 2 * StringGrid1->frameWidth());
    StringGrid1->setFixedWidth(382 + 2 * StringGrid1->frameWidth());

    rgStimType = new RadioGroup(QString(),
                                {QStringLiteral("Sloan letters"), QStringLiteral("Tumbling Es"),
                                 QStringLiteral("Landolt Cs")},
                                this);
    rgStimType->setObjectName(QStringLiteral("rgStimType"));
    // The session's StimType is clamped to the three entries.
    rgStimType->SetItemIndex(std::clamp(m_session.StimType, 0, 2));

    ProtBox = new QGroupBox(QStringLiteral("Test sequence"), this);
    ProtBox->setObjectName(QStringLiteral("ProtBox"));
    rbJustOne = new QRadioButton(QStringLiteral("One phase"), ProtBox);
    rbJustOne->setObjectName(QStringLiteral("rbJustOne"));
    rbSeveral = new QRadioButton(QStringLiteral("Several phases"), ProtBox);
    rbSeveral->setObjectName(QStringLiteral("rbSeveral"));
    // Starts as one phase, so PhasesBox is visible.
    rbJustOne->setChecked(true);
    auto* protLayout = new QVBoxLayout(ProtBox);
    protLayout->addWidget(rbJustOne);
    protLayout->addWidget(rbSeveral);
    protLayout->addStretch();

    PhasesBox = new QGroupBox(QStringLiteral("Protocols"), this);
    PhasesBox->setObjectName(QStringLiteral("PhasesBox"));
    rbGlob = new QRadioButton(QStringLiteral("Global"), PhasesBox);
    rbGlob->setObjectName(QStringLiteral("rbGlob"));
    rbManual = new QRadioButton(QStringLiteral("Manual"), PhasesBox);
    rbManual->setObjectName(QStringLiteral("rbManual"));
    rbGlob->setChecked(true);
    RadioGroup1 = new RadioGroup(QStringLiteral("Target"),
                                 {QStringLiteral("Letter"), QStringLiteral("Word")}, PhasesBox);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->SetItemIndex(0);
    // FormPaint enables the target only in Manual mode.
    RadioGroup1->setEnabled(false);
    lbSpace = new QLabel(QStringLiteral("Letter spacing"), PhasesBox);
    lbSpace->setObjectName(QStringLiteral("lbSpace"));
    // Set before edSpaceChange is connected, so this first text does not reach the session.
    edSpace = new QLineEdit(QStringLiteral("3"), PhasesBox);
    edSpace->setObjectName(QStringLiteral("edSpace"));
    edSpace->setMaximumWidth(48);
    lbSpace->setBuddy(edSpace);
    auto* spacing = new QHBoxLayout;
    spacing->addWidget(lbSpace);
    spacing->addWidget(edSpace);
    spacing->addStretch();
    auto* protocols = new QVBoxLayout;
    protocols->addWidget(rbGlob);
    protocols->addWidget(rbManual);
    protocols->addLayout(spacing);
    auto* phasesLayout = new QHBoxLayout(PhasesBox);
    phasesLayout->addLayout(protocols, 1);
    phasesLayout->addWidget(RadioGroup1);

    OKBox = new QGroupBox(this);
    OKBox->setObjectName(QStringLiteral("OKBox"));
    Label1 = new QLabel(QStringLiteral("Are current parameter settings OK?"), OKBox);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label2 = new QLabel(QStringLiteral("Eye"), OKBox);
    Label2->setObjectName(QStringLiteral("Label2"));
    lbEye = new QLabel(OKBox);
    lbEye->setObjectName(QStringLiteral("lbEye"));
    lbEye->setAutoFillBackground(true);
    QPalette eyePalette = lbEye->palette();
    eyePalette.setColor(QPalette::Window, Qt::white);
    eyePalette.setColor(QPalette::WindowText, Qt::black);
    lbEye->setPalette(eyePalette);
    lbEye->setFrameShape(QFrame::Panel);
    lbEye->setFrameShadow(QFrame::Sunken);
    lbEye->setMinimumWidth(80);
    lbEye->setAlignment(Qt::AlignCenter);
    lbEye->setCursor(Qt::PointingHandCursor);
    lbEye->setToolTip(QStringLiteral("Click to change the eye"));
    // Mouse presses on the eye label are taken by eventFilter and cycle the eye.
    lbEye->installEventFilter(this);
    btOK = new QPushButton(QStringLiteral("OK"), OKBox);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    auto* okLayout = new QHBoxLayout(OKBox);
    okLayout->addWidget(Label1, 1);
    okLayout->addWidget(Label2);
    okLayout->addWidget(lbEye);
    okLayout->addWidget(btOK);
    OKBox->hide();

    auto* right = new QVBoxLayout;
    right->addWidget(rgStimType);
    right->addWidget(ProtBox);
    right->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(StringGrid1);
    left->addWidget(PhasesBox);
    left->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(OKBox);
    // The window takes the size of what it shows: the protocols and the
    // question box come and go.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(StringGrid1, &QTableWidget::cellClicked, this, &TVeriParam::StringGrid1Click);
    // The typed text shows the value in force again once the editor closes;
    // a duration typed too short to be shown is refused then, with a word.
    connect(
        StringGrid1->itemDelegateForColumn(1), &QAbstractItemDelegate::closeEditor, this, [this] {
            // The flag is read and cleared before UpdateParamGrid, so each refusal is reported
            // once.
            const bool refused = m_shortDurationTyped;
            m_shortDurationTyped = false;
            UpdateParamGrid();
            if (refused)
                MessageBox::show(ShortDurationMessage(refreshRate()), MessageBox::Kind::Warning);
        });
    connect(btOK, &QPushButton::clicked, this, &TVeriParam::btOKClick);
    connect(rbJustOne, &QRadioButton::toggled, this, &TVeriParam::rbJustOneClick);
    connect(rbSeveral, &QRadioButton::toggled, this, &TVeriParam::rbSeveralClick);
    connect(rbGlob, &QRadioButton::toggled, this, &TVeriParam::rbGlobClick);
    connect(rbManual, &QRadioButton::toggled, this, &TVeriParam::rbManualClick);
    connect(RadioGroup1, &RadioGroup::itemClicked, this, &TVeriParam::RadioGroup1Click);
    connect(edSpace, &QLineEdit::textChanged, this, &TVeriParam::edSpaceChange);
    connect(rgStimType, &RadioGroup::itemClicked, this, &TVeriParam::rgStimTypeClick);
}

void TVeriParam::showEvent(QShowEvent* event) {
    // FormShow runs before the base show, so the grid is filled before the window appears.
    FormShow();
    QDialog::showEvent(event);
}

bool TVeriParam::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lbEye && event->type() == QEvent::MouseButtonPress) {
        lbEyeClick();
        // The press is consumed and reaches the label no further.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TVeriParam::FormShow() {
    // With no current cell, no editor is open when the window appears, and the first click on any
    // row counts as a change of current cell.
    StringGrid1->setCurrentIndex(QModelIndex());
    for (int r = 0; r < NumParamRows; ++r)
        StringGrid1->item(r, 0)->setText(QString::fromLatin1(RowLabels[r]));
    UpdateParamGrid();
    FormPaint();
}

void TVeriParam::FormPaint() {
    RadioGroup1->setEnabled(m_session.ManualMode);
    // EyeNames has three entries; any EyeIndex above 2 shows the third.
    lbEye->setText(QString::fromLatin1(EyeNames[std::min<int>(m_session.EyeIndex, 2)]));
    if (m_forms.MainForm)
        m_forms.MainForm->RefreshSubjectForm();
    update();
}

void TVeriParam::UpdateParamGrid() {
    for (int r = 0; r < NumParamRows; ++r)
        setParamText(r, ParamRowText(m_session, r, rbManual->isChecked()));
}

QString TVeriParam::paramText(int row) const {
    // A row out of range gives an empty string.
    const QTableWidgetItem* item =
        row >= 0 && row < NumParamRows ? StringGrid1->item(row, 1) : nullptr;
    return item ? item->text() : QString();
}

void TVeriParam::setParamText(int row, const QString& text) {
    if (row < 0 || row >= NumParamRows)
        return;
    StringGrid1->item(row, 1)->setText(text);
    // An open in-place editor shows the cell's text as well.
    if (m_editor && m_editorRow == row && m_editor->text() != text)
        m_editor->setText(text);
}

int TVeriParam::stimType() const {
    return rgStimType->ItemIndex();
}

void TVeriParam::setStimType(int type) {
    type = std::clamp(type, 0, 2);
    rgStimType->SetItemIndex(type);
    // Applies the type to the session the way a click would.
    rgStimTypeClick(type);
}

int TVeriParam::target() const {
    return RadioGroup1->ItemIndex();
}

void TVeriParam::setTarget(int item) {
    // An index outside the group is ignored.
    if (item >= 0 && item < RadioGroup1->count())
        RadioGroup1->SetItemIndex(item);
}

void TVeriParam::StringGrid1Click(int row, int /*column*/) {
    switch (row) {
    case RowSizeAdjust:
        OpenSizeDialog();
        break;
    case RowPolarity:
        // Polarity swaps the foreground and background indices.
        std::swap(m_session.myForegrInd, m_session.myBackgrInd);
        break;
    case RowContrast:
        OpenGrayLevels();
        break;
    case RowTestField:
        ChangeTestField();
        return; // refreshes only when the field changed
    case RowParafoveal:
        SwitchTheGrid();
        break;
    case RowConstSize:
        m_session.ConstLetSize = !m_session.ConstLetSize;
        break;
    default:
        return; // rows 1 and 4 are edited in place
    }
    UpdateParamGrid();
    FormPaint();
}

void TVeriParam::OpenSizeDialog() {
    // Parented to the front panel, which may be null.
    TSizeAdInpForm::execute(m_session, m_forms.MainForm);
}

void TVeriParam::OpenGrayLevels() {
    TGrayForm::execute(m_session, m_forms, m_forms.MainForm);
}

void TVeriParam::ChangeTestField() {
    QInputDialog query(this);
    query.setObjectName(QStringLiteral("TestFieldQuery"));
    const QString title = QStringLiteral("Modifying test field");
    query.setWindowTitle(title);
    query.setLabelText(QStringLiteral("Enter new test field size (deg)"));
    // Starts from the text the test field row shows.
    query.setTextValue(paramText(RowTestField));
    // A window manager draws the title in a bold face beside its buttons:
    // the dialog is made wide enough that the title is never cut short.
    QFont titleFont = query.font();
    titleFont.setBold(true);
    // Example: a title 150 pixels wide gives 150 * 3 / 2 + 160 = 385 pixels.
    const int titleRoom = QFontMetrics(titleFont).horizontalAdvance(title) * 3 / 2 + 160;
    // The dialog sizes itself to its contents: widen the text box.
    if (auto* edit = query.findChild<QLineEdit*>())
        edit->setMinimumWidth(titleRoom);
    if (query.exec() != QDialog::Accepted)
        return;
    // An empty result gives "Incorrect value" and leaves the session unchanged.
    const auto field = ParseTestField(query.textValue());
    if (!field) {
        MessageBox::show(QStringLiteral("Incorrect value"), MessageBox::Kind::Warning);
        return;
    }
    // Held results are saved or discarded through the front panel before the new field is applied.
    SaveOrDiscard();
    ApplyTestField(m_session, *field);
    RelayoutWheels();
    // The new scale decides the smallest letter the screen shows sharply.
    if (m_forms.Wheel)
        m_forms.Wheel->ComputeMinSizeAdjust();
    if (m_forms.MainForm)
        m_forms.MainForm->updateDerivedState();
    UpdateParamGrid();
    // The subject must move: a test about to start must not start.
    reject();
    MessageBox::show(QStringLiteral("Re-adjust viewing distance!"), MessageBox::Kind::Warning);
}

bool TVeriParam::SelectGrid(int index) {
    // Only one switch is tried. The result says whether GridIndex now equals index, which is false
    // when the switch failed.
    if (m_session.GridIndex != index)
        SwitchTheGrid();
    return m_session.GridIndex == index;
}

void TVeriParam::SwitchTheGrid() {
    // When the switch fails, nothing is laid out again.
    if (!SwitchGrid(m_session).ok())
        return;
    RelayoutWheels();
    if (m_forms.MainForm)
        m_forms.MainForm->updateDerivedState();
}

void TVeriParam::RelayoutWheels() {
    // A new scale also decides the smallest letter the screen shows sharply.
    if (TWheel* wheel = m_forms.Wheel)
        wheel->LayOutForItsScreen();
    // The results map draws the same rings and nodes: it follows at once,
    // not only when its size next changes.
    if (TChoosFrm* map = m_forms.ChoosFrm)
        map->FormResize();
}

void TVeriParam::SaveOrDiscard() {
    // Forwarded to the front panel; its result is not used here.
    if (m_forms.MainForm)
        m_forms.MainForm->SaveOrDiscard();
}

void TVeriParam::StringGrid1SetEditText(int row, const QString& text) {
    if (!isEditedRow(row))
        return;
    if (row == RowDuration)
        m_shortDurationTyped = false;
    // A valid value goes into the session at once, so StimDuration or DelayScale changes during
    // typing, not only when the editor closes.
    if (const auto v = ParseSeconds(text)) {
        if (row == RowDuration && DurationBelowOneFrame(*v, refreshRate())) {
            // Perhaps the start of a longer number ("0.0" of "0.05"): the
            // value in force stays, and the closing editor says why.
            m_shortDurationTyped = true;
        } else {
            (row == RowDuration ? m_session.StimDuration : m_session.DelayScale) = *v;
        }
    } else if (text.length() > 1) {
        // A sign or a point alone may begin a number; anything longer that
        // is no number gives the value in force back.
        UpdateParamGrid();
    }
    // The front panel's subject form follows every keystroke.
    FormPaint();
}

double TVeriParam::refreshRate() const {
    // The test screen's display decides how short a stimulus can be.
    const QWidget* shown = m_forms.Wheel ? static_cast<const QWidget*>(m_forms.Wheel) : this;
    if (const QScreen* scr = shown->screen())
        return scr->refreshRate();
    if (const QScreen* scr = QGuiApplication::primaryScreen())
        return scr->refreshRate();
    return 0;
}

void TVeriParam::btOKClick() {
    // The start time is recorded only when the dialog is accepted.
    if (FontFaceInstalled(m_session.FontName)) {
        m_session.TestStartTime = TimeOfDayNow();
        accept();
    } else {
        MessageBox::show(QStringLiteral("Sloan letters not added to Linux fonts"),
                         MessageBox::Kind::Error);
        reject();
    }
}

void TVeriParam::rbJustOneClick() {
    // toggled fires for both buttons on a change, so this runs twice; PhasesBox is visible only
    // for one phase.
    PhasesBox->setVisible(rbJustOne->isChecked());
    FormPaint();
}

void TVeriParam::rbSeveralClick() {
    rbJustOneClick();
}

void TVeriParam::rbGlobClick(bool checked) {
    if (!checked)
        return;
    m_session.ManualMode = false;
    UpdateParamGrid();
    FormPaint();
}

void TVeriParam::rbManualClick(bool checked) {
    if (!checked)
        return;
    m_session.ManualMode = true;
    UpdateParamGrid();
    FormPaint();
}

void TVeriParam::RadioGroup1Click(int item) {
    if (m_forms.Wheel)
        m_forms.Wheel->rgTarget->SetItemIndex(item);
    // Announces the target to whoever listens, after the wheel's own group has been set.
    emit targetChosen(item);
}

void TVeriParam::edSpaceChange(const QString& text) {
    // A valid spacing is stored. Otherwise the spacing becomes 0 and the text is cleared. The
    // clear fires textChanged again with empty text, which only sets 0 once more.
    if (const auto v = ParseLetterSpacing(text)) {
        m_session.LetterSpacing = *v;
        return;
    }
    m_session.LetterSpacing = 0;
    if (!text.isEmpty())
        edSpace->clear();
}

void TVeriParam::rgStimTypeClick(int item) {
    ApplyStimType(m_session, item);
}

void TVeriParam::lbEyeClick() {
    // Cycles the eye through 0, 1, 2 and back to 0.
    m_session.EyeIndex = uint8_t((m_session.EyeIndex + 1) % 3);
    FormPaint();
}

} // namespace zeltran
