#include "TMainForm.h"

#include "DataBase.h"
#include "Forms.h"
#include "GrayPalette.h"
#include "MessageBox.h"
#include "Session.h"
#include "SessionFile.h"
#include "SharedRoutines.h"
#include "TCalibrForm.h"
#include "TGridBuild.h"
#include "TVeriParam.h"
#include "AsciiImportCommand.h"
#include "TChoosFrm.h"
#include "TConstsFm.h"
#include "TDBLoadForm.h"
#include "TViewForm.h"
#include "TDBaseForm.h"
#include "TNamesGrid.h"
#include "TNamesListBox.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace zeltran {

namespace {
const char* const RowCaptions[7] = {"Last Name: ",           "Patient ID: ", "Test # ",
                                    "Optical Correction: ", "Eye: ",        "Dilated? ",
                                    "Date: "};
}

TMainForm::TMainForm(Session& session, Forms& forms, QWidget* parent)
    : QMainWindow(parent), m_session(session), m_forms(forms) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Front panel"));
    resize(650, 532);
    createMenu();
    createControls();
    FormCreate();
}

TMainForm::~TMainForm() = default;

void TMainForm::createMenu() {
    auto add = [this](QMenu* menu, const char* text, const char* name) {
        QAction* a = menu->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    FileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    NewDBasealias1 = add(FileMenu, "New Data Base", "NewDBasealias1");
    Save1 = add(FileMenu, "&Save data", "Save1");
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
    Consistency1 = add(Database1, "Consistency", "Consistency1");
    Parameters1 = menuBar()->addAction(QStringLiteral("&Parameters"));
    Parameters1->setObjectName(QStringLiteral("Parameters1"));
    Options = menuBar()->addMenu(QStringLiteral("&Options"));
    Options->setObjectName(QStringLiteral("Options"));
    Grid = add(Options, "Grid Construction", "Grid");
    Grid->setVisible(false);
    FullWords = add(Options, "Entering Full Words", "FullWords");
    RandomFovealTrial1 = add(Options, "Random Foveal Trials", "RandomFovealTrial1");
    WarnNewNam = add(Options, "Warning If New Name", "WarnNewNam");
    CentFix = add(Options, "Central Fixation Mark", "CentFix");
    for (QAction* a : {FullWords, RandomFovealTrial1, WarnNewNam, CentFix}) {
        a->setCheckable(true);
        connect(a, &QAction::toggled, this, &TMainForm::OptionToggled);
    }
    Help1 = menuBar()->addMenu(QStringLiteral("Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    General1 = add(Help1, "General", "General1");
    Calibration1 = add(Help1, "Calibration", "Calibration1");
    DataBase2 = add(Help1, "Data Base", "DataBase2");
    Parameters2 = add(Help1, "Parameters", "Parameters2");
    Options1 = add(Help1, "Options", "Options1");

    connect(Exit1, &QAction::triggered, this, &TMainForm::Exit1Click);
    connect(Parameters1, &QAction::triggered, this, &TMainForm::Parameters1Click);
    connect(Save1, &QAction::triggered, this, &TMainForm::Save1Click);
    connect(ListOfNames1, &QAction::triggered, this, &TMainForm::ListOfNames1Click);
    connect(Consistency1, &QAction::triggered, this, &TMainForm::Consistency1Click);
    connect(View1, &QAction::triggered, this, &TMainForm::View1Click);
    connect(RetrieveTest1, &QAction::triggered, this, &TMainForm::RetrieveTest1Click);
    connect(ExportTestInASCII1, &QAction::triggered, this, &TMainForm::ExportTestInASCII1Click);
    connect(ImportTestInASCII1, &QAction::triggered, this, &TMainForm::ImportTestInASCII1Click);
    connect(Calibration, &QAction::triggered, this, &TMainForm::CalibrationClick);
    connect(Grid, &QAction::triggered, this, &TMainForm::GridClick);
}

void TMainForm::createControls() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    auto* subject = new QGroupBox(QStringLiteral("Subject form"), central);
    subject->setObjectName(QStringLiteral("GroupBox2"));
    auto* subjectLayout = new QHBoxLayout(subject);
    StringGrid1 = new QTableWidget(7, 2, subject);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setColumnWidth(0, 150);
    StringGrid1->setColumnWidth(1, 230);
    for (int r = 0; r < 7; ++r)
        StringGrid1->setRowHeight(r, r == 1 ? 23 : 22);
    StringGrid1->setFixedHeight(7 * 22 + 1 + 2 * StringGrid1->frameWidth());
    subjectLayout->addWidget(StringGrid1, 1);
    auto* side = new QVBoxLayout;
    SelWarning = new QLabel(subject);
    SelWarning->setObjectName(QStringLiteral("SelWarning"));
    btClear = new QPushButton(QStringLiteral("&Clear"), subject);
    btClear->setObjectName(QStringLiteral("btClear"));
    Start = new QPushButton(QStringLiteral("&Start"), subject);
    Start->setObjectName(QStringLiteral("Start"));
    Start->setDefault(true);
    side->addWidget(SelWarning);
    side->addStretch();
    side->addWidget(btClear);
    side->addWidget(Start);
    subjectLayout->addLayout(side);
    layout->addWidget(subject);

    stPrompt = new QLabel(
        QStringLiteral("Enter opt. corr. details in Data Base/List of Names --> Personal --> Comments"),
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
    calib->addWidget(Label1);
    calib->addWidget(Label2);
    calib->addWidget(GridCommLab);
    layout->addWidget(CalibWarn);

    NamesList = new TNamesListBox(m_session, m_forms.Db, central);
    DBGridBox = NamesList;
    btPers = NamesList->btPers;
    DBGridBox->hide();
    connect(NamesList, &TNamesListBox::rowActivated, this, &TMainForm::NamesDBGridDblClick);
    connect(NamesList, &TNamesListBox::subjectSelected, this, &TMainForm::SubjectChosen);
    connect(NamesList, &TNamesListBox::personalRequested, this, &TMainForm::btPersClick);
    connect(NamesList, &TNamesListBox::escapePressed, this, &TMainForm::NamesListEscape);
    connect(NamesList, &TNamesListBox::aboutToDeleteName, this, &TMainForm::btClearClick);
    connect(NamesList, &TNamesListBox::refreshRequested, this, [this] {
        RefreshSubjectForm();
        updateDerivedState();
    });
    connect(btClear, &QPushButton::clicked, this, &TMainForm::btClearClick);
    layout->addWidget(DBGridBox);
    layout->addStretch();
    setCentralWidget(central);
}

void TMainForm::FormCreate() {
    CreateGrayPalette();
    for (int r = 0; r < 7; ++r) {
        auto* caption = new QTableWidgetItem(QString::fromLatin1(RowCaptions[r]));
        caption->setFlags(Qt::ItemIsEnabled);
        StringGrid1->setItem(r, 0, caption);
        StringGrid1->setItem(r, 1, new QTableWidgetItem);
    }
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        if (const QScreen* scr = screen())
            move(scr->availableGeometry().center() - rect().center());
        // Finish the start-up once the window is on the screen.
        QTimer::singleShot(0, this, &TMainForm::FormShow);
    }
}

void TMainForm::FormShow() {
    Session& s = m_session;
    const QSignalBlocker b1(WarnNewNam), b2(FullWords), b3(RandomFovealTrial1);
    ApplyOptionFlags(s);
    WarnNewNam->setChecked(s.WarnNewName);
    FullWords->setChecked(s.FullWords);
    RandomFovealTrial1->setChecked(s.RandomFovealTrials);
    CentFix->setChecked(s.CentFix);
    s.TestDuration = 0;
    if (m_forms.Db)
        m_forms.Db->OpenDataBase();
    setWindowTitle(s.DBAlias);
    RefreshSubjectForm();
    updateDerivedState();
    if (s.WheelDiam == 0)
        MessageBox::show(QStringLiteral("First you have to calibrate the screen size"));
}

void TMainForm::OptionToggled() {
    m_session.WarnNewName = WarnNewNam->isChecked();
    m_session.FullWords = FullWords->isChecked();
    m_session.RandomFovealTrials = RandomFovealTrial1->isChecked();
    m_session.CentFix = CentFix->isChecked();
}

void TMainForm::RefreshSubjectForm() {
    const Session& s = m_session;
    auto set = [this](int row, const QString& text) { StringGrid1->item(row, 1)->setText(text); };
    set(6, QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    set(4, QString::fromLatin1(EyeNames[std::min<int>(s.EyeIndex, 2)]));
    set(0, s.LastName);
    set(1, s.PersIndex != 0 ? QString::number(s.PersIndex) : QString());
    set(2, s.TestNum != 0
               ? QStringLiteral("%1 (took %2)").arg(s.TestNum).arg(FormatTestDuration(s.TestDuration))
               : QString());
    set(5, QString::fromLatin1(NoYes[s.Dilated ? 1 : 0]));
    set(3, s.OptCorrection > 0 ? QString::asprintf("+%4.2f", double(s.OptCorrection))
                               : QString::asprintf("%4.2f", double(s.OptCorrection)));
}

void TMainForm::updateDerivedState() {
    const Session& s = m_session;
    const bool haveDb = !s.DBAlias.isEmpty();
    Database1->setEnabled(haveDb);
    Save1->setEnabled(haveDb && AnyTrials(s));
    View1->setEnabled(Save1->isEnabled());
    Grid->setVisible(StringGrid1->item(0, 1)->text() == QStringLiteral("Boskin"));
    Label1->setText(QString::asprintf(
        "If the wagon wheel diameter is %4.1f cm, to have the test field radius %4.1f\u00b0,",
        double(s.WheelDiam), double(s.MaxEccent)));
    Label2->setText(QString::asprintf("the viewing distance must be %5.1f cm", double(s.ViewerDist)));
    Start->setEnabled(s.NameChosen || (!haveDb && !s.LastName.isEmpty()));
    if (Start->isEnabled()) {
        QString text = QStringLiteral("Test # %1").arg(s.newTest);
        if (AnyTrials(s))
            text += QStringLiteral("\nnot saved");
        SelWarning->setText(text);
        SelWarning->setStyleSheet(AnyTrials(s) ? QStringLiteral("color: red") : QString());
    } else {
        SelWarning->setText(QStringLiteral("Last name not selected"));
        SelWarning->setStyleSheet(QString());
    }
    GridCommLab->setText(s.GridComment);
    btPers->setVisible(s.PersonalAvailable);
}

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
    ResetTestRecord(s);
    RefreshSubjectForm();
    DBGridBox->hide();
    updateDerivedState();
}

void TMainForm::btClearClick() {
    Session& s = m_session;
    SaveOrDiscard();
    for (int r = 0; r < 3; ++r)
        StringGrid1->item(r, 1)->setText(QString());
    s.LastName.clear();
    s.PersIndex = 0;
    s.TestNum = 0;
    s.NameChosen = false;
    StringGrid1->setFocus();
    updateDerivedState();
}

void TMainForm::Save1Click() {
    if (m_forms.Db)
        m_forms.Db->StoreTest();
    RefreshSubjectForm();
    updateDerivedState();
}

void TMainForm::ListOfNames1Click() {
    NamesList->ShowNamesList();
    NamesList->NamesDBGrid->setFocus();
}

void TMainForm::Consistency1Click() {
    if (!m_forms.Db)
        return;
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
    SaveOrDiscard();
    NamesList->SelectSubject();
    m_session.NameChosen = true;
    updateDerivedState();
}

void TMainForm::btPersClick() {
    if (!m_session.PersonalAvailable || !m_forms.DBaseForm)
        return;
    m_forms.DBaseForm->show();
    m_forms.DBaseForm->raise();
    NamesList->NamesDBGrid->setFocus();
}

void TMainForm::NamesListEscape() {
    DBGridBox->hide();
    if (m_forms.DBaseForm)
        m_forms.DBaseForm->close();
}

void TMainForm::Exit1Click() { close(); }

void TMainForm::View1Click() {
    if (!m_forms.ViewForm)
        return;
    m_forms.ViewForm->Savethistest1->setVisible(true);
    m_forms.ViewForm->exec();
    RefreshSubjectForm();
    updateDerivedState();
}

void TMainForm::RetrieveTest1Click() { RetrieveFlow(false); }
void TMainForm::ExportTestInASCII1Click() { RetrieveFlow(true); }

void TMainForm::RetrieveFlow(bool exporting) {
    Session& s = m_session;
    SaveOrDiscard();
    if (AnyTrials(s))
        return; // a store that failed keeps the test: nothing may replace it
    if (!m_forms.DBLoadForm)
        return;
    // A retrieved test is not stored again.
    if (m_forms.ViewForm)
        m_forms.ViewForm->Savethistest1->setVisible(false);
    m_forms.DBLoadForm->setExportMode(exporting);
    m_forms.DBLoadForm->RunTestQuery();
    m_forms.DBLoadForm->setExportMode(false);
    ResetTestRecord(s);
    RefreshSubjectForm();
    updateDerivedState();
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
    if (AnyTrials(m_session))
        return;
    ImportTestInASCII(m_session, m_forms, this);
}

void TMainForm::Parameters1Click() {
    // For adjusting only: no test starts from here.
    SaveOrDiscard();
    m_forms.VeriParam->OKBox->hide();
    m_forms.VeriParam->exec();
    updateDerivedState();
}

void TMainForm::CalibrationClick() {
    TCalibrForm::execute(m_session, m_forms, this);
    updateDerivedState();
}

void TMainForm::GridClick() { TGridBuild::open(m_session, m_forms, this); }

void TMainForm::closeEvent(QCloseEvent* event) {
    if (m_shutDown) {
        event->accept();
        return;
    }
    if (!MessageBox::askYesNo(QStringLiteral("Are you sure you want to finish?"))) {
        event->ignore();
        return;
    }
    RunShutdown();
    event->accept();
}

void TMainForm::SaveOrDiscard() {
    if (!AnyTrials(m_session))
        return;
    // An import waiting for its name holds the header of its file, not of
    // the session: it is stored as the import stores it.
    const bool importWaiting = NamesList->showsQuery();
    if (MessageBox::askYesNo(QStringLiteral("Last data not saved and will be lost. Save it?")) && m_forms.Db) {
        if (importWaiting)
            StoreWaitingImport(m_session, m_forms);
        else
            m_forms.Db->StoreTest(); // a failed store keeps the record, still "not saved"
    } else {
        ResetTestRecord(m_session);
    }
    if (importWaiting && !AnyTrials(m_session)) {
        NamesList->showNames();
        DBGridBox->hide();
    }
}

void TMainForm::RunShutdown() {
    SaveOrDiscard();
    if (m_forms.DBaseForm)
        m_forms.DBaseForm->close();
    if (m_forms.Db)
        m_forms.Db->CloseDataBase();
    SaveSession(m_session);
    FreeGrayPalette();
    m_shutDown = true;
}

} // namespace zeltran
