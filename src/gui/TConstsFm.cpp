/*
 * Shows the result of a data base consistency check in a dialog with two read-only, unwrapped text
 * panes side by side: the lines about tests on the left and the lines about trials on the right.
 * CheckConsistency creates the dialog on the stack and shows it while DataBase::CheckConsistency
 * runs. It then fills both panes through setReport and opens the dialog again, modally, only when
 * the report is not consistent. The splitter is split into halves again on every show and resize,
 * and Print writes both panes as one plain-text document.
 */
#include "TConstsFm.h"

#include "DataBase.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QSplitter>
#include <QTextDocument>
#include <QVBoxLayout>

namespace zeltran {

TConstsFm::TConstsFm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ConstsFm"));
    setWindowTitle(QStringLiteral("Consistency check"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(870, 640);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    Exit1 = MainMenu1->addAction(QStringLiteral("Exit"));
    Exit1->setObjectName(QStringLiteral("Exit1"));
    Print1 = MainMenu1->addAction(QStringLiteral("Print"));
    Print1->setObjectName(QStringLiteral("Print1"));

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // Neither pane can be dragged down to zero width, so both lists stay reachable.
    Splitter1->setChildrenCollapsible(false);
    TestsMemo = new QPlainTextEdit(Splitter1);
    TestsMemo->setObjectName(QStringLiteral("TestsMemo"));
    TrialsMemo = new QPlainTextEdit(Splitter1);
    TrialsMemo->setObjectName(QStringLiteral("TrialsMemo"));
    for (QPlainTextEdit* m : {TestsMemo, TrialsMemo}) {
        m->setReadOnly(true);
        m->setLineWrapMode(QPlainTextEdit::NoWrap);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Handed to the layout as its menu bar, so it spans the full width above the splitter instead
    // of becoming a splitter child.
    layout->setMenuBar(MainMenu1);
    layout->addWidget(Splitter1);

    connect(Exit1, &QAction::triggered, this, &TConstsFm::Exit1Click);
    connect(Print1, &QAction::triggered, this, &TConstsFm::Print1Click);
}

void TConstsFm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormResize();
}

void TConstsFm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

void TConstsFm::FormResize() {
    // The tests take half the width less the splitter; the trials the rest.
    const int handle = Splitter1->handleWidth();
    // Example: width 870 and handle 5 give left 430 and right 870 - 430 - 5 = 435; the max keeps
    // the right size from going negative on a very narrow window.
    const int left = width() / 2 - handle;
    Splitter1->setSizes({left, std::max(0, width() - left - handle)});
}

void TConstsFm::setReport(const ConsistencyReport& report) {
    QStringList tests = report.TestsLines;
    // The error goes first, so it is read before whatever partial lists the report still holds.
    if (!report.Error.isEmpty())
        tests.prepend(QStringLiteral("The check could not be completed: ") + report.Error);
    TestsMemo->setPlainText(tests.join(QLatin1Char('\n')));
    TrialsMemo->setPlainText(report.TrialsLines.join(QLatin1Char('\n')));
}

void TConstsFm::printTo(QPrinter& printer) const {
    // The title, both headings and both panes are joined into one plain string, which
    // QTextDocument lays out and paginates onto the printer.
    QString text = windowTitle() + QStringLiteral("\n\nTests\n") + TestsMemo->toPlainText() +
                   QStringLiteral("\n\nTrials\n") + TrialsMemo->toPlainText() + QLatin1Char('\n');
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    doc.setPlainText(text);
    doc.print(&printer);
}

void TConstsFm::Exit1Click() {
    close();
}

void TConstsFm::Print1Click() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Print"));
    // Nothing is printed when the print dialog is cancelled.
    if (dialog.exec() == QDialog::Accepted)
        printTo(printer);
}

bool TConstsFm::CheckConsistency(DataBase& db, QWidget* parent) {
    TConstsFm form(parent);
    form.show();
    // Lets the window paint before the blocking check starts, so it is visible while the check
    // runs.
    QApplication::processEvents();
    const ConsistencyReport report = db.CheckConsistency();
    form.setReport(report);
    // Hides the window once the check is done; exec below shows it again modally only for an
    // inconsistent data base.
    form.close();
    const bool consistent = report.consistent();
    if (!consistent) {
        // The caller's hourglass is not for reading the lists.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        form.exec();
        QApplication::restoreOverrideCursor();
    }
    return consistent;
}

} // namespace zeltran
