#pragma once
// The front panel: the program's main window. Closing it ends the program.

#include <QMainWindow>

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

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    TMainForm(Session& session, Forms& forms, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Rewrites column 1 of the subject grid from the session.
    void RefreshSubjectForm();
    // Recomputes every derived state (enabled commands, warnings, labels).
    void updateDerivedState();
    // Offers to store an unsaved test before it would be overwritten.
    void SaveOrDiscard();
    // Retrieve (single selection) or export (several, the Export button).
    void RetrieveFlow(bool exporting);
    // The refresh after a subject is chosen or a test stored.
    void SubjectChosen();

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
    QMenu* Help1 = nullptr;
    QAction* General1 = nullptr;
    QAction* Calibration1 = nullptr;
    QAction* DataBase2 = nullptr;
    QAction* Parameters2 = nullptr;
    QAction* Options1 = nullptr;

    // True once the shutdown sequence has run (the window may then close).
    bool shutDown() const { return m_shutDown; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void FormShow();
    void Exit1Click();
    void OptionToggled();
    void Parameters1Click();
    void btClearClick();
    void Save1Click();
    void ListOfNames1Click();
    void Consistency1Click();
    void NamesDBGridDblClick();
    void btPersClick();
    void NamesListEscape();
    void View1Click();
    void RetrieveTest1Click();
    void ExportTestInASCII1Click();
    void ImportTestInASCII1Click();
    void CalibrationClick();
    void GridClick();

private:
    void FormCreate();
    void createMenu();
    void createControls();
    void RunShutdown();

    Session& m_session;
    Forms& m_forms;
    bool m_shown = false;
    bool m_shutDown = false;
};

} // namespace zeltran
