#pragma once
// The front panel: the program's main window. The examiner enters or picks
// the subject here, reads the viewing distance to keep and starts a test;
// its menu reaches every other window. Closing it ends the program.
//
// What other windows use:
//  - RefreshSubjectForm(): column 1 of StringGrid1 rewritten from the
//    session; updateDerivedState(): the enabled commands, Start, SelWarning
//    and the labels follow the session (the paint handler).
//  - SubjectChosen(): the refresh after a subject was chosen or a test stored.
//  - SaveOrDiscard(): offers to store an unsaved test; false when it could
//    not be stored and is still held.

#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;

namespace zeltran {

class Session;
class TNamesListBox;
struct Forms;

// The mark after the time of a stored test that the simulated subject
// answered ("10:42SIM"): the time column keeps its width and every file
// stays readable.
inline constexpr const char* SimulatedMark = "SIM";

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    TMainForm(Session& session, Forms& forms, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Rewrites column 1 of the subject grid from the session.
    void RefreshSubjectForm();
    // Recomputes every derived state (enabled commands, warnings, labels).
    void updateDerivedState();
    // Offers to store an unsaved test before it would be overwritten; false
    // when the test could not be stored and is still held.
    bool SaveOrDiscard();
    // Retrieve (single selection) or export (several, the Export button).
    void RetrieveFlow(bool exporting);
    // The refresh after a subject is chosen or a test stored.
    void SubjectChosen();
    // Stores the test held in memory, whichever window asks: an import that
    // waits for its name is stored as the import (its file's header) under
    // the line chosen in the names list, after the examiner confirms it; a
    // test just run only under a subject that is in the data base, and a
    // test answered by the simulated subject only after the examiner agrees,
    // marked as simulated. false when the test is still held.
    bool StoreHeldTest();
    // True while an import waits for the examiner to pick its subject.
    bool importWaiting() const;

    // A stop from outside (SIGTERM at logout or shutdown): nothing is asked,
    // a test not saved goes to the recovery file in the working folder, and
    // the shutdown sequence runs.
    void Terminate();
    // The file an unsaved test is kept in when the program is stopped from
    // outside; offered for storing at the next start.
    static QString recoveryFileName();
    // What a run borrowed from the session (the demo's provisional
    // calibration) and must give back before Session.ini is written.
    void setGiveBack(std::function<void()> giveBack) { m_giveBack = std::move(giveBack); }

    // Controls, by the names the rest of the program uses.
    QTableWidget* StringGrid1 = nullptr;
    QPushButton* btClear = nullptr;
    QPushButton* Start = nullptr;
    QLabel* SelWarning = nullptr;
    QLabel* stPrompt = nullptr;
    QGroupBox* CalibWarn = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* GridCommLab = nullptr;
    QGroupBox* DBGridBox = nullptr; // the names list, NamesList
    TNamesListBox* NamesList = nullptr;
    QPushButton* btPers = nullptr;

    QMenu* FileMenu = nullptr;
    QAction* NewDBasealias1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* View1 = nullptr;
    QAction* Calibration = nullptr;
    QMenu* Database1 = nullptr;
    QAction* ListOfNames1 = nullptr;
    QAction* RetrieveTest1 = nullptr;
    QAction* ImportTestInASCII1 = nullptr;
    QAction* ExportTestInASCII1 = nullptr;
    QAction* Consistency1 = nullptr;
    QAction* Parameters1 = nullptr;
    QMenu* Options = nullptr;
    QAction* Grid = nullptr;
    QAction* FullWords = nullptr;
    QAction* RandomFovealTrial1 = nullptr;
    QAction* WarnNewNam = nullptr;
    QAction* CentFix = nullptr;
    // A simulated subject answers the key prompts (demonstration, training).
    QAction* SimulatedSubject = nullptr;
    QMenu* Help1 = nullptr;
    QAction* General1 = nullptr;
    QAction* Calibration1 = nullptr;
    QAction* DataBase2 = nullptr;
    QAction* Parameters2 = nullptr;
    QAction* Options1 = nullptr;

    // The in-place editor of the subject grid while a cell is edited.
    QLineEdit* inplaceEditor() const {
        return m_editor && m_editor->isVisible() ? m_editor.data() : nullptr;
    }

    // True once the shutdown sequence has run (the window may then close).
    bool shutDown() const { return m_shutDown; }

signals:
    // The shutdown sequence has run: the program may end now, even from
    // inside a window that still waits (a running test).
    void finished();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void FormShow();
    void Exit1Click();
    void OptionToggled();
    void SimulatedSubjectClick(bool checked);
    void btClearClick();
    void StartClick();
    void StringGrid1Click(int row);
    void Save1Click();
    void NewDBasealias1Click();
    void ListOfNames1Click();
    void Consistency1Click();
    void NamesDBGridDblClick();
    void btPersClick();
    void NamesListEscape();
    void Parameters1Click();
    void CalibrationClick();
    void GridClick();
    void View1Click();
    void RetrieveTest1Click();
    void ExportTestInASCII1Click();
    void ImportTestInASCII1Click();

private:
    friend class SubjectCellDelegate;
    void FormCreate();
    void createMenu();
    void createControls();
    // Each change of the in-place edited text (every keystroke).
    void StringGrid1SetEditText(int row, const QString& text);
    void setCell(int row, const QString& text);
    // Switches the grid's editing off; the cell keeps what was typed.
    void endEdit();
    // Keys the window sees before the focused control; true when taken.
    bool FormKeyDown(QWidget* target, int key, Qt::KeyboardModifiers mods);
    // asking off: a stop from outside, no question and no message box.
    void RunShutdown(bool asking = true);
    // Whether the current subject is a row of NAMES (always true without a
    // data base, where nothing is written); otherwise says why the test
    // is not stored.
    bool subjectForStore();
    bool writeRecoveryFile();
    void offerRecoveredTest();

    Session& m_session;
    Forms& m_forms;
    QPointer<QLineEdit> m_editor;
    bool m_shown = false;
    bool m_shutDown = false;
    bool m_recoveryOffered = false;
    // The next choice of a subject keeps the test in memory (a test whose
    // subject is missing is given one).
    bool m_keepRecordOnChoice = false;
    std::function<void()> m_giveBack;
};

} // namespace zeltran
