#pragma once
// The test-mode window "Testing...": runs the phases of a test in turn. The
// protocols themselves run in the trial engine, which this window owns with
// the test screen and the examiner's prompts it drives. The front panel's
// Start calls btGlobClick, btManualClick and btSaveClick directly when one
// phase is chosen, and shows this window modally for several.

#include <QDialog>

#include <memory>

class QGroupBox;
class QPushButton;

namespace zeltran {

class Session;
class RadioGroup;
class TrialEngine;
class WheelScreen;
class PromptExaminer;
class DemoExaminer;
class SimulatedObserver;
struct ObserverParams;
struct Forms;

class TTestForm : public QDialog {
    Q_OBJECT
public:
    TTestForm(Session& session, Forms& forms, QWidget* parent = nullptr);
    ~TTestForm() override;

    TrialEngine& engine() { return *m_engine; }
    WheelScreen& testScreen() { return *m_screen; }

    // The demo: from now on a simulated subject answers the real prompts,
    // with a human-like pause, and the examiner's picks are made for it.
    // lookMs: how long each map and table stays up.
    // With driveResults off the examiner keeps the maps and tables: the
    // simulated subject only answers the prompts (the front panel's option).
    void startDemo(const ObserverParams& subject, unsigned seed, int lookMs = 2500,
                   bool driveResults = true);
    // The examiner answers again.
    void stopDemo();
    bool isDemo() const { return m_demo != nullptr; }
    // The test in memory was answered, in part or whole, by the simulated
    // subject.
    bool answeredBySimulation() const;

    // Controls, by the names the rest of the program uses.
    QGroupBox* ProtBox = nullptr;
    QPushButton* btAll4 = nullptr;
    QPushButton* btGlob = nullptr;
    QPushButton* btWord = nullptr;
    QPushButton* btThresh = nullptr;
    QPushButton* btLoc = nullptr;
    QPushButton* btSave = nullptr;
    RadioGroup* RadioGroup1 = nullptr;
    QPushButton* btManual = nullptr;

public slots:
    void btGlobClick();
    void btManualClick();
    void btSaveClick();
    // Asks before unsaved results are overwritten; false when they could
    // not be stored and are still held.
    bool SaveOrDiscard();
    // Follows the test record: which protocols can run, whether to save.
    void FormPaint();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void FormShow();
    void btAll4Click();
    void btLocClick();
    void btThreshClick();
    void btWordClick();
    void RadioGroup1Click(int item);

private:
    void createControls();
    // The engine's runs show and hide other windows; this one is refreshed after.
    void afterRun();
    // Before a phase runs: who answers it.
    void beforeRun();
    // A protocol of the engine, between beforeRun and afterRun.
    void run(void (TrialEngine::*protocol)());

    Session& m_session;
    Forms& m_forms;
    std::unique_ptr<WheelScreen> m_screen;
    std::unique_ptr<PromptExaminer> m_examiner;
    std::unique_ptr<TrialEngine> m_engine;
    std::unique_ptr<SimulatedObserver> m_subject;
    std::unique_ptr<DemoExaminer> m_demo;
    bool m_simulated = false;
};

} // namespace zeltran
