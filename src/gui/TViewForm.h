#pragma once
// The view and save window "Viewing available test phases": a small window
// whose menu lists the five phases of the test in memory and stores it.
// Choosing a phase shows its results: the map for Manual, Global and Local,
// the table for Threshold and Words. Shown modally from the front panel's
// View/Save (with "Save data" visible) and by the retrieve window (with it
// hidden), just above the retrieve window.

#include <QDialog>

class QAction;
class QLabel;
class QMenuBar;

namespace zeltran {

class Session;
struct Forms;

class TViewForm : public QDialog {
    Q_OBJECT
public:
    TViewForm(Session& session, Forms& forms, QWidget* parent = nullptr);

    // Shows the results of one phase (0..4) of the test in memory, in the
    // Specialist view; also called by the retrieve window directly.
    void ShowPhaseResults(int phase);

    QMenuBar* MainMenu1 = nullptr;
    QAction* Manual1 = nullptr;
    QAction* Global1 = nullptr;
    QAction* Local1 = nullptr;
    QAction* Thresholding1 = nullptr;
    QAction* Bywords1 = nullptr;
    QAction* Savethistest1 = nullptr;
    QAction* SaveReport1 = nullptr; // "Save Report as PDF..."

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void Manual1Click();
    void Global1Click();
    void Local1Click();
    void Thresholding1Click();
    void Bywords1Click();
    void Savethistest1Click();
    void SaveReport1Click();

private:
    void FormShow();
    // Follows the test in memory: a phase is offered when it holds trials,
    // "Save data" when any does.
    void FormPaint();

    Session& m_session;
    Forms& m_forms;
    QLabel* m_hint = nullptr;
};

} // namespace zeltran
