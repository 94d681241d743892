// The retrieve window, the view window, and the front panel's Retrieve,
// Export, Import and View/Save commands, with every window of the program
// over a real SQLite file on the offscreen screen.

#include "AppWindows.h"
#include "AsciiExport.h"
#include "DataBase.h"
#include "FileDialog.h"
#include "MessageBox.h"
#include "ParameterRules.h"
#include "Session.h"
#include "SessionFile.h"
#include "SharedRoutines.h"
#include "StoredTests.h"
#include "TChoosFrm.h"
#include "TDBLoadForm.h"
#include "TMainForm.h"
#include "TNamesGrid.h"
#include "TNamesListBox.h"
#include "TTablForm.h"
#include "TVeriParam.h"
#include "TViewForm.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "WhenModal.h"

using namespace zeltran;

namespace {

// Reads the value column of a front panel row; a missing item gives an empty string, so the
// comparison fails instead of dereferencing null.
QString cell(QTableWidget* grid, int row) {
    const QTableWidgetItem* item = grid->item(row, 1);
    return item ? item->text() : QString();
}

// Fixture running every window of the program over a real SQLite data base in a temporary copy of
// the data folder, with all queued dialog answers cleared.
class StoredTestsWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::copyDataDir(dir.path()));
        s.WorkDir = dir.path();
        ASSERT_TRUE(LoadSession(s).ok());
        s.WorkFolderNew = true; // set up right now: its data base is made without a question
        // Gives the session a nonzero wheel diameter and viewer distance, and puts the field and
        // wheel sizes at their maxima, the values the tests expect back after a retrieve.
        s.WheelDiam = 30;
        s.ViewerDist = 57.3f;
        s.FieldSize = s.MaxEccent;
        s.WheelSize = s.WheelAngl;
        MessageBox::clearHistory();
        MessageBox::clearAnswers();
        FileDialog::clearAnswers();
        InputBox::clearAnswers();
        windows = std::make_unique<AppWindows>(s);
        f = &windows->forms;
        // The data base is opened here so the helpers below can insert subjects and tests straight
        // away.
        ASSERT_TRUE(f->Db->OpenDataBase());
    }
    // Queues are cleared again after the windows are gone, so answers a test left unused cannot
    // reach the next test.
    void TearDown() override {
        windows.reset();
        MessageBox::clearAnswers();
        FileDialog::clearAnswers();
        InputBox::clearAnswers();
    }

    // Stores a test of the subject with count trials in each phase given.
    int32_t storeTest(int32_t pers, std::initializer_list<std::pair<int, int>> phases,
                      float fieldSize = 10) {
        // Every trial is derived from its index k, so trial 3 lies at 135 degrees and eccentricity
        // 3 with letter size 1.5, score 0 and an empty answer.
        ResetTestRecord(s);
        for (auto [phase, count] : phases)
            for (int k = 1; k <= count; ++k) {
                s.rec.TrialPos[phase][k] = {float(45 * k % 360), float(k)};
                s.rec.TrialLetSize[phase][k] = 0.5 * k;
                s.rec.TrialScore[phase][k] = uint8_t(k % 3);
                s.rec.TrialShown[phase][k] = QStringLiteral("K");
                s.rec.TrialAnswer[phase][k] = k % 3 == 0 ? QString() : QStringLiteral("K");
                // Set at each k, so that after the loop each phase's count equals the count given.
                s.rec.PhaseTrialCount[phase] = uint8_t(k);
            }
        s.PersIndex = pers;
        // Eye index 0 is shown as Left and Dilated as Yes on the front panel.
        s.EyeIndex = 0;
        s.Dilated = true;
        s.OptCorrection = -1.5f;
        s.FieldSize = fieldSize;
        // The number is read before storing, because the stored test takes it.
        const int32_t number = s.newTest;
        EXPECT_TRUE(f->Db->StoreTest().ok());
        // The field goes back to its maximum so later steps start from the same state as SetUp.
        s.FieldSize = s.MaxEccent;
        return number;
    }
    // The last name is taken from the session and the first name from the argument; the new
    // subject's index is returned.
    int32_t addSubject(const QString& last, const QString& first) {
        s.LastName = last;
        return f->Db->InsertSubject(first);
    }
    // Returns the first column of the first row as an integer, or -1 when there is no row; it also
    // reads single values such as PERS_INDEX.
    int count(const QString& sql) {
        QSqlQuery q(f->Db->connection());
        EXPECT_TRUE(q.exec(sql));
        return q.next() ? q.value(0).toInt() : -1;
    }
    // Writes a stored test as an ASCII test file; the record is left empty.
    QString writeTestFile(int32_t testNum, const QString& name) {
        // Queries by test number only and takes the first row, so the test must exist.
        const StoredTest stored = QueryStoredTests(*f->Db, {QString(), 0, testNum})->first();
        LoadStoredTest(s, stored);
        EXPECT_TRUE(LoadTrials(*f->Db, s, testNum).ok());
        const QString file = dir.filePath(name);
        EXPECT_TRUE(WriteAsciiTest(*f->Db, s, stored, {}, file).ok());
        // The record is emptied so each test starts from an empty memory after the file is
        // written.
        ResetTestRecord(s);
        return file;
    }
    // Sets the session fields the retrieve query filters on; an empty name and zeros restrict
    // nothing, as the Export test shows by listing all three tests.
    void filter(const QString& last, int32_t pers = 0, int32_t test = 0) {
        s.LastName = last;
        s.PersIndex = pers;
        s.TestNum = test;
    }

    QTemporaryDir dir;
    Session s;
    std::unique_ptr<AppWindows> windows;
    // Shortcut to windows->forms, valid only while windows lives.
    Forms* f = nullptr;
};

} // namespace

TEST_F(StoredTestsWindows, ASingleMatchIsShownAtOnceAndLoadedEverywhere) {
    const int32_t p = addSubject(QStringLiteral("Smith"), QStringLiteral("Anna"));
    // Stored with a field size of 6, the value the retrieved test must bring back.
    const int32_t t = storeTest(p, {{PhaseGlobal, 6}}, 6);
    s.StimType = StimSloan;
    filter(QStringLiteral("Smith"));
    bool seen = false;
    // The handler runs when the next modal window appears, and closing it lets the trigger below
    // return.
    whenModal([&](QWidget* w) {
        seen = true;
        // Straight to the map, in the Specialist view, without the list.
        EXPECT_EQ(w, f->ChoosFrm);
        EXPECT_TRUE(f->ChoosFrm->rbDctr->isChecked());
        EXPECT_EQ(f->ChoosFrm->Map.CurrentPhase, PhaseGlobal);
        EXPECT_FALSE(s.ManualMode);
        EXPECT_EQ(s.rec.PhaseTrialCount[PhaseGlobal], 6);
        // Trial 3 was stored with an empty answer, and it comes back as a slash.
        EXPECT_EQ(s.rec.TrialAnswer[PhaseGlobal][3], QStringLiteral("/"));
        EXPECT_EQ(s.TestNum, t);
        EXPECT_FLOAT_EQ(s.FieldSize, 6);
        QTableWidget* panel = f->MainForm->StringGrid1;
        EXPECT_EQ(cell(panel, 0), QStringLiteral("Smith"));
        EXPECT_EQ(cell(panel, 1), QString::number(p));
        // Stored at once, so the recorded duration is 0:00.
        EXPECT_EQ(cell(panel, 2), QStringLiteral("%1  (took 0:00)").arg(t));
        EXPECT_EQ(cell(panel, 3), QStringLiteral("-1.5"));
        EXPECT_EQ(cell(panel, 4), QStringLiteral("Left"));
        EXPECT_EQ(cell(panel, 5), QStringLiteral("Yes"));
        EXPECT_TRUE(cell(panel, 6).startsWith(QDate::currentDate().toString("dd/MM/yyyy") + ' '));
        TVeriParam* params = f->VeriParam;
        // As the live cell has it: the foreground's level first.
        EXPECT_EQ(params->paramText(2), QStringLiteral("Dark on Light (G0/G15)"));
        EXPECT_EQ(params->paramText(5), QStringLiteral("6"));
        EXPECT_EQ(params->paramText(6), QStringLiteral("No"));
        EXPECT_EQ(params->paramText(7), QStringLiteral("No"));
        w->close();
    });
    f->MainForm->RetrieveTest1->trigger();
    EXPECT_TRUE(seen);
    // The test number stays as the filter of the next Retrieve and Export,
    // and says so.
    EXPECT_EQ(cell(f->MainForm->StringGrid1, 2),
              QStringLiteral("%1 (filter of Retrieve and Export)").arg(t));
    // The front panel clears the record and puts the field back.
    EXPECT_FALSE(AnyTrials(s));
    // After the map closes, the front panel empties the record and puts back the maxima set in
    // SetUp.
    EXPECT_FLOAT_EQ(s.FieldSize, s.MaxEccent);
    EXPECT_FLOAT_EQ(s.WheelSize, s.WheelAngl);
    EXPECT_TRUE(MessageBox::texts().isEmpty());
}

TEST_F(StoredTestsWindows, NoMatchGivesTheMessageOnly) {
    const int32_t p = addSubject(QStringLiteral("Smith"), QStringLiteral("Anna"));
    const int32_t t = storeTest(p, {{PhaseGlobal, 3}});
    addSubject(QStringLiteral("Jones"), QStringLiteral("Bob"));
    // Smith's test number under Jones's name matches no row, because every given field must match.
    filter(QStringLiteral("Jones"), 0, t); // Smith's test under Jones's name
    // The query is run directly: with no match no window opens and only the message is left.
    f->DBLoadForm->RunTestQuery();
    EXPECT_EQ(MessageBox::texts(),
              QStringList{QStringLiteral("No record with such last name, patient ID and test "
                                         "#.\n\rCheck or clear some of these values and repeat "
                                         "the query")});
}

TEST_F(StoredTestsWindows, SeveralPhasesOpenTheViewWindow) {
    const int32_t p = addSubject(QStringLiteral("Smith"), QStringLiteral("Anna"));
    // Trials in three phases, so the view window opens instead of the map.
    storeTest(p, {{PhaseManual, 4}, {PhaseGlobal, 5}, {PhaseThreshold, 3}});
    filter(QString(), p);
    TViewForm* view = f->ViewForm;
    bool seen = false;
    whenModal([&](QWidget* w) {
        seen = true;
        ASSERT_EQ(w, view);
        // Lets the window finish its showing before its title and menu are checked.
        QApplication::processEvents();
        EXPECT_EQ(view->windowTitle(), QStringLiteral("Viewing available test phases"));
        // A retrieved test is not stored again.
        EXPECT_FALSE(view->Savethistest1->isVisible());
        // Only the phases that have trials have their menu items enabled.
        EXPECT_TRUE(view->Manual1->isEnabled());
        EXPECT_TRUE(view->Global1->isEnabled());
        EXPECT_FALSE(view->Local1->isEnabled());
        EXPECT_TRUE(view->Thresholding1->isEnabled());
        EXPECT_FALSE(view->Bywords1->isEnabled());

        QWidget* seenMap = nullptr;
        // The nested handler is given the view window as its second argument, and closes each
        // window opened from the view's menu.
        whenModal(
            [&](QWidget* m) {
                seenMap = m;
                m->close();
            },
            view);
        view->Manual1->trigger();
        EXPECT_EQ(seenMap, f->ChoosFrm);
        EXPECT_TRUE(s.ManualMode);
        EXPECT_EQ(f->ChoosFrm->Map.CurrentPhase, PhaseManual);

        // The Patient view is chosen before Global opens, so the check that follows shows the map
        // turned back to the Specialist view.
        f->ChoosFrm->rbSubj->setChecked(true);
        seenMap = nullptr;
        whenModal(
            [&](QWidget* m) {
                seenMap = m;
                m->close();
            },
            view);
        view->Global1->trigger();
        EXPECT_EQ(seenMap, f->ChoosFrm);
        EXPECT_FALSE(s.ManualMode);
        EXPECT_TRUE(f->ChoosFrm->rbDctr->isChecked());

        // The Threshold phase opens as its table.
        int tableRows = -1;
        whenModal(
            [&](QWidget* m) {
                if (auto* table = qobject_cast<TTablForm*>(m))
                    tableRows = int(table->GridRows().size());
                m->close();
            },
            view);
        view->Thresholding1->trigger();
        // One row more than the three Threshold trials.
        EXPECT_EQ(tableRows, 1 + 3);
        EXPECT_FALSE(f->ChoosFrm->isVisible());
        w->close();
    });
    f->MainForm->RetrieveTest1->trigger();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(AnyTrials(s));
}

TEST_F(StoredTestsWindows, ViewWindowFollowsTheTestInMemoryAndSavesIt) {
    TViewForm* view = f->ViewForm;
    // Two Global trials in memory, not yet stored.
    s.rec.PhaseTrialCount[PhaseGlobal] = 2;
    s.rec.TrialShown[PhaseGlobal][1] = s.rec.TrialShown[PhaseGlobal][2] = QStringLiteral("K");
    // Just above the retrieve window, overlapping it by 10 pixels.
    f->DBLoadForm->move(300, 400);
    view->show();
    QApplication::processEvents();
    EXPECT_EQ(view->frameGeometry().left(), f->DBLoadForm->frameGeometry().left() + 10);
    // Worked example: with a frame 300 pixels high, the top is 400 - 300 + 10 = 110; a taller
    // window is held at 0.
    EXPECT_EQ(view->frameGeometry().top(), std::max(0, 400 - view->frameGeometry().height() + 10));
    view->repaint();
    EXPECT_FALSE(view->Manual1->isEnabled());
    EXPECT_TRUE(view->Global1->isEnabled());
    EXPECT_FALSE(view->Local1->isEnabled());
    // Save is enabled because the test in memory is not stored yet.
    EXPECT_TRUE(view->Savethistest1->isEnabled());
    view->hide();

    // "Save data" from the front panel's View/Save stores the test and closes.
    const int32_t p = addSubject(QStringLiteral("Smith"), QStringLiteral("Anna"));
    s.PersIndex = p;
    bool seen = false;
    whenModal([&](QWidget* w) {
        seen = true;
        EXPECT_EQ(w, view);
        EXPECT_TRUE(view->Savethistest1->isVisible());
        // Saving stores the test and closes the view, which lets the front panel's trigger return.
        view->Savethistest1->trigger();
    });
    f->MainForm->View1->trigger();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TRIALS\""), 2);
    EXPECT_FALSE(AnyTrials(s));
    view->show();
    view->repaint();
    // With the record cleared after saving, nothing is left to save or to view.
    EXPECT_FALSE(view->Savethistest1->isEnabled());
    EXPECT_FALSE(view->Global1->isEnabled());
    view->hide();
}

TEST_F(StoredTestsWindows, DeletingTestsRepositionsTheList) {
    const int32_t p = addSubject(QStringLiteral("Smith"), QStringLiteral("Anna"));
    // Three tests of 2, 3 and 4 trials, so that deletions can be traced by test number.
    const int32_t t1 = storeTest(p, {{PhaseGlobal, 2}});
    const int32_t t2 = storeTest(p, {{PhaseGlobal, 3}});
    const int32_t t3 = storeTest(p, {{PhaseGlobal, 4}});
    filter(QStringLiteral("Smith"));
    TDBLoadForm* load = f->DBLoadForm;
    // Test numbers of the query rows, in the order the list shows them.
    const auto numbers = [load] {
        QList<int32_t> out;
        for (const StoredTest& t : load->queryRows())
            out << t.TestNum;
        return out;
    };
    // Ctrl+Delete deletes after a confirmation answered from the queue.
    const auto ctrlDel = [load] {
        QTest::keyClick(load->TestQGrid, Qt::Key_Delete, Qt::ControlModifier);
    };
    bool seen = false;
    whenModal([&](QWidget* w) {
        seen = true;
        ASSERT_EQ(w, load);
        EXPECT_EQ(load->windowTitle(), QStringLiteral("Retrieving tests"));
        EXPECT_EQ(load->TestQGrid->model()->columnCount(), NumTestColumns);
        EXPECT_EQ(load->TestQGrid->model()->headerData(0, Qt::Horizontal).toString(),
                  QStringLiteral("Test#"));
        EXPECT_FALSE(load->btExport->isVisible());
        // The newest is highlighted.
        EXPECT_EQ(load->currentRow(), 2);

        // Delete alone, or Cancel, deletes nothing.
        QTest::keyClick(load->TestQGrid, Qt::Key_Delete);
        // Cancel is the answer to the confirmation that the Ctrl+Delete brings up.
        MessageBox::setNextAnswer(MessageBox::Answer::Cancel);
        ctrlDel();
        EXPECT_EQ(numbers(), (QList<int32_t>{t1, t2, t3}));

        // The last of three: the list re-opens on the second.
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        // Deleting the last row of three leaves the current row on the new last row, index 1.
        ctrlDel();
        EXPECT_EQ(numbers(), (QList<int32_t>{t1, t2}));
        EXPECT_EQ(load->currentRow(), 1);
        // The first: the one after it.
        load->setCurrentRow(0);
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        // Deleting row 0 leaves t2, now also at row 0, current.
        ctrlDel();
        EXPECT_EQ(numbers(), (QList<int32_t>{t2}));
        EXPECT_EQ(load->currentRow(), 0);
        // The only one: nothing to stand on.
        MessageBox::clearHistory();
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        ctrlDel();
        EXPECT_TRUE(numbers().isEmpty());
        ASSERT_EQ(MessageBox::texts().size(), 2);
        // It names the test and whose it is.
        EXPECT_TRUE(MessageBox::texts()[0].startsWith(
            QStringLiteral("Delete record?\n\rTest # %1 of ").arg(t2) +
            QStringLiteral("Anna Smith (patient ID ")))
            << qPrintable(MessageBox::texts()[0]);
        EXPECT_EQ(MessageBox::texts()[1], QStringLiteral("Cannot locate in Query"));
        w->close();
    });
    load->RunTestQuery();
    EXPECT_TRUE(seen);
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TESTS\""), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TRIALS\""), 0);
    // Tests and trials are all gone while the subject remains.
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"NAMES\""), 1);
}

TEST_F(StoredTestsWindows, ExportWritesTheSelectedTestsAsNumberedFiles) {
    const int32_t p = addSubject(QStringLiteral("Smith"), QStringLiteral("Anna"));
    const int32_t q = addSubject(QStringLiteral("Jones"), QStringLiteral("Bob"));
    const int32_t t1 = storeTest(p, {{PhaseGlobal, 2}});
    storeTest(q, {{PhaseGlobal, 3}});
    const int32_t t3 = storeTest(q, {{PhaseLocal, 4}});
    // No filter, so the list holds all three tests.
    filter(QString());
    TDBLoadForm* load = f->DBLoadForm;
    const QString chosen = dir.filePath(QStringLiteral("subj.dat"));
    bool seen = false;
    whenModal([&](QWidget* w) {
        seen = true;
        ASSERT_EQ(w, load);
        EXPECT_TRUE(load->btExport->isVisible());
        // Extended selection lets several rows be exported at once.
        EXPECT_EQ(load->TestQGrid->selectionMode(), QAbstractItemView::ExtendedSelection);
        // Nothing selected.
        load->TestQGrid->clearSelection();
        load->btExport->click();
        EXPECT_EQ(MessageBox::lastText(), QStringLiteral("Nothing selected"));
        // The first and the last, hidden under a comment.
        load->TestQGrid->selectionModel()->select(load->TestQGrid->model()->index(0, 0),
                                                  QItemSelectionModel::Select |
                                                      QItemSelectionModel::Rows);
        load->TestQGrid->selectionModel()->select(load->TestQGrid->model()->index(2, 0),
                                                  QItemSelectionModel::Select |
                                                      QItemSelectionModel::Rows);
        // Answers are queued in the order they are asked: the file, Yes to hiding names, then the
        // comment.
        FileDialog::setNextFile(chosen);
        MessageBox::setNextAnswer(MessageBox::Answer::Yes);
        InputBox::setNextText(QStringLiteral("Study A"));
        load->btExport->click();
        EXPECT_EQ(load->ExportComment, QStringLiteral("Study A"));
        // It says where the tests went, one a file.
        EXPECT_TRUE(MessageBox::lastText().startsWith(
            QStringLiteral("2 of 2 tests were exported, one a file:\n\r")))
            << qPrintable(MessageBox::lastText());
        // The chosen name subj.dat becomes numbered files subj0.txt and subj1.txt, one for each
        // selected test.
        EXPECT_TRUE(MessageBox::lastText().endsWith(QStringLiteral("subj0.txt\n\r") +
                                                    dir.filePath(QStringLiteral("subj1.txt"))))
            << qPrintable(MessageBox::lastText());
        EXPECT_EQ(InputBox::history().last(),
                  QStringLiteral("Confidentiality: Enter comment identifying exported tests"));
        EXPECT_EQ(FileDialog::history().last(),
                  QStringLiteral("Specify a file to save this test as ASCII"));
        // The window stays open for more.
        EXPECT_TRUE(load->isVisible());
        w->close();
    });
    f->MainForm->ExportTestInASCII1->trigger();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(load->btExport->isVisible());
    EXPECT_FALSE(AnyTrials(s));
    const QStringList first =
        QString::fromUtf8(test::readFile(dir.filePath("subj0.txt"))).split(QStringLiteral("\r\n"));
    const QStringList second =
        QString::fromUtf8(test::readFile(dir.filePath("subj1.txt"))).split(QStringLiteral("\r\n"));
    ASSERT_GT(first.size(), 22);
    ASSERT_GT(second.size(), 22);
    // Hidden names: pseudonyms within the export, no patient numbers.
    EXPECT_EQ(first.mid(0, 4), (QStringList{QString::number(t1), QStringLiteral("ID:1"),
                                            QStringLiteral("Study A"), QStringLiteral("0")}));
    EXPECT_EQ(second.mid(0, 4), (QStringList{QString::number(t3), QStringLiteral("ID:2"),
                                             QStringLiteral("Study A"), QStringLiteral("0")}));
    EXPECT_EQ(second[21], QStringLiteral("   0   0   4   0   0"));
    // Only two tests were selected, so no third file exists.
    EXPECT_FALSE(QFile::exists(dir.filePath("subj2.txt")));
}

TEST_F(StoredTestsWindows, ImportOffersToSaveAndLetsTheExaminerPickTheName) {
    const int32_t p = addSubject(QStringLiteral("Smith"), QStringLiteral("Anna"));
    const int32_t t = storeTest(p, {{PhaseGlobal, 5}});
    // A second subject with the same name, for the import to be stored under.
    const int32_t twin = addSubject(QStringLiteral("Smith"), QStringLiteral("Anna"));
    const QString file = writeTestFile(t, QStringLiteral("anna.txt"));

    f->MainForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f->MainForm));
    // History is cleared after the first showing so only the import's messages are compared.
    QApplication::processEvents(); // the front panel's first showing
    MessageBox::clearHistory();

    // A test in memory not yet saved: Yes stores it first.
    s.PersIndex = p;
    // One Manual trial in memory and unsaved, so the import first asks to save it.
    s.rec.PhaseTrialCount[PhaseManual] = 1;
    s.rec.TrialShown[PhaseManual][1] = QStringLiteral("K");
    // Answers in order: save the memory test, pick the file, do not insert the name again,
    // acknowledge the instruction.
    MessageBox::setNextAnswer(MessageBox::Answer::Yes); // save it
    FileDialog::setNextFile(file);
    MessageBox::setNextAnswer(MessageBox::Answer::No); // not another Anna Smith
    MessageBox::setNextAnswer(MessageBox::Answer::Ok);
    // The saved memory test takes this number and the imported test the one after it.
    const int32_t next = s.newTest;
    f->MainForm->ImportTestInASCII1->trigger();
    EXPECT_EQ(MessageBox::texts(),
              (QStringList{QStringLiteral("Last data not saved and will be lost. Save it?"),
                           QStringLiteral("Name Anna Smith is in the Data Base\n\rDo you want to "
                                          "insert this name anyway with another ID?"),
                           QStringLiteral("After clicking OK, double click the line (the "
                                          "name)\n\rcorresponding to the imported test")}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"TESTS\" WHERE TEST_NUM = %1").arg(next)),
              1);
    EXPECT_EQ(FileDialog::history().last(), QStringLiteral("Load a file with a test in ASCII"));
    // Both Anna Smiths wait in the names list; the imported trials in memory.
    TNamesListBox* list = f->MainForm->NamesList;
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(list->showsQuery());
    ASSERT_EQ(list->NamesDBGrid->model()->rowCount(), 2);
    EXPECT_EQ(s.rec.PhaseTrialCount[PhaseGlobal], 5);

    // The double click on the second one stores the test under it.
    const QModelIndex second = list->NamesDBGrid->model()->index(1, 0);
    list->NamesDBGrid->setCurrentIndex(second);
    // A single click before the double click, on the centre of the second row.
    QTest::mouseClick(list->NamesDBGrid->viewport(), Qt::LeftButton, {},
                      list->NamesDBGrid->visualRect(second).center());
    QTest::mouseDClick(list->NamesDBGrid->viewport(), Qt::LeftButton, {},
                       list->NamesDBGrid->visualRect(second).center());
    QApplication::processEvents();
    EXPECT_EQ(
        count(QStringLiteral("SELECT PERS_INDEX FROM \"TESTS\" WHERE TEST_NUM = %1").arg(next + 1)),
        twin);
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM \"TRIALS\" WHERE TEST_NUM = %1").arg(next + 1)),
        5);
    // Storing the import empties the record and hides the names list.
    EXPECT_FALSE(AnyTrials(s));
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(list->showsQuery());
    f->MainForm->hide();
}

TEST_F(StoredTestsWindows, ARefusedFileChangesNothing) {
    // The file breaks on its fifth line, where a date is expected.
    const QString file = test::writeFile(dir.path(), QStringLiteral("broken.txt"),
                                         "1\r\nAnna\r\nSmith\r\n1\r\n not-a-date\r\n");
    // A marker value showing that a refused file leaves the session as it was.
    s.LastName = QStringLiteral("Kept");
    FileDialog::setNextFile(file);
    f->MainForm->ImportTestInASCII1->trigger();
    // The reason as zeltran-cli gives it: the line and the value.
    ASSERT_EQ(MessageBox::texts().size(), 1);
    const QString shown = MessageBox::texts()[0];
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Can not process ") + file +
                                 QStringLiteral("\n\rline 5: ")))
        << qPrintable(shown);
    EXPECT_TRUE(shown.contains(QStringLiteral("not-a-date"))) << qPrintable(shown);
    EXPECT_EQ(s.LastName, QStringLiteral("Kept"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"NAMES\""), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TESTS\""), 0);
    // A cancelled dialog does nothing at all.
    MessageBox::clearHistory();
    // A cancelled file dialog brings up no message and stores nothing.
    FileDialog::setNextCancel();
    f->MainForm->ImportTestInASCII1->trigger();
    EXPECT_TRUE(MessageBox::texts().isEmpty());
}

TEST_F(StoredTestsWindows, AnImportWaitingForItsNameIsSavedAsAnImport) {
    const int32_t p = addSubject(QStringLiteral("Smith"), QStringLiteral("Anna"));
    const int32_t t = storeTest(p, {{PhaseGlobal, 5}}); // optical correction -1.5
    const int32_t twin = addSubject(QStringLiteral("Smith"), QStringLiteral("Anna"));
    const QString file = writeTestFile(t, QStringLiteral("anna.txt"));
    const int32_t other = addSubject(QStringLiteral("Jones"), QStringLiteral("Bob"));
    f->MainForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f->MainForm));
    QApplication::processEvents();

    FileDialog::setNextFile(file);
    // No to inserting the name again and Ok to the instruction, leaving the import waiting in the
    // names list.
    MessageBox::setNextAnswer(MessageBox::Answer::No);
    MessageBox::setNextAnswer(MessageBox::Answer::Ok);
    f->MainForm->ImportTestInASCII1->trigger();
    TNamesListBox* list = f->MainForm->NamesList;
    ASSERT_TRUE(list->showsQuery());
    // The twin's row is highlighted but never double clicked.
    list->NamesDBGrid->setCurrentIndex(list->NamesDBGrid->model()->index(1, 0));

    // The examiner turns to another subject and another command instead.
    s.PersIndex = other;
    s.LastName = QStringLiteral("Jones");
    s.OptCorrection = 2;
    MessageBox::clearHistory();
    // Yes to saving the waiting test, then Yes to storing it under the highlighted line.
    MessageBox::setNextAnswer(MessageBox::Answer::Yes);
    MessageBox::setNextAnswer(MessageBox::Answer::Yes); // under the line highlighted
    filter(QStringLiteral("Nobody"));
    // Set again because filter overwrote PersIndex.
    s.PersIndex = other;
    f->MainForm->RetrieveTest1->trigger();
    EXPECT_EQ(MessageBox::texts().value(0),
              QStringLiteral("Last data not saved and will be lost. Save it?"));
    // Stored as the import stores it: under the name highlighted, with the
    // header of its file, not under the front panel's subject.
    const int32_t stored = t + 1;
    EXPECT_EQ(
        count(QStringLiteral("SELECT PERS_INDEX FROM \"TESTS\" WHERE TEST_NUM = %1").arg(stored)),
        twin);
    QSqlQuery q(f->Db->connection());
    ASSERT_TRUE(
        q.exec(QStringLiteral("SELECT OPT_CORREC FROM \"TESTS\" WHERE TEST_NUM = %1").arg(stored)));
    ASSERT_TRUE(q.next());
    // The correction comes from the file's header, -1.5, not the front panel's 2.
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), -1.5);
    EXPECT_EQ(s.PersIndex, other);
    EXPECT_FALSE(list->showsQuery());
    EXPECT_FALSE(list->isVisible());
    f->MainForm->hide();
}

// A stored test is shown and scored on the grid it was run with: a test of
// the grid with the parafoveal ring keeps its 1-degree ring (not counted as
// foveal) while the other grid is in force, and that grid is back afterwards.
TEST_F(StoredTestsWindows, ARetrievedTestIsScoredOnTheGridItWasRunWith) {
    const int32_t p = addSubject(QStringLiteral("Smith"), QStringLiteral("Anna"));
    // Switches to the grid with five rings for the test to be run on.
    ASSERT_TRUE(SwitchGrid(s).ok());
    ASSERT_EQ(s.NumRings, 5); // 40@8x5.grd: rings at 1, 2, 3.5, 5.5 and 8 degrees
    ResetTestRecord(s);
    s.FieldSize = s.MaxEccent;
    for (int r = 1; r <= 5; ++r) {
        // Places trial r on ring r, scaled so the outermost ring lies at the field size.
        const float ecc = s.FieldSize * s.RingRadius[r] / s.RingRadius[5];
        s.rec.TrialPos[PhaseGlobal][r] = {90, ecc};
        s.rec.TrialLetSize[PhaseGlobal][r] = 5;
        s.rec.TrialScore[PhaseGlobal][r] = ScoreRight;
        s.rec.TrialShown[PhaseGlobal][r] = QStringLiteral("K");
        s.rec.TrialAnswer[PhaseGlobal][r] = QStringLiteral("K");
        s.rec.PhaseTrialCount[PhaseGlobal] = uint8_t(r);
    }
    s.PersIndex = p;
    ASSERT_TRUE(f->Db->StoreTest().ok());
    // Switches back, so the other grid is in force when the test is retrieved.
    ASSERT_TRUE(SwitchGrid(s).ok());
    ASSERT_EQ(s.NumRings, 4);
    // Kept to show that the retrieve does not mark the session as changed.
    const bool changed = s.SessionChanged;

    filter(QStringLiteral("Smith"));
    int ringsShown = 0;
    QString scoreShown;
    whenModal([&](QWidget* w) {
        // The map's geometry during the retrieve shows the grid the test was run with.
        ringsShown = f->ChoosFrm->wheelGeometry().NumRings;
        // Drawn now, whether or not the window is exposed yet (the score is
        // worked out with the drawing).
        (void)f->ChoosFrm->grab();
        scoreShown = f->ChoosFrm->lbScore->text();
        w->close();
    });
    f->MainForm->RetrieveTest1->trigger();
    EXPECT_EQ(ringsShown, 5);
    // 6 + 4 + 4 + 3 + 3, and nothing foveal.
    EXPECT_EQ(scoreShown, QStringLiteral("Score: 20.0/20 (without fovea 20.0/20)\n"
                                         "Linear: 5.0/5 (without fovea 5.0/5)"));
    // After the map closes, the grid in force is back, and the session and the map agree on four
    // rings.
    EXPECT_EQ(s.GridIndex, 0);
    EXPECT_EQ(s.NumRings, 4);
    EXPECT_EQ(f->ChoosFrm->wheelGeometry().NumRings, 4);
    EXPECT_EQ(s.SessionChanged, changed);
    EXPECT_TRUE(MessageBox::texts().isEmpty());
}
