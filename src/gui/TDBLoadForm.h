#pragma once
// The retrieve window "Retrieving tests": the stored tests that match the
// front panel's last name, patient ID and test number, listed in TestQGrid
// (oldest first, the newest highlighted). From here the examiner views a
// test (View, or a double click), deletes it (Ctrl+Del) or, in export mode,
// selects several and writes them as ASCII files (Export).
//
// LoadTest brings the current row back: its header into the front panel's
// subject grid, the parameters window's grid and the session, its trials
// into the test record. The record is left for the caller to clear.

#include "StoredTests.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace zeltran {

class Session;
struct Forms;

class TDBLoadForm : public QDialog {
    Q_OBJECT
public:
    TDBLoadForm(Session& session, Forms& forms, QWidget* parent = nullptr);

    // Single selection with the Export button hidden (retrieve), or
    // multiple selection with it shown (export).
    void setExportMode(bool on);
    bool exportMode() const { return m_exportMode; }

    // Lists the tests matching the session's LastName, PersIndex and
    // TestNum, the newest highlighted. No match: a message. One match and
    // no export: it is viewed at once. Otherwise the window is shown
    // modally.
    void RunTestQuery();
    // Loads the current row into the windows, the session and the record;
    // false when there is none or its trials could not all be read.
    bool LoadTest();
    // After viewing: the grid that was in force before a test of the other
    // grid was loaded is put back, and whether the settings changed with it.
    void RestoreGrid();
    // Reads the trials of Session::TestNum into the test record (emptied
    // first); false, with the message shown, when they could not all be read.
    bool LoadTrials();

    // The rows of the last query, in the list's order, and the current one
    // (-1 when the list is empty).
    const QList<StoredTest>& queryRows() const { return m_rows; }
    int currentRow() const;
    void setCurrentRow(int row);

    // Comment offered for hidden names; kept for the rest of the run.
    QString ExportComment;

    QTableView* TestQGrid = nullptr;
    QPushButton* btView = nullptr;
    QPushButton* btExport = nullptr;
    QPushButton* btExportCsv = nullptr; // "Export CSV..." of the selected tests
    QLabel* lbHint = nullptr;

public slots:
    void btViewClick();
    void btExportClick();
    void btExportCsvClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void TestQGridDblClick();

private:
    void TestQGridKeyDown();
    // Runs the query again with the last filter; false when it fails.
    bool reopen();
    void fillGrid();
    // The selected rows in the list's order.
    QList<int> selectedRows() const;

    Session& m_session;
    Forms& m_forms;
    QStandardItemModel* m_model = nullptr;
    QList<StoredTest> m_rows;
    int m_gridBefore = -1; // the grid in force before a test of the other grid
    bool m_sessionChangedBefore = false;
    TestFilter m_filter;
    bool m_exportMode = false;
};

} // namespace zeltran
