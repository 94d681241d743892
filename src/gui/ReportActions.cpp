/*
 * Turns what the windows show into two outputs: a PDF test report and a trials CSV. Both go
 * through saveAs, which asks for a path, runs the given writer under the wait cursor and shows the
 * writer's Status message when the write fails. The report's details come from column 1 of the
 * front panel's subject grid, one row per field, and from ParamGridCell for the test parameters.
 */
#include "ReportActions.h"

#include "FileDialog.h"
#include "Forms.h"
#include "MessageBox.h"
#include "ResultsInfo.h"
#include "Session.h"
#include "SharedRoutines.h"
#include "TMainForm.h"
#include "TrialsCsv.h"

#include <QApplication>
#include <QTableWidget>

#include <algorithm>
#include <functional>

namespace zeltran {

namespace {

// Gives the trimmed text of column 1 in the given row of the main window's subject grid, or empty
// text when the window, grid or cell is missing.
QString subjectCell(const Forms& forms, int row) {
    const QTableWidget* grid = forms.MainForm ? forms.MainForm->StringGrid1 : nullptr;
    const QTableWidgetItem* item = grid ? grid->item(row, 1) : nullptr;
    return item ? item->text().trimmed() : QString();
}

// The hourglass while a file is written.
struct BusyCursor {
    // The destructor restores the cursor, so it comes back even if the writer throws.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// Asks for the file to write, writes it under the hourglass, and shows why
// when it cannot. False when cancelled or not written.
bool saveAs(QWidget* parent, const QString& title, const QString& filter,
            const std::function<Status(const QString&)>& write) {
    const QString path = FileDialog::getSaveFileName(parent, title, filter);
    // An empty path means the file dialog was cancelled, and nothing is written.
    if (path.isEmpty())
        return false;
    Status st;
    {
        BusyCursor busy;
        st = write(path);
    }
    if (!st) {
        MessageBox::show(st.message(), MessageBox::Kind::Error);
        return false;
    }
    return true;
}

} // namespace

ReportContent ReportContentFromWindows(const Session& s, const Forms& forms) {
    ReportContent c;
    c.title = subjectCell(forms, 0);
    // Uses rows 2 and 6. With "12" in row 2, the subtitle reads "Test #12", two spaces, then row
    // 6's text.
    c.subtitle = QStringLiteral("Test #%1  %2").arg(subjectCell(forms, 2), subjectCell(forms, 6));
    QList<ReportField>& f = c.fields;
    // The field order differs from the grid's row order: Opt. correction, from row 3, follows
    // Dilated, from row 5.
    f << ReportField{QStringLiteral("Subject"), subjectCell(forms, 0)}
      << ReportField{QStringLiteral("Patient ID"), subjectCell(forms, 1)}
      << ReportField{QStringLiteral("Test #"), subjectCell(forms, 2)}
      << ReportField{QStringLiteral("Eye"), subjectCell(forms, 4)}
      << ReportField{QStringLiteral("Dilated"), subjectCell(forms, 5)}
      << ReportField{QStringLiteral("Opt. correction"), subjectCell(forms, 3)}
      << ReportField{QStringLiteral("Date, time"), subjectCell(forms, 6)}
      << ReportField{QStringLiteral("Stimulus"),
                     QString::fromLatin1(StimTypeNames[std::clamp(s.StimType, 0, 2)])}
      << ReportField{QStringLiteral("Exposure"), ParamGridCell(s, forms, 1) + QStringLiteral(" s")}
      << ReportField{QStringLiteral("Polarity"), ParamGridCell(s, forms, 2)}
      << ReportField{QStringLiteral("Contrast"), ParamGridCell(s, forms, 3)}
      << GeometryFields(s.FieldSize, s.Distance, s.WheelSize, ParamGridCell(s, forms, 0));
    return c;
}

bool SaveReportAsPdf(QWidget* parent, Session& s, const Forms& forms) {
    // Checked before the file dialog, so with no trials no file is asked for.
    if (!AnyTrials(s)) {
        MessageBox::show(QStringLiteral("The test holds no trials: there is nothing to report"),
                         MessageBox::Kind::Warning);
        return false;
    }
    return saveAs(parent, QStringLiteral("Save Report as PDF"), QStringLiteral("PDF files (*.pdf)"),
                  [&](const QString& path) {
                      return SaveTestReportPdf(s, ReportContentFromWindows(s, forms),
                                               PaperFromLocale(), path);
                  });
}

bool ExportTrialsCsv(QWidget* parent, DataBase* db, const QList<int32_t>& tests) {
    // A null database or an empty test list returns false without showing any dialog.
    if (!db || tests.isEmpty())
        return false;
    TrialsCsvOptions o;
    o.Tests = tests;
    // A sorted copy is used, so the caller's list keeps its order. For example, {7, 3, 5} reaches
    // SaveTrialsCsv as 3, 5, 7.
    std::sort(o.Tests.begin(), o.Tests.end());
    return saveAs(parent, QStringLiteral("Export CSV"), QStringLiteral("CSV files (*.csv)"),
                  [&](const QString& path) { return SaveTrialsCsv(*db, o, path); });
}

} // namespace zeltran
