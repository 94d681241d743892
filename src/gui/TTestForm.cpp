/*
 * Holds the test screen, the prompt examiner and the trial engine, and makes them in that order:
 * the engine takes the other two by reference, and the screen is then given the engine. Each
 * protocol button goes through run. run decides who answers (beforeRun), calls the engine's
 * protocol member and then refreshes the buttons from the session's trial counts (afterRun).
 * Stores and the end-of-run refresh go to the front panel when there is one. A demo replaces the
 * engine's examiner with a DemoExaminer answered by a SimulatedObserver, and stopDemo puts the
 * prompt examiner back.
 */
#include "TTestForm.h"

#include "DataBase.h"
#include "DemoExaminer.h"
#include "Forms.h"
#include "PromptExaminer.h"
#include "RadioGroup.h"
#include "Session.h"
#include "SharedRoutines.h"
#include "SimulatedObserver.h"
#include "TMainForm.h"
#include "TVeriParam.h"
#include "TWheel.h"
#include "TrialEngine.h"
#include "WheelScreen.h"

#include <QGroupBox>
#include <QPushButton>
#include <QShowEvent>

namespace zeltran {

TTestForm::TTestForm(Session& session, Forms& forms, QWidget* parent)
    : QDialog(parent), m_session(session), m_forms(forms) {
    setObjectName(QStringLiteral("TestForm"));
    setWindowTitle(QStringLiteral("Testing..."));
    // A dialog border: no resizing, no help button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    createControls();

    // Members are destroyed in reverse order of declaration. So the demo objects and the engine go
    // before the examiner and the screen they refer to.
    m_screen = std::make_unique<WheelScreen>(session, forms);
    m_examiner = std::make_unique<PromptExaminer>(session, forms);
    m_engine = std::make_unique<TrialEngine>(session, *m_screen, *m_examiner);
    m_screen->setEngine(m_engine.get());
    // Every store goes through the front panel, which checks the subject.
    m_engine->storeTest = [this] {
        if (m_forms.MainForm)
            m_forms.MainForm->StoreHeldTest();
        else if (m_forms.Db)
            m_forms.Db->StoreTest();
    };
    m_engine->onRunClosed = [this] {
        if (m_forms.MainForm) {
            m_forms.MainForm->RefreshSubjectForm();
            m_forms.MainForm->updateDerivedState();
        }
    };
    // When the engine asks for a repaint, this window's buttons follow the record.
    m_engine->onRepaint = [this] { FormPaint(); };
}

TTestForm::~TTestForm() = default;

void TTestForm::createControls() {
    ProtBox = new QGroupBox(QStringLiteral("Protocols"), this);
    ProtBox->setObjectName(QStringLiteral("ProtBox"));
    ProtBox->setGeometry(8, 4, 265, 236);
    // Makes a button inside ProtBox that is not auto-default, so Enter does not start the protocol
    // whose button has focus.
    auto button = [this](const char* caption, const char* name, int x, int y, int w) {
        auto* b = new QPushButton(QString::fromLatin1(caption), ProtBox);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, y, w, 28);
        b->setAutoDefault(false);
        return b;
    };
    btAll4 = button("&All four phases", "btAll4", 10, 24, 245);
    btGlob = button("&Global", "btGlob", 10, 58, 118);
    btWord = button("by &Words", "btWord", 137, 92, 118);
    btThresh = button("&Threshold", "btThresh", 10, 92, 118);
    btLoc = button("&Local", "btLoc", 137, 58, 118);
    btSave = button("&Save and close", "btSave", 10, 198, 245);
    RadioGroup1 = new RadioGroup(QStringLiteral("Target"),
                                 {QStringLiteral("Letter"), QStringLiteral("Word")}, ProtBox);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(137, 124, 118, 66);
    RadioGroup1->SetItemIndex(0);
    btManual = button("&Manual", "btManual", 10, 143, 118);
    setFixedSize(281, 248);

    connect(btAll4, &QPushButton::clicked, this, &TTestForm::btAll4Click);
    connect(btGlob, &QPushButton::clicked, this, &TTestForm::btGlobClick);
    connect(btWord, &QPushButton::clicked, this, &TTestForm::btWordClick);
    connect(btThresh, &QPushButton::clicked, this, &TTestForm::btThreshClick);
    connect(btLoc, &QPushButton::clicked, this, &TTestForm::btLocClick);
    connect(btSave, &QPushButton::clicked, this, &TTestForm::btSaveClick);
    connect(RadioGroup1, &RadioGroup::itemClicked, this, &TTestForm::RadioGroup1Click);
    connect(btManual, &QPushButton::clicked, this, &TTestForm::btManualClick);
}

void TTestForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only shows made by the program run FormShow. Shows from the window system, such as a
    // restore, do not.
    if (!event->spontaneous())
        FormShow();
}

void TTestForm::FormShow() {
    btGlob->setFocus();
    if (m_forms.MainForm) {
        const QRect main = m_forms.MainForm->frameGeometry();
        // The left edge sits 10 pixels inside the front panel and the top 10 pixels above its
        // middle.
        move(main.left() + 10, main.top() + main.height() / 2 - 10);
    }
    if (m_forms.VeriParam)
        RadioGroup1->SetItemIndex(m_forms.VeriParam->target());
    FormPaint();
}

void TTestForm::FormPaint() {
    const auto& count = m_session.rec.PhaseTrialCount;
    // Local needs Global trials, and Threshold and Words need Local trials. Save appears only
    // while any trial is held.
    btLoc->setEnabled(count[PhaseGlobal] > 0);
    btThresh->setEnabled(count[PhaseLocal] > 0);
    btWord->setEnabled(count[PhaseLocal] > 0);
    btSave->setVisible(AnyTrials(m_session));
    update();
}

void TTestForm::beforeRun() {
    // A run without held trials starts the test as not simulated. In a demo every run marks it
    // simulated, and the mark stays until the trials are gone.
    if (!AnyTrials(m_session))
        m_simulated = false;
    if (isDemo())
        m_simulated = true;
}

void TTestForm::run(void (TrialEngine::*protocol)()) {
    beforeRun();
    (m_engine.get()->*protocol)();
    afterRun();
}

bool TTestForm::answeredBySimulation() const {
    // The flag counts only while trials are held.
    return m_simulated && AnyTrials(m_session);
}

void TTestForm::afterRun() {
    FormPaint();
    // Brought to the front only when shown, since the front panel's Start calls the slots with
    // this window hidden.
    if (isVisible()) {
        raise();
        activateWindow();
    }
}

void TTestForm::RadioGroup1Click(int item) {
    if (m_forms.Wheel)
        m_forms.Wheel->rgTarget->SetItemIndex(item);
    if (m_forms.VeriParam)
        m_forms.VeriParam->setTarget(item);
}

bool TTestForm::SaveOrDiscard() {
    // Returns the engine's answer unchanged, after the buttons have been refreshed.
    const bool free = m_engine->SaveOrDiscard();
    FormPaint();
    return free;
}

void TTestForm::btGlobClick() {
    run(&TrialEngine::ProtocolGlobal);
}

void TTestForm::btLocClick() {
    run(&TrialEngine::ProtocolLocal);
}

void TTestForm::btThreshClick() {
    run(&TrialEngine::ProtocolThreshold);
}

void TTestForm::btWordClick() {
    run(&TrialEngine::ProtocolWords);
}

void TTestForm::btAll4Click() {
    run(&TrialEngine::ProtocolAll4);
}

void TTestForm::btManualClick() {
    run(&TrialEngine::ProtocolManual);
}

void TTestForm::btSaveClick() {
    // Goes through the same storeTest as the engine, so the front panel's subject check applies.
    // The front panel is then refreshed.
    if (m_engine->storeTest)
        m_engine->storeTest();
    if (m_forms.MainForm) {
        m_forms.MainForm->RefreshSubjectForm();
        m_forms.MainForm->updateDerivedState();
    }
    FormPaint();
    // Closes only when shown; Start may call this while the window is hidden.
    if (isVisible())
        accept();
}

void TTestForm::startDemo(const ObserverParams& subject, unsigned seed, int lookMs,
                          bool driveResults) {
    // The engine is put back on the prompt examiner before the old demo examiner is destroyed, so
    // it never refers to a freed one. The old demo is reset before the subject it refers to is
    // replaced.
    m_engine->setExaminer(*m_examiner);
    m_demo.reset();
    m_subject = std::make_unique<SimulatedObserver>(subject, seed);
    m_demo = std::make_unique<DemoExaminer>(m_session, m_forms, *m_examiner, *m_subject);
    // Set after construction, before the engine is given the demo examiner.
    m_demo->lookMs = lookMs;
    m_demo->driveResults = driveResults;
    m_engine->setExaminer(*m_demo);
}

void TTestForm::stopDemo() {
    // The same order as startDemo: the engine first, then the demo examiner, then the subject it
    // refers to.
    m_engine->setExaminer(*m_examiner);
    m_demo.reset();
    m_subject.reset();
}

} // namespace zeltran
