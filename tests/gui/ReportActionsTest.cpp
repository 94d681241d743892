// "Save Report as PDF..." of the view window and the results map, and
// "Export CSV..." of the retrieve window, with every window of the program
// over a real SQLite file on the offscreen screen.

#include "AppWindows.h"
#include "DataBase.h"
#include "FileDialog.h"
#include "MessageBox.h"
#include "Session.h"
#include "SessionFile.h"
#include "SharedRoutines.h"
#include "TChoosFrm.h"
#include "TDBLoadForm.h"
#include "TMainForm.h"
#include "TViewForm.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>

#include "WhenModal.h"

using namespace zeltran;

namespace {

// The "-" argument makes pdftotext write to standard output. If it has not finished within 60 s
// the result is empty, so every later contains() check fails. simplified() collapses line breaks
// and runs of spaces, so phrases match however the page was laid out.
QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// The fixture builds every window of the program over the copied data folder and opens its SQLite
// file. File-dialog and message answers are cleared both before and after each test.
class ReportActions : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::copyDataDir(dir.path()));
        s.WorkDir = dir.path();
        ASSERT_TRUE(LoadSession(s).ok());
        s.WheelDiam = 30;
        s.ViewerDist = 57.3f;
        s.Distance = 57.3f;
        // The field and wheel sizes are copied from the loaded maximum eccentricity and wheel
        // angle.
        s.FieldSize = s.MaxEccent;
        s.WheelSize = s.WheelAngl;
        MessageBox::clearHistory();
        MessageBox::clearAnswers();
        FileDialog::clearAnswers();
        windows = std::make_unique<AppWindows>(s);
        f = &windows->forms;
        ASSERT_TRUE(f->Db->OpenDataBase());
    }
    void TearDown() override {
        windows.reset();
        MessageBox::clearAnswers();
        FileDialog::clearAnswers();
    }
    // For each (phase, count) pair, fill writes trials k = 1..count. Each trial gets angle 45k mod
    // 360, eccentricity k, letter size 1 + 0.5k and score k % 3. The answer is "/" when k is a
    // multiple of 3 and "K" otherwise. For example, k = 3 gives angle 135, eccentricity 3, size
    // 2.5, score 0 and answer "/".
    void fill(std::initializer_list<std::pair<int, int>> phases) {
        ResetTestRecord(s);
        for (auto [phase, count] : phases)
            for (int k = 1; k <= count; ++k) {
                s.rec.TrialPos[phase][k] = {float(45 * k % 360), float(k)};
                s.rec.TrialLetSize[phase][k] = 1.0 + 0.5 * k;
                s.rec.TrialScore[phase][k] = uint8_t(k % 3);
                s.rec.TrialShown[phase][k] = QStringLiteral("K");
                s.rec.TrialAnswer[phase][k] =
                    k % 3 == 0 ? QStringLiteral("/") : QStringLiteral("K");
                // The count is updated on every pass, so it ends equal to the requested count.
                s.rec.PhaseTrialCount[phase] = uint8_t(k);
            }
    }
    int32_t storeTest(int32_t pers, std::initializer_list<std::pair<int, int>> phases) {
        fill(phases);
        s.PersIndex = pers;
        // newTest is read before StoreTest runs; the CSV test later expects this number in its
        // test column.
        const int32_t number = s.newTest;
        EXPECT_TRUE(f->Db->StoreTest().ok());
        return number;
    }

    QTemporaryDir dir;
    Session s;
    std::unique_ptr<AppWindows> windows;
    Forms* f = nullptr;
};

} // namespace

TEST_F(ReportActions, ViewWindowAndResultsMapSaveTheWholeTestAsOnePage) {
    TViewForm* view = f->ViewForm;
    view->show();
    view->repaint();
    EXPECT_FALSE(view->SaveReport1->isEnabled()); // nothing to report
    view->hide();

    // The record has Global and Threshold trials but no Local ones, which is why "Local phase"
    // must be absent from the report.
    fill({{PhaseGlobal, 6}, {PhaseThreshold, 3}});
    SortTrials(s, PhaseGlobal);
    // The order is copied so the check below can show that making the report left it untouched.
    const auto order = s.rec.TrialOrder;
    view->show();
    view->repaint();
    EXPECT_TRUE(view->SaveReport1->isEnabled());

    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    FileDialog::setNextFile(pdf);
    view->SaveReport1->trigger();
    view->hide();
    // The last history entry is the caption of the dialog that was asked.
    EXPECT_EQ(FileDialog::history().last(), QStringLiteral("Save Report as PDF"));
    ASSERT_TRUE(QFileInfo::exists(pdf)) << qPrintable(MessageBox::lastText());
    EXPECT_TRUE(test::readFile(pdf).startsWith("%PDF"));
    const QString text = pdfText(pdf);
    for (const char* part :
         {"Global phase (6 trials)", "Threshold phase (3 trials)", "Filled: recognised", "logMAR",
          "Letter size (logMAR) by eccentricity", "Viewing dist.", "57.3 cm"})
        EXPECT_TRUE(text.contains(QLatin1String(part))) << part << "\n" << qPrintable(text);
    EXPECT_FALSE(text.contains(QLatin1String("Local phase")));
    // The report sorts every phase for its tables; the windows keep the
    // order they were showing.
    EXPECT_EQ(s.rec.TrialOrder, order);

    // From the results map, into a folder that is not there: the message,
    // and no file.
    const QString nowhere = dir.filePath(QStringLiteral("missing/report.pdf"));
    // The missing subfolder makes the write fail, which must show a message and leave no file.
    FileDialog::setNextFile(nowhere);
    f->ChoosFrm->btReport->click();
    EXPECT_TRUE(MessageBox::lastText().startsWith(QLatin1String("Cannot write")))
        << qPrintable(MessageBox::lastText());
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    // Cancelled: nothing written.
    QFile::remove(pdf);
    FileDialog::setNextCancel();
    f->ChoosFrm->btReport->click();
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

// Three tests are stored for one subject: two Global (2 and 3 trials) and one Local (4 trials).
// Rows 0 and 2 are selected, and the export is expected to hold the trials of the first and third
// tests only.
TEST_F(ReportActions, RetrieveWindowExportsTheSelectedTestsAsCsv) {
    s.LastName = QStringLiteral("Smith");
    const int32_t p = f->Db->InsertSubject(QStringLiteral("Anna"));
    const int32_t t1 = storeTest(p, {{PhaseGlobal, 2}});
    storeTest(p, {{PhaseGlobal, 3}});
    const int32_t t3 = storeTest(p, {{PhaseLocal, 4}});
    // The current subject and test are cleared before the retrieve window opens.
    ResetTestRecord(s);
    s.LastName.clear();
    s.PersIndex = 0;
    s.TestNum = 0;
    TDBLoadForm* load = f->DBLoadForm;
    const QString csv = dir.filePath(QStringLiteral("trials.csv"));
    bool seen = false;
    whenModal([&](QWidget* w) {
        seen = true;
        ASSERT_EQ(w, load);
        EXPECT_TRUE(load->btExportCsv->isVisible());
        load->TestQGrid->clearSelection();
        for (int row : {0, 2})
            load->TestQGrid->selectionModel()->select(load->TestQGrid->model()->index(row, 0),
                                                      QItemSelectionModel::Select |
                                                          QItemSelectionModel::Rows);
        FileDialog::setNextFile(csv);
        load->btExportCsv->click();
        EXPECT_EQ(FileDialog::history().last(), QStringLiteral("Export CSV"));
        // Closing the window ends its modal loop, so the trigger below returns.
        w->close();
    });
    f->MainForm->ExportTestInASCII1->trigger();
    // seen proves the callback actually ran while the retrieve window was modal.
    EXPECT_TRUE(seen);
    const QStringList lines = QString::fromUtf8(test::readFile(csv)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 1 + 2 + 4 + 1); // header, the trials, the last line end
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("test,subject,last_name,first_name,")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("%1,%2,Smith,Anna,").arg(t1).arg(p)));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("%1,%2,Smith,Anna,").arg(t3).arg(p)));
    EXPECT_TRUE(lines[3].contains(QLatin1String(",local,1,")));
}
