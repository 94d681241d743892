#pragma once
// Every printer selection goes through here, beside MessageBox. The program
// switches on the real dialog; without it (tests, batch runs) the answers
// come from a queue: print into a PDF file, or cancel. A queued answer wins
// over the real dialog, so a test can print from a running program too.
// Users without a printer choose "Print to file (PDF)" in the real dialog;
// with no printer installed the printer starts out as a PDF file.

#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

namespace zeltran {

class PrintDialog {
public:
    // Asks for the printer; true when the examiner accepts (printer is then
    // set up to print), false when cancelled.
    static bool exec(QPrinter& printer, QWidget* parent = nullptr, const QString& title = {});

    static void setInteractive(bool on);
    static bool interactive();

    // Queued answers, first in first out: accept into this PDF file, or cancel.
    // With none queued and no real dialog, the dialog is cancelled.
    static void setNextPdf(const QString& path);
    static void setNextCancel();
    static void clearAnswers();

    // What each dialog ended with since the last clear: the PDF file or
    // printer name when accepted, an empty text when cancelled.
    static const QStringList& history();
    static void clearHistory();

    // The file a printer without a real device writes when none is given.
    static QString defaultPdfPath();
};

} // namespace zeltran
