/*
 * Runs the print dialog, or outside interactive use answers it from a first-in-first-out queue of
 * PDF paths and cancels. A queued answer is taken before the interactive flag is checked; with
 * nothing queued and interactive use off, the call counts as a cancel. Every call appends to the
 * history the PDF file or printer name chosen, or an empty string when cancelled.
 */
#include "PrintDialog.h"

#include <QDir>
#include <QList>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <optional>

namespace zeltran {

namespace {
struct State {
    bool interactive = false;
    QList<std::optional<QString>> queued; // a PDF path, or nullopt for cancel
    QStringList history;
};
State& state() {
    static State s;
    return s;
}

// Records the PDF file name when the output is PDF, otherwise the printer name, or an empty string
// when not accepted.
bool finish(QPrinter& printer, bool accepted) {
    QString what;
    if (accepted)
        what = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName()
                                                             : printer.printerName();
    state().history.append(accepted ? what : QString());
    return accepted;
}
} // namespace

bool PrintDialog::exec(QPrinter& printer, QWidget* parent, const QString& title) {
    State& s = state();
    if (!s.queued.isEmpty()) {
        const std::optional<QString> answer = s.queued.takeFirst();
        if (!answer)
            return finish(printer, false);
        // Switching the output format resets the page; keep what the caller chose.
        const QPageLayout layout = printer.pageLayout();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageLayout(layout);
        printer.setOutputFileName(*answer);
        return finish(printer, true);
    }
    if (!s.interactive)
        return finish(printer, false);
    // No printer installed: offer a PDF file, which the dialog lets the
    // examiner rename or replace by a printer added meanwhile.
    if (QPrinterInfo::availablePrinters().isEmpty() && printer.outputFileName().isEmpty()) {
        const QPageLayout layout = printer.pageLayout();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageLayout(layout);
        printer.setOutputFileName(defaultPdfPath());
    }
    QPrintDialog dialog(&printer, parent);
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    return finish(printer, dialog.exec() == QDialog::Accepted);
}

void PrintDialog::setInteractive(bool on) {
    state().interactive = on;
}
bool PrintDialog::interactive() {
    return state().interactive;
}
void PrintDialog::setNextPdf(const QString& path) {
    state().queued.append(path);
}
void PrintDialog::setNextCancel() {
    state().queued.append(std::nullopt);
}
void PrintDialog::clearAnswers() {
    state().queued.clear();
}
const QStringList& PrintDialog::history() {
    return state().history;
}
void PrintDialog::clearHistory() {
    state().history.clear();
}

// Uses the Documents folder when it exists, otherwise the home folder; the file name is always the
// same.
QString PrintDialog::defaultPdfPath() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QDir::homePath();
    return QDir(dir).filePath(QStringLiteral("Zeltran.pdf"));
}

} // namespace zeltran
