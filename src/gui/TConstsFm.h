#pragma once
// The consistency report: tests whose subject is missing on the left
// (TestsMemo), trials whose test is missing on the right (TrialsMemo), with
// "Exit" and "Print" in its menu. It exists only during one check.

#include <QDialog>

class QAction;
class QMenuBar;
class QPlainTextEdit;
class QPrinter;
class QSplitter;

namespace zeltran {

class DataBase;
struct ConsistencyReport;

class TConstsFm : public QDialog {
    Q_OBJECT
public:
    explicit TConstsFm(QWidget* parent = nullptr);

    // Runs the check: the window is shown while it runs and again, modally,
    // when a broken reference was found, so that the examiner can read and
    // print the lists. True when the data base is consistent.
    static bool CheckConsistency(DataBase& db, QWidget* parent = nullptr);

    void setReport(const ConsistencyReport& report);
    // Prints both lists whole, tests first, then trials.
    void printTo(QPrinter& printer) const;

    QMenuBar* MainMenu1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* Print1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QPlainTextEdit* TestsMemo = nullptr;
    QPlainTextEdit* TrialsMemo = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void Exit1Click();
    void Print1Click();

private:
    void FormResize();
};

} // namespace zeltran
