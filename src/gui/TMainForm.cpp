/*
 * The front panel: a menu, a seven-row subject form, the calibration summary and the list of
 * names, all working on one Session and the shared Forms. The subject form's editor reports every
 * keystroke to StringGrid1SetEditText, which updates the session; updateDerivedState then
 * recomputes menus, labels and Start from it. A test held in memory is guarded throughout: actions
 * that would replace it call SaveOrDiscard first, StoreHeldTest stores it as an import, as a
 * simulated test or as a plain test, and Terminate writes it to an "Unsaved-test" file that
 * offerRecoveredTest offers at the next showing. Closing asks, saves and runs RunShutdown, which
 * rejects open modal windows and emits finished.
 */
#include "TMainForm.h"

#include "AsciiExport.h"
#include "AsciiImportCommand.h"
#include "DataBase.h"
#include "FileDialog.h"
#include "Forms.h"
#include "GrayPalette.h"
#include "HelpText.h"
#include "MessageBox.h"
#include "Session.h"
#include "SessionFile.h"
#include "SharedRoutines.h"
#include "SimulatedObserver.h"
#include "StoredTests.h"
#include "TAboutBox.h"
#include "TCalibrForm.h"
#include "TChoosFrm.h"
#include "TConstsFm.h"
#include "TDBLoadForm.h"
#include "TDBaseForm.h"
#include "TGridBuild.h"
#include "THelpForm.h"
#include "TNamesGrid.h"
#include "TNamesListBox.h"
#include "TTestForm.h"
#include "TVeriParam.h"
#include "TViewForm.h"
#include "TWheel.h"
#include "TrialEngine.h"
#include "TypedNumber.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QScreen>
#include <QSoundEffect>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>

#include <cmath>

namespace zeltran {

namespace {

// One caption for each row of the subject form, in the order of SubjectRow.
const char* const RowCaptions[7] = {
    "Last Name: ", "Patient ID: ", "Test # ", "Optical Correction: ",
    "Eye: ",       "Dilated? ",    "Date: "};

// Rows up to RowOptCorr are typed in; the eye, dilation and date rows are changed by clicks or by
// the program.
enum SubjectRow { RowLastName, RowPersIndex, RowTestNum, RowOptCorr, RowEye, RowDilated, RowDate };

// The last name as the LAST_NAME column takes it: a letter first, shown in
// upper case, then up to 19 further characters of any kind as typed.
class LastNameValidator : public QValidator {
public:
    using QValidator::QValidator;
    // An empty field is Intermediate so the cell can be cleared; a first character that is not a
    // letter, or more than 20 characters, is refused. The first letter is raised in place: "smith"
    // becomes "Smith".
    State validate(QString& input, int&) const override {
        if (input.isEmpty())
            return Intermediate;
        if (!input.front().isLetter() || input.size() > 20)
            return Invalid;
        input[0] = input.front().toUpper();
        return Acceptable;
    }
};

} // namespace

// The in-place editor of the subject grid: every keystroke is taken at once.
class SubjectCellDelegate : public QStyledItemDelegate {
public:
    explicit SubjectCellDelegate(TMainForm* owner) : QStyledItemDelegate(owner), m_owner(owner) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        // Each editor is recorded in the form's m_editor, so the form can tell an edit is open;
        // the last name row also gets the validator and a 20-character limit.
        auto* editor = new QLineEdit(parent);
        editor->setObjectName(QStringLiteral("InplaceEdit"));
        editor->setFrame(false);
        const int row = index.row();
        if (row == RowLastName) {
            editor->setValidator(new LastNameValidator(editor));
            editor->setMaxLength(20);
        }
        QPointer<TMainForm> owner = m_owner;
        m_owner->m_editor = editor;
        // Only the examiner's edits raise textEdited, so the handler's own setCell calls do not
        // come back here; the QPointer keeps a late signal from reaching a deleted form.
        QObject::connect(editor, &QLineEdit::textEdited, editor, [owner, row](const QString& text) {
            if (owner)
                owner->StringGrid1SetEditText(row, text);
        });
        return editor;
    }

    // The handler writes the cell while it is edited; the caret stays put
    // unless the text really changed.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // The handler writes the cell while it is edited, which brings the view here; setting the
        // same text again would move the caret to the end.
        auto* line = static_cast<QLineEdit*>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        if (line->text() != text)
            line->setText(text);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        // The rows keep what the keystrokes left; a valid row 0 keeps its mask's case.
        auto* line = static_cast<QLineEdit*>(editor);
        // Only a different text is written, so committing an unchanged edit does not touch the
        // cell.
        if (model->data(index, Qt::EditRole).toString() != line->text())
            model->setData(index, line->text(), Qt::EditRole);
    }

private:
    TMainForm* m_owner;
};

// The menu and the controls exist before FormCreate fills the subject grid's items.
TMainForm::TMainForm(Session& session, Forms& forms, QWidget* parent)
    : QMainWindow(parent), m_session(session), m_forms(forms) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Front panel"));
    setWindowIcon(QIcon(TAboutBox::programPixmap(64)));
    resize(650, 532);
    createMenu();
    createControls();
    FormCreate();
    // Keyboard preview: the window sees every key before its controls.
    qApp->installEventFilter(this);
}

TMainForm::~TMainForm() {
    // The filter sits on the application, which outlives this window, so it is removed here.
    qApp->removeEventFilter(this);
}

void TMainForm::createMenu() {
    // Adds an action with its text and object name to a menu.
    auto add = [this](QMenu* menu, const char* text, const char* name) {
        QAction* a = menu->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    FileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    NewDBasealias1 = add(FileMenu, "New Data Base", "NewDBasealias1");
    Save1 = add(FileMenu, "&Save data", "Save1");
    FileMenu->addSeparator();
    Exit1 = add(FileMenu, "E&xit", "Exit1");
    View1 = menuBar()->addAction(QStringLiteral("&View/Save"));
    View1->setObjectName(QStringLiteral("View1"));
    Calibration = menuBar()->addAction(QStringLiteral("Calibration"));
    Calibration->setObjectName(QStringLiteral("Calibration"));
    Database1 = menuBar()->addMenu(QStringLiteral("&Data Base"));
    Database1->setObjectName(QStringLiteral("Database1"));
    ListOfNames1 = add(Database1, "&List of Names", "ListOfNames1");
    RetrieveTest1 = add(Database1, "&Retrieve Test", "RetrieveTest1");
    ImportTestInASCII1 = add(Database1, "&Import Test in ASCII", "ImportTestInASCII1");
    ExportTestInASCII1 = add(Database1, "&Export Test in ASCII", "ExportTestInASCII1");
    Database1->addSeparator();
    Consistency1 = add(Database1, "Consistency", "Consistency1");
    Parameters1 = menuBar()->addAction(QStringLiteral("&Parameters"));
    Parameters1->setObjectName(QStringLiteral("Parameters1"));
    Options = menuBar()->addMenu(QStringLiteral("&Options"));
    Options->setObjectName(QStringLiteral("Options"));
    Grid = add(Options, "Grid Construction", "Grid");
    // Grid Construction stays hidden; updateDerivedState shows it only for one particular last
    // name in the subject form.
    Grid->setVisible(false);
    FullWords = add(Options, "Entering Full Words", "FullWords");
    RandomFovealTrial1 = add(Options, "Random Foveal Trials", "RandomFovealTrial1");
    WarnNewNam = add(Options, "Warning If New Name", "WarnNewNam");
    CentFix = add(Options, "Central Fixation Mark", "CentFix");
    Options->addSeparator();
    SimulatedSubject = add(Options, "Simulated Subject", "SimulatedSubject");
    SimulatedSubject->setCheckable(true);
    // The marks at design time are no change of the session: set before the
    // options are listened to.
    for (QAction* a : {FullWords, RandomFovealTrial1, WarnNewNam, CentFix})
        a->setCheckable(true);
    RandomFovealTrial1->setChecked(true);
    WarnNewNam->setChecked(true);
    for (QAction* a : {FullWords, RandomFovealTrial1, WarnNewNam, CentFix})
        connect(a, &QAction::toggled, this, &TMainForm::OptionToggled);
    Help1 = menuBar()->addMenu(QStringLiteral("Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    General1 = add(Help1, "General", "General1");
    Calibration1 = add(Help1, "Calibration", "Calibration1");
    DataBase2 = add(Help1, "Data Base", "DataBase2");
    Parameters2 = add(Help1, "Parameters", "Parameters2");
    Options1 = add(Help1, "Options", "Options1");
    // Each help entry opens its file relative to the session's working folder; the name is
    // captured as a QString in each lambda.
    const std::pair<QAction*, const char*> helps[] = {{General1, HelpFile::General},
                                                      {Calibration1, HelpFile::Calibration},
                                                      {DataBase2, HelpFile::DataBase},
                                                      {Parameters2, HelpFile::Parameters},
                                                      {Options1, HelpFile::Options}};
    for (const auto& [action, file] : helps)
        connect(action, &QAction::triggered, this,
                [this, file = QString::fromLatin1(file)] { ShowHelp(m_session, file); });

    connect(NewDBasealias1, &QAction::triggered, this, &TMainForm::NewDBasealias1Click);
    connect(Exit1, &QAction::triggered, this, &TMainForm::Exit1Click);
    connect(Save1, &QAction::triggered, this, &TMainForm::Save1Click);
    connect(ListOfNames1, &QAction::triggered, this, &TMainForm::ListOfNames1Click);
    connect(Consistency1, &QAction::triggered, this, &TMainForm::Consistency1Click);
    connect(Parameters1, &QAction::triggered, this, &TMainForm::Parameters1Click);
    connect(Calibration, &QAction::triggered, this, &TMainForm::CalibrationClick);
    connect(Grid, &QAction::triggered, this, &TMainForm::GridClick);
    connect(SimulatedSubject, &QAction::toggled, this, &TMainForm::SimulatedSubjectClick);
    connect(View1, &QAction::triggered, this, &TMainForm::View1Click);
    connect(RetrieveTest1, &QAction::triggered, this, &TMainForm::RetrieveTest1Click);
    connect(ExportTestInASCII1, &QAction::triggered, this, &TMainForm::ExportTestInASCII1Click);
    connect(ImportTestInASCII1, &QAction::triggered, this, &TMainForm::ImportTestInASCII1Click);
}

void TMainForm::createControls() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(8);

    auto* subject = new QGroupBox(QStringLiteral("Subject form"), central);
    subject->setObjectName(QStringLiteral("GroupBox2"));
    auto* subjectLayout = new QHBoxLayout(subject);
    subjectLayout->setSpacing(14);
    // Seven rows of caption and value, without headers or scroll bars: the grid is sized to show
    // every row.
    StringGrid1 = new QTableWidget(7, 2, subject);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setColumnWidth(0, 150);
    StringGrid1->setColumnWidth(1, 230);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing on a selected cell open its editor at once.
    StringGrid1->setEditTriggers(
        QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
        QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    StringGrid1->setItemDelegateForColumn(1, new SubjectCellDelegate(this));
    int gridHeight = 0;
    // Rows are 22 pixels high and the patient ID row 23, so they sum to 155; the fixed height adds
    // the frame above and below.
    for (int r = 0; r < 7; ++r) {
        StringGrid1->setRowHeight(r, r == RowPersIndex ? 23 : 22);
        gridHeight += StringGrid1->rowHeight(r);
    }
    StringGrid1->setFixedHeight(gridHeight + 2 * StringGrid1->frameWidth());
    // 380 is the two column widths, 150 and 230.
    StringGrid1->setFixedWidth(380 + 2 * StringGrid1->frameWidth());
    subjectLayout->addWidget(StringGrid1);
    auto* side = new QVBoxLayout;
    SelWarning = new QLabel(subject);
    SelWarning->setObjectName(QStringLiteral("SelWarning"));
    SelWarning->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont warningFont = SelWarning->font();
    warningFont.setPointSizeF(warningFont.pointSizeF() * 1.15);
    warningFont.setBold(true);
    SelWarning->setFont(warningFont);
    // Room for two lines: the test number and "not saved".
    SelWarning->setMinimumHeight(2 * SelWarning->fontMetrics().lineSpacing() + 4);
    btClear = new QPushButton(QStringLiteral("&Clear"), subject);
    btClear->setObjectName(QStringLiteral("btClear"));
    btClear->setAutoDefault(false);
    Start = new QPushButton(QStringLiteral("&Start"), subject);
    Start->setObjectName(QStringLiteral("Start"));
    // Start is the window's default button; Return in the name and ID rows is taken earlier by
    // FormKeyDown.
    Start->setDefault(true);
    Start->setMinimumHeight(36);
    QFont startFont = Start->font();
    startFont.setBold(true);
    Start->setFont(startFont);
    side->addWidget(SelWarning);
    side->addStretch();
    side->addWidget(btClear);
    side->addWidget(Start);
    subjectLayout->addLayout(side, 1);
    layout->addWidget(subject);

    stPrompt = new QLabel(
        QStringLiteral(
            "Enter opt. corr. details in Data Base/List of Names --> Personal --> Comments"),
        central);
    stPrompt->setObjectName(QStringLiteral("stPrompt"));
    stPrompt->setStyleSheet(QStringLiteral("color: red"));
    stPrompt->hide();
    layout->addWidget(stPrompt);

    CalibWarn = new QGroupBox(central);
    CalibWarn->setObjectName(QStringLiteral("CalibWarn"));
    auto* calib = new QVBoxLayout(CalibWarn);
    Label1 = new QLabel(CalibWarn);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(CalibWarn);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    GridCommLab = new QLabel(CalibWarn);
    GridCommLab->setObjectName(QStringLiteral("GridCommLab"));
    GridCommLab->setStyleSheet(QStringLiteral("color: #404040"));
    calib->addWidget(Label1);
    calib->addWidget(Label2);
    calib->addWidget(GridCommLab);
    layout->addWidget(CalibWarn);

    NamesList = new TNamesListBox(m_session, m_forms.Db, central);
    // DBGridBox and NamesList are the same widget; btPers is the list's own button.
    DBGridBox = NamesList;
    btPers = NamesList->btPers;
    DBGridBox->hide();
    // A waiting import is completed or discarded before the list shows
    // anything else: its trials are never left to be stored as another test.
    NamesList->leaveQuery = [this] { return SaveOrDiscard(); };
    connect(NamesList, &TNamesListBox::rowActivated, this, &TMainForm::NamesDBGridDblClick);
    connect(NamesList, &TNamesListBox::subjectSelected, this, &TMainForm::SubjectChosen);
    connect(NamesList, &TNamesListBox::personalRequested, this, &TMainForm::btPersClick);
    connect(NamesList, &TNamesListBox::escapePressed, this, &TMainForm::NamesListEscape);
    // Before a name is deleted the subject form is cleared, which also offers a held test for
    // saving.
    connect(NamesList, &TNamesListBox::aboutToDeleteName, this, &TMainForm::btClearClick);
    connect(NamesList, &TNamesListBox::refreshRequested, this, [this] {
        RefreshSubjectForm();
        updateDerivedState();
    });
    connect(btClear, &QPushButton::clicked, this, &TMainForm::btClearClick);
    connect(Start, &QPushButton::clicked, this, &TMainForm::StartClick);
    connect(StringGrid1, &QTableWidget::cellClicked, this,
            [this](int row, int) { StringGrid1Click(row); });
    layout->addWidget(DBGridBox, 1);
    layout->addStretch();
    setCentralWidget(central);
}

// The gray palette made here is freed by RunShutdown. Captions are only enabled, so they are never
// selected or edited; values of rows up to RowOptCorr are editable, the others only selectable.
void TMainForm::FormCreate() {
    CreateGrayPalette();
    for (int r = 0; r < 7; ++r) {
        auto* caption = new QTableWidgetItem(QString::fromLatin1(RowCaptions[r]));
        caption->setFlags(Qt::ItemIsEnabled);
        caption->setBackground(palette().button());
        StringGrid1->setItem(r, 0, caption);
        auto* value = new QTableWidgetItem;
        value->setFlags(r <= RowOptCorr
                            ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                            : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        StringGrid1->setItem(r, 1, value);
    }
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return; // restored from the task bar: nothing to redo
    // Centring happens only at the first showing; a later one keeps where the window was put.
    if (!m_shown) {
        m_shown = true;
        if (const QScreen* scr = screen())
            move(scr->availableGeometry().center() - rect().center());
    }
    // Finish the showing once the window is on the screen; again after every
    // change of data base.
    QTimer::singleShot(0, this, &TMainForm::FormShow);
}

void TMainForm::FormShow() {
    Session& s = m_session;
    // A queued FormShow that arrives after the shutdown, or while the window is hidden, does
    // nothing.
    if (m_shutDown || !isVisible())
        return;
    // 1. The kept options as read at start-up.
    {
        // Blocking the signals keeps OptionToggled from marking the session changed while the
        // marks are set from it; CentFix goes the other way, from the menu into the session.
        const QSignalBlocker b1(WarnNewNam), b2(FullWords), b3(RandomFovealTrial1);
        ApplyOptionFlags(s);
        WarnNewNam->setChecked(s.WarnNewName);
        FullWords->setChecked(s.FullWords);
        RandomFovealTrial1->setChecked(s.RandomFovealTrials);
        s.CentFix = CentFix->isChecked();
    }
    // 2. The test screen behind the about box, and the tone once.
    TWheel* wheel = m_forms.Wheel;
    if (wheel) {
        wheel->show();
        // The tone is opened at each showing but played only when MySine.wav is in the session's
        // folder; otherwise the message is shown.
        wheel->OpenTone();
        if (QFile::exists(s.filePath(QStringLiteral("MySine.wav"))))
            wheel->PlayTone();
        else
            MessageBox::show(QStringLiteral("Cannot open Media PLayer"));
    }
    // 3. The about box. Without an examiner to answer messages (tests and
    // scripted runs) it stays up without holding the start-up.
    if (MessageBox::hasPresenter()) {
        ShowAboutBox(this);
    } else {
        auto* box = new TAboutBox(this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
    }
    if (m_shutDown)
        return; // the program was told to end meanwhile
    if (wheel)
        wheel->hide();
    // 4. The stimulus font.
    s.TestDuration = 0;
    if (wheel) {
        QFont f(s.FontName);
        f.setBold(true);
        wheel->setFont(f);
        // Laid out for its screen, the test screen's scale decides the
        // smallest size adjustment that shows a 5-minute letter sharply.
        wheel->LayOutForItsScreen();
    }
    // 5., 6. The data base, its alias as the caption.
    if (m_forms.Db)
        m_forms.Db->OpenDataBase();
    setWindowTitle(s.DBAlias);
    // 7.
    RefreshSubjectForm();
    // Clearing the subject form at each showing also offers a test still in memory for saving.
    btClearClick();
    // A test kept when the program was last stopped from outside.
    offerRecoveredTest();
    // 8.
    if (s.WheelDiam == 0) {
        MessageBox::show(QStringLiteral("First you have to calibrate the screen size"));
        if (!m_shutDown)
            CalibrationClick();
    }
}

void TMainForm::OptionToggled() {
    Session& s = m_session;
    // The three kept options are compared before they are copied, so only a real change marks the
    // session; CentFix is copied but never marks it.
    const bool keptChanged = s.WarnNewName != WarnNewNam->isChecked() ||
                             s.FullWords != FullWords->isChecked() ||
                             s.RandomFovealTrials != RandomFovealTrial1->isChecked();
    s.WarnNewName = WarnNewNam->isChecked();
    s.FullWords = FullWords->isChecked();
    s.RandomFovealTrials = RandomFovealTrial1->isChecked();
    s.CentFix = CentFix->isChecked();
    // The three kept options reach Session.ini at the end of the session.
    if (keptChanged)
        s.SessionChanged = true;
}

// Checking the option starts the test form's demo with default observer parameters and a random
// seed; unchecking stops it. Without a test form nothing happens.
void TMainForm::SimulatedSubjectClick(bool checked) {
    TTestForm* test = m_forms.TestForm;
    if (!test)
        return;
    if (checked)
        test->startDemo(ObserverParams{}, QRandomGenerator::global()->generate(), 2500, false);
    else
        test->stopDemo();
}

// The cell is written only when its text differs, so writing back what was just typed leaves the
// editor and its caret alone. Every value item exists from FormCreate.
void TMainForm::setCell(int row, const QString& text) {
    QTableWidgetItem* item = StringGrid1->item(row, 1);
    if (item->text() != text)
        item->setText(text);
}

void TMainForm::RefreshSubjectForm() {
    const Session& s = m_session;
    // The date is the time of each refresh, not of the test.
    setCell(RowDate, QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    // EyeIndex is clamped to 0..2 before indexing EyeNames.
    setCell(RowEye, QString::fromLatin1(EyeNames[std::clamp<int>(s.EyeIndex, 0, 2)]));
    setCell(RowLastName, s.LastName);
    setCell(RowPersIndex, s.PersIndex != 0 ? QString::number(s.PersIndex) : QString());
    // A test number left here (typed, or from a test viewed) limits the
    // next Retrieve and Export to that test: the cell says so.
    setCell(RowTestNum, s.TestNum != 0
                            ? QStringLiteral("%1 (filter of Retrieve and Export)").arg(s.TestNum)
                            : QString());
    setCell(RowDilated, QString::fromLatin1(NoYes[s.Dilated ? 1 : 0]));
    // Positive corrections get a plus sign: 1.5 shows "+1.50", -0.25 shows "-0.25" and 0 shows
    // "0.00".
    setCell(RowOptCorr, s.OptCorrection > 0 ? QString::asprintf("+%4.2f", double(s.OptCorrection))
                                            : QString::asprintf("%4.2f", double(s.OptCorrection)));
}

// Everything here is recomputed from the session, so it is called after each change that can alter
// the menus, labels or Start.
void TMainForm::updateDerivedState() {
    const Session& s = m_session;
    const bool haveDb = !s.DBAlias.isEmpty();
    Database1->setEnabled(haveDb);
    Database1->menuAction()->setEnabled(haveDb);
    // Save needs a data base and a test in memory; View/Save follows Save.
    Save1->setEnabled(haveDb && AnyTrials(s));
    View1->setEnabled(Save1->isEnabled());
    Grid->setVisible(StringGrid1->item(RowLastName, 1)->text() == QStringLiteral("Boskin"));
    // With WheelDiam 30 and MaxEccent 20 the text reads "...diameter is 30.0 cm, to have the test
    // field radius 20.0°,".
    Label1->setText(QString::asprintf(
        "If the wagon wheel diameter is %4.1f cm, to have the test field radius %4.1f\u00b0,",
        double(s.WheelDiam), double(s.MaxEccent)));
    Label2->setText(
        QString::asprintf("the viewing distance must be %5.1f cm", double(s.ViewerDist)));
    // With a data base a test needs a subject of it: one with a number.
    Start->setEnabled((s.NameChosen && (!haveDb || s.PersIndex != 0)) ||
                      (!haveDb && !s.LastName.isEmpty()));
    // Start is enabled by a chosen subject with a patient ID while a data base is open; without
    // one, by a chosen subject or any typed last name.
    if (Start->isEnabled()) {
        // The examiner typing in the subject form keeps the keyboard.
        if (!inplaceEditor())
            Start->setFocus();
        // newTest is the number the next stored test takes; "not saved" is added, in red, while
        // trials are held.
        QString text = QStringLiteral("Test # %1").arg(s.newTest);
        if (AnyTrials(s))
            text += displayText(QStringLiteral("\n\rnot saved"));
        SelWarning->setText(text);
        SelWarning->setStyleSheet(AnyTrials(s) ? QStringLiteral("color: red")
                                               : QStringLiteral("color: black"));
    } else {
        SelWarning->setText(QStringLiteral("Last name not selected"));
        SelWarning->setStyleSheet(QStringLiteral("color: black"));
    }
    GridCommLab->setText(s.GridComment);
    btPers->setVisible(s.PersonalAvailable);
}

// A subject chosen from the list starts with the smallest size adjustment and step and a variable
// letter size.
void TMainForm::SubjectChosen() {
    Session& s = m_session;
    if (m_forms.DBaseForm)
        m_forms.DBaseForm->close();
    NamesList->showNames();
    s.SizeAdjust = s.MinSizeAdjust;
    s.SizeStep = s.MinSizeStep;
    s.TestSizeAdjust = s.SizeAdjust;
    s.ConstLetSize = false;
    s.SessionChanged = true;
    // The record survives only when a store was refused for want of a subject
    // (m_keepRecordOnChoice) and trials remain; the flag is spent either way.
    if (!(m_keepRecordOnChoice && AnyTrials(s)))
        ResetTestRecord(s);
    m_keepRecordOnChoice = false;
    RefreshSubjectForm();
    DBGridBox->hide();
    updateDerivedState();
}

void TMainForm::btClearClick() {
    Session& s = m_session;
    // The answer is not needed: the form is cleared whatever it was.
    if (AnyTrials(s))
        SaveOrDiscard();
    // The open edit ends first, so its editor cannot write the old text back into the cleared
    // cells.
    endEdit();
    // Rows from last name to test number are emptied; eye, dilation and date stay.
    for (int r = RowLastName; r <= RowTestNum; ++r)
        setCell(r, QString());
    s.LastName.clear();
    s.PersIndex = 0;
    s.TestNum = 0;
    s.NameChosen = false;
    StringGrid1->setFocus();
    StringGrid1->setCurrentCell(RowLastName, 1);
    updateDerivedState();
}

void TMainForm::endEdit() {
    if (QLineEdit* editor = inplaceEditor()) {
        m_editor = nullptr;
        QAbstractItemDelegate* delegate = StringGrid1->itemDelegateForColumn(1);
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TMainForm::StringGrid1Click(int row) {
    Session& s = m_session;
    stPrompt->hide();
    // A click cycles the eye 0, 1, 2, 0 or toggles dilation, each only after SaveOrDiscard has
    // freed the memory.
    if (row == RowEye || row == RowDilated) {
        // A test already run keeps the eye and dilation it was run with.
        if (!SaveOrDiscard())
            return;
        if (row == RowEye)
            s.EyeIndex = uint8_t((s.EyeIndex + 1) % 3);
        else
            s.Dilated = !s.Dilated;
        RefreshSubjectForm();
        updateDerivedState();
    }
}

void TMainForm::StringGrid1SetEditText(int row, const QString& text) {
    Session& s = m_session;
    // Any typed change means the subject is no longer one chosen from the list.
    s.NameChosen = false;
    bool ok = false;
    switch (row) {
    case RowLastName:
        // A new last name drops the patient ID, and the list of names follows what is typed.
        SaveOrDiscard();
        s.PersIndex = 0;
        setCell(RowPersIndex, QString());
        setCell(RowLastName, text);
        s.LastName = text.trimmed();
        NamesList->ShowNamesList();
        break;
    case RowPersIndex: {
        SaveOrDiscard();
        // A cell that is no whole number is emptied and the field set to 0: "12a" clears the
        // patient ID.
        const int v = text.toInt(&ok);
        s.PersIndex = ok ? v : 0;
        setCell(RowPersIndex, ok ? text : QString());
        break;
    }
    // The test number is only a filter, so typing it asks no save question.
    case RowTestNum: {
        const int v = text.toInt(&ok);
        s.TestNum = ok ? v : 0;
        setCell(RowTestNum, ok ? text : QString());
        break;
    }
    case RowOptCorr: {
        SaveOrDiscard();
        // A decimal comma is taken like a point.
        const auto v = ParseTypedReal(text);
        // A value that overflows a float, such as "1e39", is refused like text that is no number.
        ok = v && std::isfinite(float(*v));
        if (ok)
            s.OptCorrection = float(*v);
        // A sign or a point alone may begin a number.
        setCell(RowOptCorr, ok || text.size() <= 1 ? text : QString());
        break;
    }
    default:
        break;
    }
    // The prompt shows only while the optical correction is typed.
    stPrompt->setVisible(row == RowOptCorr);
    updateDerivedState();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    // With the filter on the whole application, only key presses sent to the focused widget of
    // this window reach FormKeyDown; a true answer consumes the key.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        watched == QApplication::focusWidget()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->window() == this) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (FormKeyDown(w, key->key(), key->modifiers()))
                return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Returns true when the key is consumed here.
bool TMainForm::FormKeyDown(QWidget* target, int key, Qt::KeyboardModifiers) {
    const bool inGrid = target == StringGrid1 || StringGrid1->isAncestorOf(target);
    const int row = StringGrid1->currentRow();
    switch (key) {
    case Qt::Key_Escape:
        NamesListEscape();
        // Escape hides the names list and still goes on to the focused control.
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return in the name or ID row ends the edit and looks the subject up, the list taking the
        // focus when it shows.
        if (inGrid && (row == RowLastName || row == RowPersIndex)) {
            endEdit();
            // A look-up may choose a subject: a test in memory is offered
            // for saving first, as typing and the double click do.
            if (AnyTrials(m_session) && !SaveOrDiscard())
                return true;
            NamesList->LookUpSubject();
            if (DBGridBox->isVisible())
                NamesList->NamesDBGrid->setFocus();
            return true;
        }
        // In any other row Return only ends an open edit; outside the grid it goes on.
        if (inGrid && inplaceEditor()) {
            endEdit();
            return true;
        }
        return false;
    case Qt::Key_Insert:
        // Insert in the last name row adds a name while the list shows.
        if (inGrid && row == RowLastName && DBGridBox->isVisible()) {
            NamesList->NamesDBGrid->setFocus();
            NamesList->insertName();
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TMainForm::StartClick() {
    Session& s = m_session;
    TVeriParam* params = m_forms.VeriParam;
    TTestForm* test = m_forms.TestForm;
    if (!params || !test)
        return;
    // A test that could not be stored is not run over.
    if (!SaveOrDiscard())
        return;
    // OKBox is shown so the parameters dialog can start a test; Parameters1Click hides it.
    params->OKBox->show();
    if (m_forms.ChoosFrm)
        m_forms.ChoosFrm->rbSubj->setChecked(true);
    // The test distance starts as the calibrated viewing distance, and ManualMode is read from the
    // dialog's choice before it opens.
    s.Distance = s.ViewerDist;
    s.ConstLetSize = false;
    s.ManualMode = params->rbManual->isChecked();
    if (params->exec() != QDialog::Accepted) {
        updateDerivedState();
        return;
    }
    // One presentation runs straight from here, in global or manual mode, and is saved unless the
    // examiner escaped; otherwise the test window runs modally.
    if (params->rbJustOne->isChecked()) {
        if (params->rbGlob->isChecked())
            test->btGlobClick();
        else
            test->btManualClick();
        if (!s.Escaped)
            test->btSaveClick();
    } else {
        test->exec();
    }
    RefreshSubjectForm();
    updateDerivedState();
}

void TMainForm::Save1Click() {
    // The store's result is not checked here; the refreshed form shows "not saved" while trials
    // remain.
    StoreHeldTest();
    RefreshSubjectForm();
    updateDerivedState();
}

void TMainForm::NewDBasealias1Click() {
    Session& s = m_session;
    // With none open there is nothing to close: straight to the alias.
    if (!s.DBAlias.isEmpty() &&
        !MessageBox::askYesNo(QStringLiteral("Are you sure you want to close this data base?")))
        return;
    // The change of data base goes on whatever SaveOrDiscard answers.
    SaveOrDiscard();
    if (TWheel* wheel = m_forms.Wheel; wheel && wheel->MediaPlayer1)
        wheel->MediaPlayer1->stop();
    // Only an open data base is closed; a failure to close is reported and the change goes on.
    if (!s.DBAlias.isEmpty()) {
        DBGridBox->hide();
        if (m_forms.DBaseForm)
            m_forms.DBaseForm->close();
        if (m_forms.Db && !m_forms.Db->CloseDataBase().ok())
            MessageBox::show(QStringLiteral("Cannot close DBase"));
    }
    QString alias = s.DBAlias;
    // The question starts from the current alias; Cancel leaves it unchanged.
    if (InputBox::ask(this, QStringLiteral("Changing data base"),
                      QStringLiteral("Enter alias of another data base"), &alias))
        s.DBAlias = alias.trimmed();
    // The window goes and comes back: its showing opens the data base.
    hide();
    show();
}

void TMainForm::ListOfNames1Click() {
    // The list of all names replaces the subjects of a waiting import.
    if (importWaiting() && !SaveOrDiscard())
        return;
    NamesList->ShowNamesList();
    NamesList->NamesDBGrid->setFocus();
}

void TMainForm::Consistency1Click() {
    if (!m_forms.Db)
        return;
    // processEvents lets the wait cursor appear before the check runs.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();
    const bool consistent = TConstsFm::CheckConsistency(*m_forms.Db, this);
    QApplication::restoreOverrideCursor();
    MessageBox::show(consistent ? QStringLiteral("Data base is consistent")
                                : QStringLiteral("Data base is not consistent"));
}

void TMainForm::NamesDBGridDblClick() {
    // A double click while an import waits for a name belongs to the import.
    if (NamesList->showsQuery()) {
        StoreImportedChoice(m_session, m_forms);
        return;
    }
    // A test refused for want of a subject is given the one chosen now.
    if (m_keepRecordOnChoice && AnyTrials(m_session)) {
        // The held test stays; only the subject is set, and counted as chosen only when the
        // selection gave a patient ID.
        NamesList->SelectSubject();
        m_session.NameChosen = m_session.PersIndex != 0;
        RefreshSubjectForm();
        updateDerivedState();
        return;
    }
    // Choosing another subject would drop a test that could not be stored.
    if (!SaveOrDiscard())
        return;
    NamesList->SelectSubject();
    m_session.NameChosen = true;
    updateDerivedState();
}

void TMainForm::btPersClick() {
    if (!m_session.PersonalAvailable || !m_forms.DBaseForm)
        return;
    // The personal form is brought to the front while the list keeps the focus.
    m_forms.DBaseForm->show();
    m_forms.DBaseForm->raise();
    NamesList->NamesDBGrid->setFocus();
}

void TMainForm::NamesListEscape() {
    DBGridBox->hide();
    if (m_forms.DBaseForm)
        m_forms.DBaseForm->close();
}

void TMainForm::Exit1Click() {
    close();
}

void TMainForm::View1Click() {
    if (!m_forms.ViewForm)
        return;
    // Unlike Retrieve and Export, the view offers saving the test.
    m_forms.ViewForm->Savethistest1->setVisible(true);
    m_forms.ViewForm->exec();
    RefreshSubjectForm();
    updateDerivedState();
}

void TMainForm::RetrieveTest1Click() {
    RetrieveFlow(false);
}
void TMainForm::ExportTestInASCII1Click() {
    RetrieveFlow(true);
}

void TMainForm::RetrieveFlow(bool exporting) {
    Session& s = m_session;
    // The answer is not needed: remaining trials end the flow at the next step.
    SaveOrDiscard();
    if (AnyTrials(s))
        return; // a store that failed keeps the test: nothing may replace it
    if (!m_forms.DBLoadForm)
        return;
    // A retrieved test is not stored again.
    if (m_forms.ViewForm)
        m_forms.ViewForm->Savethistest1->setVisible(false);
    // Export mode is set only for the query and cleared straight after it.
    m_forms.DBLoadForm->setExportMode(exporting);
    m_forms.DBLoadForm->RunTestQuery();
    m_forms.DBLoadForm->setExportMode(false);
    // The grid is restored and the test record emptied; the subject form then shows the session as
    // the query left it.
    m_forms.DBLoadForm->RestoreGrid();
    ResetTestRecord(s);
    RefreshSubjectForm();
    updateDerivedState();
    // The field size goes back to MaxEccent, and the wheel size to WheelAngl, only when they
    // differ; ChoosFrm is then laid out again.
    if (s.FieldSize != s.MaxEccent) {
        s.FieldSize = s.MaxEccent;
        s.WheelSize = s.WheelAngl;
        if (m_forms.ChoosFrm)
            m_forms.ChoosFrm->FormResize();
    }
}

void TMainForm::ImportTestInASCII1Click() {
    // The import replaces the test in memory: offer to keep it first.
    SaveOrDiscard();
    // If trials remain, kept or after a failed store, the import does not start.
    if (AnyTrials(m_session))
        return;
    ImportTestInASCII(m_session, m_forms, this);
}

void TMainForm::Parameters1Click() {
    // For adjusting only: no test starts from here.
    SaveOrDiscard();
    // With OKBox hidden the parameters dialog only adjusts; StartClick shows it again.
    m_forms.VeriParam->OKBox->hide();
    m_forms.VeriParam->exec();
    updateDerivedState();
}

void TMainForm::CalibrationClick() {
    // The calibration runs modally; its results show through updateDerivedState.
    TCalibrForm::execute(m_session, m_forms, this);
    updateDerivedState();
}

void TMainForm::GridClick() {
    // The grid window opens without waiting and deletes itself on closing.
    TGridBuild::open(m_session, m_forms, this);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // After RunShutdown the window closes without asking.
    if (m_shutDown) {
        event->accept();
        return;
    }
    if (!MessageBox::askYesNo(QStringLiteral("Are you sure you want to finish?"))) {
        event->ignore();
        return;
    }
    // A test that could not be stored keeps the program open.
    if (!SaveOrDiscard()) {
        event->ignore();
        return;
    }
    RunShutdown();
    event->accept();
}

// True when the memory is free for another test afterwards. With no trials it is free at once;
// otherwise the question depends on where the test came from: a waiting import, the test form, or
// neither. Declining empties the record.
bool TMainForm::SaveOrDiscard() {
    if (!AnyTrials(m_session))
        return true;
    bool free = true;
    // An import waiting for its name holds the header of its file, not of
    // the session: it is stored as the import stores it.
    if (importWaiting()) {
        if (MessageBox::askYesNo(QString::fromLatin1(SaveQuestion)))
            StoreHeldTest();
        else
            ResetTestRecord(m_session);
        // Free only when the store emptied the record or it was discarded; the list then leaves
        // the import's query.
        free = !AnyTrials(m_session);
        if (free) {
            NamesList->showNames();
            DBGridBox->hide();
        }
    } else if (m_forms.TestForm) {
        free = m_forms.TestForm->SaveOrDiscard();
    } else if (MessageBox::askYesNo(QString::fromLatin1(SaveQuestion))) {
        StoreHeldTest(); // a failed store keeps the record, still "not saved"
        free = !AnyTrials(m_session);
    } else {
        ResetTestRecord(m_session);
    }
    RefreshSubjectForm();
    updateDerivedState();
    return free;
}

// asking is false when the program is stopped from outside: no save question and no message if the
// data base fails to close.
void TMainForm::RunShutdown(bool asking) {
    if (asking)
        SaveOrDiscard();
    // What a run borrowed goes back before the session is written.
    if (m_giveBack) {
        // m_giveBack runs at most once: it is cleared after use.
        m_giveBack();
        m_giveBack = nullptr;
    }
    SaveSession(m_session);
    if (TWheel* wheel = m_forms.Wheel; wheel && wheel->MediaPlayer1)
        wheel->MediaPlayer1->stop();
    if (m_forms.DBaseForm)
        m_forms.DBaseForm->close();
    if (m_forms.Db && !m_session.DBAlias.isEmpty() && !m_forms.Db->CloseDataBase().ok() && asking)
        MessageBox::show(QStringLiteral("Cannot close DBase"));
    FreeGrayPalette();
    // m_shutDown is set before the modal windows go, so FormShow, closeEvent and Terminate see the
    // end in progress.
    m_shutDown = true;
    // Whatever waits in a modal window (the calibration at start-up, say)
    // gives way to the end of the program.
    for (int i = 0; i < 16; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        modal->hide();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
    }
    // finished is emitted last, after the session is written and the windows are closed.
    emit finished();
}

// ---- The test held in memory ------------------------------------------------

bool TMainForm::importWaiting() const {
    // An import waits when the list shows the import's query and that query holds rows.
    return NamesList->showsQuery() && m_forms.Db && m_forms.Db->Query1.holdsRows();
}

bool TMainForm::subjectForStore() {
    const Session& s = m_session;
    DataBase* db = m_forms.Db;
    if (s.DBAlias.isEmpty() || !db || !db->isOpen())
        return true; // nothing is written
    // A positive patient ID found in the data base is enough; otherwise the examiner is told why
    // and the store is refused.
    if (s.PersIndex > 0 && db->FindSubject(s.PersIndex))
        return true;
    QString why = s.PersIndex > 0
                      ? QStringLiteral("patient ID %1 is not in the data base").arg(s.PersIndex)
                      : QStringLiteral("no subject of the data base is chosen");
    MessageBox::show(QStringLiteral("The test is not stored: %1.\n\rDouble click its subject in "
                                    "the list of names, then save again.")
                         .arg(why),
                     MessageBox::Kind::Error);
    // The subject the examiner picks next takes the test.
    m_keepRecordOnChoice = true;
    NamesList->ShowNamesList();
    return false;
}

// Returns true when nothing was held or the store worked. A waiting import is stored under the
// subject highlighted in the list; otherwise the subject is checked, and a test answered by the
// simulated subject goes through the import store with SimulatedMark in its header.
bool TMainForm::StoreHeldTest() {
    Session& s = m_session;
    DataBase* db = m_forms.Db;
    if (!AnyTrials(s))
        return true;
    if (!db)
        return false;
    if (importWaiting()) {
        // Completed as the import: the file's header, the subject chosen.
        const NameRow chosen = *db->Query1.current();
        if (!MessageBox::askYesNo(
                QStringLiteral("Store the imported test under %1 %2, patient ID %3 (the line "
                               "highlighted in the list of names)?")
                    .arg(chosen.FirstName, chosen.LastName)
                    .arg(chosen.PersIndex)))
            return false;
        // The session's last name and patient ID are kept aside; PersIndex is 0 during the store
        // and both are put back after it, stored or not.
        const QString lastName = s.LastName;
        const int32_t persIndex = s.PersIndex;
        s.PersIndex = 0;
        const bool ok = db->StoreImportedTest().ok();
        s.LastName = lastName;
        s.PersIndex = persIndex;
        if (ok) {
            MessageBox::show(
                QStringLiteral("The imported test was saved as # %1").arg(s.newTest - 1));
            NamesList->showNames();
            DBGridBox->hide();
        }
        RefreshSubjectForm();
        updateDerivedState();
        return ok;
    }
    if (!subjectForStore())
        return false;
    // Only with a data base alias can a test count as simulated.
    const bool simulated =
        !s.DBAlias.isEmpty() && m_forms.TestForm && m_forms.TestForm->answeredBySimulation();
    if (!simulated)
        return db->StoreTest().ok();
    // The subject's name comes from the data base; when it is not found the first name is empty
    // and the session's last name is used.
    const auto name = db->FindSubject(s.PersIndex);
    if (!MessageBox::askYesNo(
            QStringLiteral("This test was answered by the simulated subject, not by %1 %2.\n\r"
                           "Store it marked as simulated?")
                .arg(name ? name->FirstName : QString(), name ? name->LastName : s.LastName)))
        return false;
    // The session's import header is swapped for one built from the current test with the mark,
    // then restored whether the store worked or not.
    const ImportHeader kept = s.ImportHeader;
    // The mark goes wherever the test goes (the list of stored tests,
    // exported files and their import) and leaves every column as it is.
    s.ImportHeader = CurrentTestHeader(s, QLatin1String(SimulatedMark));
    const bool ok = db->StoreImportedTest().ok();
    s.ImportHeader = kept;
    if (ok) {
        s.ConstLetSize = false;
        MessageBox::show(QStringLiteral("Test # %1 is stored marked as simulated (\"%2\" after its "
                                        "time).")
                             .arg(s.newTest - 1)
                             .arg(QLatin1String(SimulatedMark)));
    }
    return ok;
}

QString TMainForm::recoveryFileName() {
    return QStringLiteral("Unsaved-test.txt");
}

// The header is the import's own while one waits, else built from the current test, marked when
// the simulated subject answered. An import keeps patient ID 0; otherwise the data base's names
// replace the session's when the ID is found.
bool TMainForm::writeRecoveryFile() {
    Session& s = m_session;
    const bool imported = importWaiting();
    const ImportHeader header =
        imported ? s.ImportHeader
                 : CurrentTestHeader(s, m_forms.TestForm && m_forms.TestForm->answeredBySimulation()
                                            ? QLatin1String(SimulatedMark)
                                            : QString());
    StoredTest t = StoredTestOfHeader(header, s.newTest);
    t.PersIndex = imported ? 0 : s.PersIndex;
    t.FirstName = s.FirstName;
    t.LastName = s.LastName;
    if (!imported && m_forms.Db && m_forms.Db->isOpen() && s.PersIndex > 0) {
        if (const auto name = m_forms.Db->FindSubject(s.PersIndex)) {
            t.FirstName = name->FirstName;
            t.LastName = name->LastName;
        }
    }
    const QByteArray text = AsciiTestText(s, t, ExportName{}, std::nullopt);
    // An earlier one not yet stored stays: the new one takes the next name.
    const QDir work(s.WorkDir.isEmpty() ? QDir::currentPath() : s.WorkDir);
    QString path = work.filePath(recoveryFileName());
    // With Unsaved-test.txt present the next is Unsaved-test-1.txt, then -2, and so on up to the
    // first free name.
    for (int i = 1; QFile::exists(path); ++i)
        path = work.filePath(QStringLiteral("Unsaved-test-%1.txt").arg(i));
    // QSaveFile writes to a temporary file and only commit puts it in place; the result is false
    // when opening or commit fails.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text);
    return file.commit();
}

// Stops the program without questions, through RunShutdown(false), after keeping any test in
// memory in a recovery file. Does nothing once the shutdown has run.
void TMainForm::Terminate() {
    if (m_shutDown)
        return;
    // The demo's test was never the examiner's; any other is kept.
    const bool demoRun =
        m_forms.TestForm && m_forms.TestForm->isDemo() && !SimulatedSubject->isChecked();
    if (AnyTrials(m_session) && !demoRun)
        writeRecoveryFile();
    RunShutdown(false);
}

// Runs once per program run, and only with an open data base; every "Unsaved-test*.txt" of the
// working folder is offered in name order.
void TMainForm::offerRecoveredTest() {
    Session& s = m_session;
    if (m_recoveryOffered || s.DBAlias.isEmpty() || !m_forms.Db || !m_forms.Db->isOpen())
        return;
    m_recoveryOffered = true;
    const QDir work(s.WorkDir.isEmpty() ? QDir::currentPath() : s.WorkDir);
    const QStringList files =
        work.entryList({QStringLiteral("Unsaved-test*.txt")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        const QString path = work.filePath(name);
        if (!MessageBox::askYesNo(
                QStringLiteral("A test was not saved when the program was stopped; it was kept "
                               "in %1.\n\rStore it in the data base now?")
                    .arg(path)))
            continue; // the file stays and is offered again
        // A stored file is removed; one declined or not stored stays and is offered again later.
        const ImportOutcome outcome = ImportTestFile(s, m_forms, path);
        if (outcome == ImportOutcome::Stored)
            QFile::remove(path);
        if (outcome == ImportOutcome::ChooseName) {
            // The examiner picks its subject now; the file is not offered
            // again but stays for a later import by hand.
            QFile::rename(path, work.filePath(QStringLiteral("Offered-") + name));
            break;
        }
    }
}

} // namespace zeltran
