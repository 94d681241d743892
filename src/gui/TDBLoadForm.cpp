/*
 * Lists the stored tests that match the session's filter in a read-only table and lets the
 * examiner view, delete or export them. RunTestQuery builds the filter from the session, reloads
 * the rows through reopen and fillGrid, highlights the last row, and opens the dialog only when
 * several rows matched or export mode is on; a single match is viewed at once. Viewing and both
 * ASCII export and deletion work on the current row. LoadTest copies a stored test into the main
 * form's grid, the parameter form and the session, switches to the test's grid when needed and
 * loads its trials. Model rows and m_rows share indices; RestoreGrid puts back the grid selected
 * before the first switch.
 */
#include "TDBLoadForm.h"

#include "AsciiExport.h"
#include "DataBase.h"
#include "FileDialog.h"
#include "Forms.h"
#include "MessageBox.h"
#include "NumberText.h"
#include "ParameterRules.h"
#include "ReportActions.h"
#include "Session.h"
#include "SharedRoutines.h"
#include "TChoosFrm.h"
#include "TMainForm.h"
#include "TVeriParam.h"
#include "TViewForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zeltran {

namespace {

// Shows the wait cursor for the lifetime of the scope; the destructor pops it again on every way
// out of that scope.
struct HourGlass {
    HourGlass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourGlass() { QApplication::restoreOverrideCursor(); }
};

const char* const NoRecordText = "No record with such last name, patient ID and test #.\n\r"
                                 "Check or clear some of these values and repeat the query";

// Every column but the names and the stimulus type is centred.
bool centred(int column) {
    return column != ColFirstName && column != ColLastName && column != ColStimulType;
}

} // namespace

TDBLoadForm::TDBLoadForm(Session& session, Forms& forms, QWidget* parent)
    : QDialog(parent), m_session(session), m_forms(forms) {
    setObjectName(QStringLiteral("DBLoadForm"));
    setWindowTitle(QStringLiteral("Retrieving tests"));
    setModal(true);
    resize(708, 412);

    // One model column per entry of TestColumnLabels; rows are added only by fillGrid.
    m_model = new QStandardItemModel(0, NumTestColumns, this);
    for (int c = 0; c < NumTestColumns; ++c)
        m_model->setHeaderData(c, Qt::Horizontal, QString::fromLatin1(TestColumnLabels[c]));

    TestQGrid = new QTableView(this);
    TestQGrid->setObjectName(QStringLiteral("TestQGrid"));
    TestQGrid->setModel(m_model);
    TestQGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    TestQGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    TestQGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TestQGrid->setShowGrid(true);
    TestQGrid->setAlternatingRowColors(true);
    TestQGrid->setWordWrap(false);
    QFont titles = TestQGrid->horizontalHeader()->font();
    titles.setBold(true);
    TestQGrid->horizontalHeader()->setFont(titles);
    TestQGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    TestQGrid->horizontalHeader()->setHighlightSections(false);
    // The row indicator.
    TestQGrid->verticalHeader()->setVisible(true);
    TestQGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    TestQGrid->verticalHeader()->setDefaultSectionSize(20);
    // The filter sees key presses before the view itself, so Ctrl+Del can be taken for deletion.
    TestQGrid->installEventFilter(this);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* bottom = new QHBoxLayout(panel);
    bottom->setContentsMargins(6, 4, 6, 4);
    btView = new QPushButton(QStringLiteral("&View"), panel);
    btView->setObjectName(QStringLiteral("btView"));
    btView->setAutoDefault(false);
    lbHint = new QLabel(QStringLiteral("To view highlighted test, click View button or double "
                                       "click the line.\nTo delete the highlighted test, press "
                                       "Ctrl-Del"),
                        panel);
    lbHint->setObjectName(QStringLiteral("lbHint"));
    btExport = new QPushButton(QStringLiteral("Export"), panel);
    btExport->setObjectName(QStringLiteral("btExport"));
    btExport->setAutoDefault(false);
    // Shown only while export mode is on, through setExportMode.
    btExport->hide();
    bottom->addWidget(btView);
    bottom->addSpacing(12);
    bottom->addWidget(lbHint, 1);
    bottom->addWidget(btExport);
    btExportCsv = new QPushButton(QStringLiteral("Export CSV\u2026"), panel);
    btExportCsv->setObjectName(QStringLiteral("btExportCsv"));
    btExportCsv->setAutoDefault(false);
    bottom->addWidget(btExportCsv);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(TestQGrid, 1);
    layout->addWidget(panel);

    connect(btView, &QPushButton::clicked, this, &TDBLoadForm::btViewClick);
    connect(btExport, &QPushButton::clicked, this, &TDBLoadForm::btExportClick);
    connect(btExportCsv, &QPushButton::clicked, this, &TDBLoadForm::btExportCsvClick);
    connect(TestQGrid, &QAbstractItemView::doubleClicked, this, &TDBLoadForm::TestQGridDblClick);
}

void TDBLoadForm::setExportMode(bool on) {
    m_exportMode = on;
    // Export mode lets several rows be selected at once; otherwise a single row is selected.
    TestQGrid->setSelectionMode(on ? QAbstractItemView::ExtendedSelection
                                   : QAbstractItemView::SingleSelection);
    btExport->setVisible(on);
}

void TDBLoadForm::showEvent(QShowEvent* event) {
    if (const QScreen* scr = screen())
        move(scr->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TDBLoadForm::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // During an export the button holds the focus, so that Enter exports.
    if (btExport->isVisible() && !btExport->hasFocus())
        btExport->setFocus();
}

// ---- The list ------------------------------------------------------------------

bool TDBLoadForm::reopen() {
    // With no data base the result is nullopt, handled as a failed read; a failed read empties the
    // list rather than leaving old rows, and the return value tells the caller whether the query
    // succeeded.
    std::optional<QList<StoredTest>> rows;
    {
        HourGlass wait;
        rows = m_forms.Db ? QueryStoredTests(*m_forms.Db, m_filter) : std::nullopt;
    }
    m_rows = rows.value_or(QList<StoredTest>());
    fillGrid();
    return rows.has_value();
}

void TDBLoadForm::fillGrid() {
    // The old rows go before the new count is set, so no item of the previous list survives.
    m_model->removeRows(0, m_model->rowCount());
    m_model->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        for (int c = 0; c < NumTestColumns; ++c) {
            auto* item = new QStandardItem(TestCellText(m_rows[r], c));
            item->setTextAlignment(centred(c) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
            m_model->setItem(r, c, item);
        }
    }
    TestQGrid->resizeColumnsToContents();
}

int TDBLoadForm::currentRow() const {
    const int row = TestQGrid->currentIndex().row();
    // Gives -1 when the view has no current index or its row lies beyond m_rows, so callers can
    // index m_rows after one check.
    return row >= 0 && row < m_rows.size() ? row : -1;
}

void TDBLoadForm::setCurrentRow(int row) {
    if (row < 0 || row >= m_rows.size())
        return;
    const QModelIndex idx = m_model->index(row, 0);
    // ClearAndSelect with Rows selects the whole row as well as making it current, so View,
    // Ctrl+Del and export act on the highlighted line.
    TestQGrid->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    TestQGrid->scrollTo(idx);
}

QList<int> TDBLoadForm::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& idx : TestQGrid->selectionModel()->selectedRows())
        rows << idx.row();
    // Sorted so that rows are exported in list order, whatever order they were selected in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TDBLoadForm::RunTestQuery() {
    // Without an alias or an open data base the query is skipped silently.
    if (m_session.DBAlias.isEmpty() || !m_forms.Db || !m_forms.Db->isOpen())
        return;
    m_filter = TestFilter::fromSession(m_session);
    if (!reopen()) {
        MessageBox::show(QStringLiteral("Cannot read from TestsTable"), MessageBox::Kind::Error);
        return;
    }
    // The most recent test is highlighted.
    setCurrentRow(int(m_rows.size()) - 1);
    if (m_rows.isEmpty()) {
        MessageBox::show(QString::fromLatin1(NoRecordText), MessageBox::Kind::Warning);
        return;
    }
    // A single match is viewed at once in normal mode; in export mode the dialog still opens so
    // that it can be exported.
    if (m_rows.size() == 1 && !m_exportMode) {
        btViewClick();
        return;
    }
    exec();
}

// ---- Viewing -------------------------------------------------------------------

void TDBLoadForm::TestQGridDblClick() {
    btViewClick();
}

void TDBLoadForm::btViewClick() {
    if (currentRow() < 0)
        return;
    LoadTest();
    if (!m_forms.ViewForm)
        return;
    // With only one phase in the test its results are shown directly; otherwise the view form
    // opens modally.
    if (OnePhaseOnly(m_session))
        m_forms.ViewForm->ShowPhaseResults(FirstPhaseWithTrials(m_session));
    else
        m_forms.ViewForm->exec();
}

bool TDBLoadForm::LoadTest() {
    const int row = currentRow();
    if (row < 0)
        return false;
    const StoredTest& t = m_rows[row];
    Session& s = m_session;

    // The stimulus type stays chosen for later tests too.
    if (m_forms.VeriParam)
        m_forms.VeriParam->setStimType(StimTypeOf(t.StimulType));

    if (m_forms.MainForm && m_forms.MainForm->StringGrid1) {
        QTableWidget* grid = m_forms.MainForm->StringGrid1;
        // Writes column 1 of row r only when that cell exists; a missing cell is skipped.
        const auto set = [grid](int r, const QString& text) {
            if (QTableWidgetItem* item = grid->item(r, 1))
                item->setText(text);
        };
        // An invalid date gives an empty string, so the cell then reads as a space followed by the
        // first eight characters of the time.
        const QString date =
            t.Date.isValid() ? t.Date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
        set(6, date + QLatin1Char(' ') + t.Time.left(8));
        set(4, EyeNameOf(t.Eye));
        set(5, NoYesOf(t.Dilated));
        set(0, t.LastName);
        set(1, QString::number(t.PersIndex));
        set(2, QStringLiteral("%1  (took %2)").arg(t.TestNum).arg(t.Duration.left(5)));
        set(3, GeneralText(t.OptCorrec));
    }

    if (TVeriParam* params = m_forms.VeriParam) {
        params->setParamText(0, GeneralText(t.SizeAdjus));
        params->setParamText(1, GeneralText(t.StimDuration));
        // As the live cell: the foreground's level first.
        params->setParamText(2, PolarityText(t.Foregr, t.Backgr));
        // The contrast is not stored with a test; a leftover that says
        // nothing is cleared.
        bool ok = false;
        const double contrast = params->paramText(3).trimmed().toDouble(&ok);
        // The negated comparison also clears NaN; example: "0.005" and "abc" are cleared, "-0.2"
        // is kept.
        if (!ok || !(std::fabs(contrast) >= 0.01))
            params->setParamText(3, QString());
        params->setParamText(5, GeneralText(t.FieldSize));
        params->setParamText(6, NoYesOf(t.Parafoveal));
        params->setParamText(7, NoYesOf(t.ConstSize));
    }

    // A test is drawn and scored on the grid it was run with: the rings of
    // the other grid would give its nodes other rings and weights.
    if (TVeriParam* params = m_forms.VeriParam) {
        const QString flag = t.Parafoveal.trimmed().toUpper();
        // "Y" chooses grid 1, "N" grid 0; any other flag keeps the current grid, so no switch
        // happens.
        const int grid = flag == QLatin1String("Y")   ? 1
                         : flag == QLatin1String("N") ? 0
                                                      : s.GridIndex;
        if (grid != s.GridIndex) {
            // Only the first switch records the grid and SessionChanged, so after several loaded
            // tests RestoreGrid returns to the grid chosen before any of them.
            if (m_gridBefore < 0) {
                m_gridBefore = s.GridIndex;
                m_sessionChangedBefore = s.SessionChanged;
            }
            params->SelectGrid(grid);
        }
    }
    LoadStoredTest(s, t);
    // Laid out again because the loaded test can bring another field, wheel size or grid.
    if (m_forms.ChoosFrm)
        m_forms.ChoosFrm->FormResize();
    return LoadTrials();
}

void TDBLoadForm::RestoreGrid() {
    if (m_gridBefore < 0)
        return;
    // SessionChanged is restored only when selecting the old grid succeeds; the remembered grid is
    // forgotten either way.
    if (m_forms.VeriParam && m_forms.VeriParam->SelectGrid(m_gridBefore))
        m_session.SessionChanged = m_sessionChangedBefore;
    m_gridBefore = -1;
}

bool TDBLoadForm::LoadTrials() {
    if (!m_forms.Db) {
        // Without a data base the session's test record is reset and the load counts as failed.
        ResetTestRecord(m_session);
        return false;
    }
    return zeltran::LoadTrials(*m_forms.Db, m_session, m_session.TestNum).ok();
}

// ---- Deleting ------------------------------------------------------------------

bool TDBLoadForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TestQGrid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is ignored so the Delete key of the numeric keypad counts too; any other
        // added modifier such as Shift stops the match.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_Delete && mods == Qt::ControlModifier) {
            TestQGridKeyDown();
            // Returning true consumes the key, so the view never handles it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TDBLoadForm::TestQGridKeyDown() {
    const int row = currentRow();
    if (row < 0 || !m_forms.Db)
        return;
    // Says which test goes (two subjects may share a name).
    const StoredTest& doomed = m_rows[row];
    const QString which =
        QStringLiteral("Test # %1 of %2 %3 (patient ID %4)%5 will be deleted with its trials.")
            .arg(doomed.TestNum)
            .arg(doomed.FirstName.trimmed(), doomed.LastName.trimmed())
            .arg(doomed.PersIndex)
            .arg(doomed.Date.isValid() ? QStringLiteral(", %1 %2").arg(
                                             doomed.Date.toString(QStringLiteral("dd/MM/yyyy")),
                                             doomed.Time.trimmed())
                                       : QString());
    if (MessageBox::ask(QStringLiteral("Delete record?\n\r") + which, MessageBox::Buttons::OkCancel,
                        MessageBox::Kind::Question) != MessageBox::Answer::Ok)
        return;
    const int32_t deleted = doomed.TestNum;
    if (!m_forms.Db->DeleteTest(deleted))
        return; // the message is shown; the list is unchanged
    // The neighbour before it, or after it when it was the first; with no
    // neighbour the list stays on the deleted test and will not find it.
    int neighbour = row;
    if (row > 0)
        neighbour = row - 1;
    else if (row + 1 < m_rows.size())
        neighbour = row + 1;
    // Remembered by test number, because row indices shift once the list is read again. Example:
    // rows 0 to 4 and row 2 deleted gives row 1; row 0 deleted gives row 1; with the only row
    // deleted the number is the deleted one, the search fails and setCurrentRow(0) does nothing on
    // the empty list.
    const int32_t remembered = m_rows[neighbour].TestNum;
    if (!reopen()) {
        MessageBox::show(QStringLiteral("Cannot read from TestsTable"), MessageBox::Kind::Error);
        return;
    }
    const auto found =
        std::find_if(m_rows.begin(), m_rows.end(),
                     [remembered](const StoredTest& t) { return t.TestNum == remembered; });
    if (found == m_rows.end()) {
        MessageBox::show(QStringLiteral("Cannot locate in Query"), MessageBox::Kind::Warning);
        setCurrentRow(0);
        return;
    }
    setCurrentRow(int(found - m_rows.begin()));
}

// ---- Export --------------------------------------------------------------------

void TDBLoadForm::btExportClick() {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        MessageBox::show(QStringLiteral("Nothing selected"), MessageBox::Kind::Warning);
        return;
    }
    const QString chosen = FileDialog::getSaveFileName(
        this, QStringLiteral("Specify a file to save this test as ASCII"),
        QStringLiteral("Text file|*.txt"));
    if (chosen.isEmpty())
        return;
    ExportName name;
    // The previous ExportComment is offered as the default; it is replaced, cut to
    // ExportCommentWidth, only when the input box is accepted.
    name.Hide = MessageBox::askYesNo(QStringLiteral("Hide patient name?"));
    if (name.Hide) {
        QString comment = ExportComment;
        if (InputBox::ask(this, QStringLiteral("Confidentiality"),
                          QStringLiteral("Enter comment identifying exported tests"), &comment))
            ExportComment = comment.left(ExportCommentWidth);
        name.Comment = ExportComment;
    }
    // One file name per selected row, indexed like rows.
    const QStringList files = ExportFileNames(chosen, int(rows.size()));
    QList<int32_t> subjects;
    for (const int row : rows)
        subjects << m_rows[row].PersIndex;
    // Pseudonyms come out in the order of subjects, so index i belongs to rows[i].
    const QList<int> pseudonyms = ExportPseudonyms(subjects);
    QStringList written;
    for (int i = 0; i < rows.size(); ++i) {
        name.Pseudonym = pseudonyms[i];
        // The current row changes; the selection stays.
        TestQGrid->selectionModel()->setCurrentIndex(m_model->index(rows[i], 0),
                                                     QItemSelectionModel::NoUpdate);
        // A test whose trials could not all be read is not written short.
        const bool ok =
            LoadTest() && m_forms.Db &&
            WriteAsciiTest(*m_forms.Db, m_session, m_rows[rows[i]], name, files[i]).ok();
        // Each failing test gets its own message and the loop goes on with the next one.
        if (!ok)
            MessageBox::show(QStringLiteral("Cannot write to ") + chosen, MessageBox::Kind::Error);
        else
            written << files[i];
    }
    // The examiner learns where the tests went (several go to name0.txt,
    // name1.txt, ...).
    if (written.size() == 1 && rows.size() == 1)
        MessageBox::show(QStringLiteral("The test was exported to ") + written.first());
    else if (!written.isEmpty())
        MessageBox::show(QStringLiteral("%1 of %2 tests were exported, one a file:\n\r")
                             .arg(written.size())
                             .arg(rows.size()) +
                         written.join(QStringLiteral("\n\r")));
}

void TDBLoadForm::btExportCsvClick() {
    QList<int32_t> tests;
    // Passes the test numbers of the selected rows in list order; an empty selection is passed on
    // as an empty list.
    for (int row : selectedRows())
        tests << m_rows[row].TestNum;
    ExportTrialsCsv(this, m_forms.Db, tests);
}

} // namespace zeltran
