// The examiner's road through the front panel with a data base: no test is
// lost, none is stored under nobody or the wrong subject, and nobody's
// details pass to another. Everything is driven through the real windows;
// questions take queued answers.

#include "../db/DbFixture.h"

#include "AppWindows.h"
#include "FrontPanelDriver.h"
#include "ModalDriver.h"
#include "SessionFile.h"
#include "SimulatedObserver.h"
#include "TChoosFrm.h"
#include "TVeriParam.h"
#include "AsciiExport.h"
#include "FileDialog.h"
#include "NamesTableModel.h"
#include "StoredTests.h"
#include "TAboutBox.h"
#include "TDBLoadForm.h"
#include "TDBaseForm.h"
#include "TMainForm.h"
#include "TNamesGrid.h"
#include "TNamesListBox.h"
#include "TTestForm.h"
#include "TViewForm.h"
#include "WhenModal.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

using namespace zeltran;
using namespace zeltran::test;

namespace {

class ExaminersRoad : public DbFixture, protected test::FrontPanelDriver {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        // The tone, so that the start shows no message.
        QFile::copy(QStringLiteral(ZELTRAN_DATA_DIR "/MySine.wav"),
                    QDir(dir()).filePath(QStringLiteral("MySine.wav")));
        s.WheelDiam = 20; // calibrated: no calibration window at start
        s.ViewerDist = 40;
        FileDialog::clearAnswers();
    }
    void TearDown() override {
        FileDialog::clearAnswers();
        closeAboutBox();
        DbFixture::TearDown();
    }

    // Subjects made before the program starts, as another day left them.
    int32_t addSubject(const QString& last, const QString& first) {
        DataBase db(s);
        EXPECT_TRUE(db.OpenDataBase());
        s.LastName = last;
        const int32_t p = db.InsertSubject(first);
        s.LastName.clear();
        return p;
    }

    TMainForm* open(AppWindows& w) {
        TMainForm* f = showPanel(w.forms.MainForm);
        EXPECT_TRUE(w.forms.Db->isOpen());
        return f;
    }
    // Types a last name and presses Enter: a single match is chosen.
    void choose(TMainForm* f, const QString& last) {
        f->btClear->click();
        type(f, 0, last);
        press(f, Qt::Key_Return);
    }
    // An ASCII test file of one test for the name given, with trials in the
    // Global phase and the date of 3 March 2020.
    QString testFile(const QString& name, const QString& first, const QString& last, int trials) {
        Session tmp;
        addTrials(tmp, 1, trials);
        StoredTest t;
        t.TestNum = 99;
        t.FirstName = first;
        t.LastName = last;
        t.PersIndex = 77;
        t.Date = QDate(2020, 3, 3);
        t.Time = QStringLiteral("09:15:00");
        t.Duration = QStringLiteral("4:10");
        t.Eye = QStringLiteral("R");
        t.Dilated = QStringLiteral("N");
        t.SizeAdjus = 1;
        t.OptCorrec = -2.5;
        t.Distance = 40;
        t.FieldSize = 10;
        t.WheelSize = 12;
        t.StimDuration = 0.1;
        t.StimulType = QStringLiteral("S");
        t.Backgr = 15;
        t.ConstSize = QStringLiteral("N");
        t.Parafoveal = QStringLiteral("N");
        writeFile(dir(), name, AsciiTestText(tmp, t, {}, std::nullopt));
        return QDir(dir()).filePath(name);
    }
    // The TESTS rows as (TEST_NUM, PERS_INDEX, DATE text) lists.
    QList<QVariantList> tests(DataBase& db) {
        return rows(db, QStringLiteral("SELECT TEST_NUM, PERS_INDEX, OPT_CORREC FROM \"TESTS\" "
                                       "ORDER BY TEST_NUM"));
    }
    void finish(TMainForm* f) {
        MessageBox::clearAnswers();
        MessageBox::setNextAnswer(MessageBox::Answer::Yes);
        MessageBox::setNextAnswer(MessageBox::Answer::No); // an unsaved test is dropped
        f->close();
        EXPECT_TRUE(f->shutDown());
    }
};

} // namespace

// An import that stores nothing puts the file's name in the subject form:
// Start waits for a subject of the data base, and no store takes a test for
// a subject that is not in NAMES.
TEST_F(ExaminersRoad, NoTestIsStoredWithoutASubjectOfTheDataBase) {
    const int32_t adams = addSubject(QStringLiteral("Adams"), QStringLiteral("Al"));
    const int32_t baker = addSubject(QStringLiteral("Baker"), QStringLiteral("Bo"));
    AppWindows w(s);
    TMainForm* f = open(w);
    DataBase& db = *w.forms.Db;
    choose(f, QStringLiteral("Adams"));
    ASSERT_EQ(s.PersIndex, adams);
    ASSERT_TRUE(f->Start->isEnabled());

    // Declined, refused (no last name): nothing stored, nobody to start with.
    struct Case {
        const char* file;
        const char* last;
        MessageBox::Answer answer;
    };
    for (const Case& c : {Case{"stone.txt", "Stone", MessageBox::Answer::No},
                          Case{"nameless.txt", "0", MessageBox::Answer::Ok}}) {
        SCOPED_TRACE(c.file);
        choose(f, QStringLiteral("Adams"));
        ASSERT_TRUE(f->Start->isEnabled());
        FileDialog::setNextFile(testFile(QString::fromLatin1(c.file), QStringLiteral("Ed"),
                                         QString::fromLatin1(c.last), 4));
        MessageBox::clearHistory();
        MessageBox::setNextAnswer(c.answer);
        f->ImportTestInASCII1->trigger();
        EXPECT_FALSE(MessageBox::texts().join(' ').contains(QStringLiteral("saved as")));
        EXPECT_EQ(s.PersIndex, 0);
        EXPECT_FALSE(f->Start->isEnabled());
        EXPECT_EQ(f->SelWarning->text(), QStringLiteral("Last name not selected"));
        EXPECT_TRUE(tests(db).isEmpty());
    }

    // A subject deleted meanwhile (by another workstation): the store says
    // so and keeps the test; the subject picked next takes it.
    choose(f, QStringLiteral("Adams"));
    exec(db, QStringLiteral("DELETE FROM \"NAMES\" WHERE PERS_INDEX = %1").arg(adams));
    addTrials(s, 1, 5);
    f->updateDerivedState();
    MessageBox::clearHistory();
    f->Save1->trigger();
    EXPECT_TRUE(tests(db).isEmpty());
    EXPECT_TRUE(AnyTrials(s));
    ASSERT_EQ(MessageBox::texts().size(), 1);
    EXPECT_TRUE(MessageBox::texts()[0].startsWith(
        QStringLiteral("The test is not stored: patient ID %1 is not in the data base")
            .arg(adams)));
    ASSERT_TRUE(f->DBGridBox->isVisible());
    TNamesGrid* grid = f->NamesList->NamesDBGrid;
    const int row = f->NamesList->namesModel()->rowOfSubject(baker);
    grid->setCurrentIndex(grid->model()->index(row, 0));
    emit f->NamesList->rowActivated();
    EXPECT_EQ(s.PersIndex, baker);
    EXPECT_TRUE(AnyTrials(s));
    f->Save1->trigger();
    EXPECT_EQ(tests(db), (QList<QVariantList>{{1, baker, 0.0}}));
    EXPECT_FALSE(AnyTrials(s));
    finish(f);
}

// "Last data not saved... Save it?" Yes at the end, and the store fails:
// the program stays open with the test, as every other command does.
TEST_F(ExaminersRoad, ClosingAfterAFailedStoreKeepsTheProgramAndTheTest) {
    addSubject(QStringLiteral("Adams"), QStringLiteral("Al"));
    AppWindows w(s);
    TMainForm* f = open(w);
    DataBase& db = *w.forms.Db;
    choose(f, QStringLiteral("Adams"));
    addTrials(s, 1, 5);
    addFailingTrigger(db, "no_trials", "INSERT", "TRIALS");
    MessageBox::clearHistory();
    MessageBox::setNextAnswer(MessageBox::Answer::Yes); // finish
    MessageBox::setNextAnswer(MessageBox::Answer::Yes); // save it
    EXPECT_FALSE(f->close());
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->shutDown());
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(s.rec.PhaseTrialCount[1], 5);
    EXPECT_TRUE(shownFirstLines().contains(QStringLiteral("Cannot write to TrialsTable")));
    // Once it can be stored, the same close stores it and ends.
    dropTrigger(db, "no_trials", "TRIALS");
    MessageBox::setNextAnswer(MessageBox::Answer::Yes);
    MessageBox::setNextAnswer(MessageBox::Answer::Yes);
    EXPECT_TRUE(f->close());
    EXPECT_TRUE(f->shutDown());
    DataBase again(s);
    ASSERT_TRUE(again.OpenDataBase());
    EXPECT_EQ(count(again, QStringLiteral("SELECT COUNT(*) FROM \"TRIALS\"")), 5);
}

// Details typed in the Personal window for a name not yet written go in
// only with their name, and leave with it; a new subject starts empty even
// where an older version left details under a free number.
TEST_F(ExaminersRoad, PersonalDetailsNeverOutliveOrPrecedeTheirName) {
    addSubject(QStringLiteral("Adams"), QStringLiteral("Al"));
    {
        AppWindows w(s);
        TMainForm* f = open(w);
        DataBase& db = *w.forms.Db;
        f->ListOfNames1->trigger();
        TNamesGrid* grid = f->NamesList->NamesDBGrid;
        QTest::keyClick(grid, Qt::Key_Insert); // "Insert name!", a new number
        NamesTableModel* m = f->NamesList->namesModel();
        const int row = grid->currentIndex().row();
        ASSERT_TRUE(m->isPendingInsert(row));
        const int32_t p = m->persIndexAt(row);
        f->btPers->click();
        TDBaseForm* personal = w.forms.DBaseForm;
        ASSERT_TRUE(personal->isVisible());
        EXPECT_EQ(personal->persIndex(), p);
        QTest::keyClicks(personal->mmAddress, QStringLiteral("1 Elm St"));
        personal->flush();
        // Written with its name, never before it.
        EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM \"personal\" WHERE PERS_INDEX "
                                           "NOT IN (SELECT PERS_INDEX FROM \"NAMES\")")),
                  0);
        // The examiner erases the name: the subject goes, its details too.
        const int now = m->rowOfSubject(p);
        ASSERT_GE(now, 0);
        m->setData(m->index(now, NamesTableModel::LastNameColumn), QString());
        MessageBox::setNextAnswer(MessageBox::Answer::Ok); // "Delete record?"
        personal->btFinish->click();
        f->NamesList->post();
        EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM \"personal\" WHERE PERS_INDEX "
                                           "NOT IN (SELECT PERS_INDEX FROM \"NAMES\")")),
                  0);
        // Details an older version left under the number the next new
        // subject would take.
        exec(db, QStringLiteral("INSERT INTO \"personal\" (PERS_INDEX, PHONE_NUM) VALUES (%1, "
                                "'555-0100')")
                     .arg(p));
        finish(f);
    }
    // The next day: a new subject gets a number of its own, with nothing.
    AppWindows w(s);
    TMainForm* f = open(w);
    DataBase& db = *w.forms.Db;
    f->ListOfNames1->trigger();
    TNamesGrid* grid = f->NamesList->NamesDBGrid;
    QTest::keyClick(grid, Qt::Key_Insert);
    const int32_t fresh = f->NamesList->namesModel()->persIndexAt(grid->currentIndex().row());
    ASSERT_GT(fresh, 0);
    EXPECT_FALSE(db.LoadPersonal(fresh).has_value());
    f->btPers->click();
    EXPECT_EQ(w.forms.DBaseForm->persIndex(), fresh);
    EXPECT_TRUE(w.forms.DBaseForm->edPhone->text().isEmpty());
    finish(f);
}

// While an import waits for the examiner to pick one of two same-named
// subjects, every command either completes it as the import (its file's
// header, the subject picked) or asks and discards it.
TEST_F(ExaminersRoad, AWaitingImportIsCompletedAsTheImportOrAskedAndDiscarded) {
    const int32_t adams = addSubject(QStringLiteral("Adams"), QStringLiteral("Al"));
    addSubject(QStringLiteral("Smith"), QStringLiteral("Jo"));
    const int32_t twin = addSubject(QStringLiteral("Smith"), QStringLiteral("Jo"));
    const QString file =
        testFile(QStringLiteral("smith.txt"), QStringLiteral("Jo"), QStringLiteral("Smith"), 6);
    AppWindows w(s);
    TMainForm* f = open(w);
    DataBase& db = *w.forms.Db;

    struct Command {
        const char* name;
        std::function<void()> run;
        QList<MessageBox::Answer> answers; // after the import's own
        bool stored;                       // as the import, under the twin
    };
    TNamesGrid* grid = f->NamesList->NamesDBGrid;
    const QList<Command> commands{
        {"File > Save data", [&] { f->Save1->trigger(); }, {MessageBox::Answer::Yes}, true},
        {"View/Save > Save data",
         [&] {
             w.forms.ViewForm->Savethistest1->setVisible(true);
             w.forms.ViewForm->Savethistest1->trigger();
         },
         {MessageBox::Answer::Yes},
         true},
        {"List of Names", [&] { f->ListOfNames1->trigger(); }, {MessageBox::Answer::No}, false},
        {"Ins in the list",
         [&] { QTest::keyClick(grid, Qt::Key_Insert); },
         {MessageBox::Answer::No},
         false},
        {"Enter on the last name",
         [&] {
             f->StringGrid1->setFocus();
             f->StringGrid1->setCurrentCell(0, 1);
             QTest::keyClick(f->StringGrid1, Qt::Key_Return);
         },
         {MessageBox::Answer::Yes, MessageBox::Answer::Yes},
         true},
    };
    int32_t expectedTests = 0;
    for (const Command& c : commands) {
        SCOPED_TRACE(c.name);
        choose(f, QStringLiteral("Adams"));
        ASSERT_EQ(s.PersIndex, adams);
        FileDialog::setNextFile(file);
        MessageBox::clearHistory();
        MessageBox::setNextAnswer(MessageBox::Answer::No); // not another Jo Smith
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        f->ImportTestInASCII1->trigger();
        ASSERT_TRUE(f->NamesList->showsQuery());
        grid->setCurrentIndex(grid->model()->index(1, 0)); // the twin
        ASSERT_EQ(db.Query1.current()->PersIndex, twin);
        for (MessageBox::Answer a : c.answers)
            MessageBox::setNextAnswer(a);
        c.run();
        MessageBox::clearAnswers();
        if (c.stored)
            ++expectedTests;
        const auto stored = rows(db, QStringLiteral("SELECT PERS_INDEX, OPT_CORREC, DATE FROM "
                                                    "\"TESTS\" ORDER BY TEST_NUM"));
        ASSERT_EQ(stored.size(), expectedTests);
        for (const QVariantList& r : stored) {
            EXPECT_EQ(r[0].toInt(), twin);
            EXPECT_DOUBLE_EQ(r[1].toDouble(), -2.5); // the file's header
            EXPECT_EQ(r[2].toDate(), QDate(2020, 3, 3));
        }
        // Asked, not dropped silently: the trials are stored or discarded.
        EXPECT_FALSE(AnyTrials(s));
        EXPECT_FALSE(f->NamesList->showsQuery());
        if (!c.stored)
            EXPECT_TRUE(MessageBox::texts().contains(
                QStringLiteral("Last data not saved and will be lost. Save it?")));
        else
            EXPECT_TRUE(MessageBox::texts().contains(
                QStringLiteral("The imported test was saved as # %1").arg(expectedTests)));
        QApplication::processEvents();
    }
    finish(f);
}

// Enter on the last-name or patient-ID row with exactly one match chooses
// that subject: a test in memory is offered for saving first.
TEST_F(ExaminersRoad, EnterAsksBeforeAnUnsavedTestIsDropped) {
    const int32_t adams = addSubject(QStringLiteral("Adams"), QStringLiteral("Al"));
    AppWindows w(s);
    TMainForm* f = open(w);
    DataBase& db = *w.forms.Db;
    struct Case {
        int row;
        MessageBox::Answer answer;
        int storedAfter;
    };
    for (const Case& c :
         {Case{0, MessageBox::Answer::No, 0}, Case{1, MessageBox::Answer::Yes, 1}}) {
        SCOPED_TRACE(c.row);
        choose(f, QStringLiteral("Adams"));
        ASSERT_EQ(s.PersIndex, adams);
        addTrials(s, 1, 4); // run, not saved; the form still shows Adams
        f->updateDerivedState();
        MessageBox::clearHistory();
        MessageBox::setNextAnswer(c.answer);
        f->StringGrid1->setFocus();
        f->StringGrid1->setCurrentCell(c.row, 1);
        QTest::keyClick(f->StringGrid1, Qt::Key_Return);
        EXPECT_EQ(MessageBox::texts().value(0),
                  QStringLiteral("Last data not saved and will be lost. Save it?"));
        EXPECT_EQ(s.PersIndex, adams);
        EXPECT_FALSE(AnyTrials(s));
        EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM \"TESTS\" WHERE PERS_INDEX = %1")
                                .arg(adams)),
                  c.storedAfter);
    }
    finish(f);
}

// Stopped from outside (SIGTERM at logout) with a test not saved: nothing is
// asked, the test goes to a file in the working folder, and the next start
// offers to store it.
TEST_F(ExaminersRoad, AStopFromOutsideKeepsTheUnsavedTestForTheNextStart) {
    const int32_t adams = addSubject(QStringLiteral("Adams"), QStringLiteral("Al"));
    const QString kept = QDir(dir()).filePath(TMainForm::recoveryFileName());
    {
        AppWindows w(s);
        TMainForm* f = open(w);
        choose(f, QStringLiteral("Adams"));
        addTrials(s, 1, 5);
        s.OptCorrection = 1.5f;
        MessageBox::clearHistory();
        f->Terminate();
        EXPECT_TRUE(MessageBox::texts().isEmpty()) << qPrintable(MessageBox::texts().join('|'));
        EXPECT_TRUE(f->shutDown());
        EXPECT_FALSE(w.forms.Db->isOpen());
        ASSERT_TRUE(QFile::exists(kept));
        ResetTestRecord(s);
    }
    // The next start: stored under its subject (the only one of its name).
    MessageBox::clearHistory();
    MessageBox::setNextAnswer(MessageBox::Answer::Yes); // store it now
    MessageBox::setNextAnswer(MessageBox::Answer::No);  // not another Al Adams
    AppWindows w(s);
    TMainForm* f = open(w);
    DataBase& db = *w.forms.Db;
    EXPECT_TRUE(MessageBox::texts().value(0).startsWith(
        QStringLiteral("A test was not saved when the program was stopped")));
    EXPECT_EQ(rows(db, QStringLiteral("SELECT PERS_INDEX, OPT_CORREC FROM \"TESTS\"")),
              (QList<QVariantList>{{adams, 1.5}}));
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM \"TRIALS\"")), 5);
    EXPECT_FALSE(QFile::exists(kept));
    finish(f);
}

#ifdef ZELTRAN_CLI_BINARY
// The examiner's day as one run, checked against a small model of what the
// examiner did after every step: three subjects, two of the same name,
// imports (one waiting for its name while other commands are used), tests
// of two phases, an unsaved test and Enter, personal details, a test and a
// subject deleted, zeltran-cli storing at the same time, a restart. Nothing
// lost, nothing duplicated, nothing under the wrong subject, the file and
// the references sound.
TEST_F(ExaminersRoad, TheExaminersDay) {
    using Test = QPair<int32_t, int>; // subject, trials
    QMap<int32_t, QString> subjects;  // number -> "First Last"
    QMap<int32_t, Test> tests;        // test number -> subject, trials
    int step = 0;
    const auto check = [&](DataBase& db, const char* what) {
        SCOPED_TRACE(
            QStringLiteral("step %1: %2").arg(++step).arg(QLatin1String(what)).toStdString());
        QMap<int32_t, QString> names;
        for (const QVariantList& r :
             rows(db, QStringLiteral("SELECT PERS_INDEX, FIRST_NAME, LAST_NAME FROM \"NAMES\"")))
            names.insert(r[0].toInt(),
                         r[1].toString().trimmed() + QLatin1Char(' ') + r[2].toString().trimmed());
        EXPECT_EQ(names, subjects);
        QMap<int32_t, Test> stored;
        for (const QVariantList& r :
             rows(db,
                  QStringLiteral("SELECT T.TEST_NUM, T.PERS_INDEX, (SELECT COUNT(*) FROM "
                                 "\"TRIALS\" R WHERE R.TEST_NUM = T.TEST_NUM) FROM \"TESTS\" T")))
            stored.insert(r[0].toInt(), Test(r[1].toInt(), r[2].toInt()));
        EXPECT_EQ(stored, tests);
        EXPECT_EQ(rows(db, QStringLiteral("PRAGMA integrity_check")),
                  (QList<QVariantList>{{QStringLiteral("ok")}}));
        EXPECT_TRUE(db.CheckConsistency().consistent());
        EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM \"personal\" WHERE PERS_INDEX "
                                           "NOT IN (SELECT PERS_INDEX FROM \"NAMES\")")),
                  0);
    };
    // zeltran-cli reads the working folder's settings.
    for (const char* file : {"Session.ini", "Stimuli.ini", "32@8x4.grd", "40@8x5.grd"})
        QFile::copy(QStringLiteral(ZELTRAN_DATA_DIR "/") + QLatin1String(file),
                    QDir(dir()).filePath(QLatin1String(file)));
    // The day runs on the working folder's own settings and grid.
    ASSERT_TRUE(LoadSession(s).ok());
    s.WheelDiam = 20;
    s.ViewerDist = 40;
    const QString ann =
        testFile(QStringLiteral("ann.txt"), QStringLiteral("Ann"), QStringLiteral("Miller"), 4);
    const QString jo =
        testFile(QStringLiteral("jo.txt"), QStringLiteral("Jo"), QStringLiteral("Smith"), 5);
    auto w = std::make_unique<AppWindows>(s);
    TMainForm* f = open(*w);
    DataBase* db = w->forms.Db;
    const auto import = [&](const QString& file, QList<MessageBox::Answer> answers) {
        FileDialog::setNextFile(file);
        MessageBox::clearAnswers();
        for (MessageBox::Answer a : answers)
            MessageBox::setNextAnswer(a);
        f->ImportTestInASCII1->trigger();
        MessageBox::clearAnswers();
    };
    const auto lastTest = [&] { return s.newTest - 1; };

    import(ann, {MessageBox::Answer::Yes}); // a new subject
    const int32_t miller = int32_t(db->MaxPersIndex());
    subjects.insert(miller, QStringLiteral("Ann Miller"));
    tests.insert(lastTest(), {miller, 4});
    check(*db, "Ann Miller imported as a new subject");

    import(jo, {MessageBox::Answer::Yes});
    const int32_t smith1 = db->MaxPersIndex();
    subjects.insert(smith1, QStringLiteral("Jo Smith"));
    tests.insert(lastTest(), {smith1, 5});
    import(jo, {MessageBox::Answer::Yes}); // the same name, another person
    const int32_t smith2 = db->MaxPersIndex();
    subjects.insert(smith2, QStringLiteral("Jo Smith"));
    tests.insert(lastTest(), {smith2, 5});
    check(*db, "two subjects named Jo Smith");

    // Personal details of Ann Miller.
    f->ListOfNames1->trigger();
    TNamesGrid* grid = f->NamesList->NamesDBGrid;
    ASSERT_TRUE(f->NamesList->locateSubject(miller));
    f->btPers->click();
    QTest::keyClicks(w->forms.DBaseForm->edPhone, QStringLiteral("555-0101"));
    w->forms.DBaseForm->btFinish->click();
    EXPECT_EQ(db->LoadPersonal(miller).value_or(PersonalDetails{}).PhoneNum,
              QStringLiteral("555-0101"));
    check(*db, "personal details");

    // A test of two phases for Ann Miller, saved.
    choose(f, QStringLiteral("Miller"));
    ASSERT_EQ(s.PersIndex, miller);
    addTrials(s, 1, 6);
    addTrials(s, 2, 3);
    f->updateDerivedState(); // as after a run
    f->Save1->trigger();
    tests.insert(lastTest(), {miller, 9});
    check(*db, "a test saved");

    // Another, not saved; Enter on her name asks, Yes keeps it.
    addTrials(s, 1, 7);
    f->updateDerivedState();
    MessageBox::setNextAnswer(MessageBox::Answer::Yes);
    f->StringGrid1->setFocus();
    f->StringGrid1->setCurrentCell(0, 1);
    QTest::keyClick(f->StringGrid1, Qt::Key_Return);
    tests.insert(lastTest(), {miller, 7});
    check(*db, "an unsaved test, then Enter");

    // An import waits for one of the two Jo Smiths; List of Names asks and
    // stores it as the import under the line highlighted.
    import(jo, {MessageBox::Answer::No, MessageBox::Answer::Ok});
    ASSERT_TRUE(f->NamesList->showsQuery());
    grid->setCurrentIndex(grid->model()->index(1, 0));
    const int32_t picked = db->Query1.current()->PersIndex;
    MessageBox::setNextAnswer(MessageBox::Answer::Yes);
    MessageBox::setNextAnswer(MessageBox::Answer::Yes);
    f->ListOfNames1->trigger();
    tests.insert(lastTest(), {picked, 5});
    check(*db, "a waiting import completed by List of Names");

    // Another waits, and Clear discards it after asking.
    import(jo, {MessageBox::Answer::No, MessageBox::Answer::Ok});
    ASSERT_TRUE(f->NamesList->showsQuery());
    MessageBox::setNextAnswer(MessageBox::Answer::No);
    f->btClear->click();
    EXPECT_FALSE(AnyTrials(s));
    check(*db, "a waiting import discarded");

    // zeltran-cli imports Ann Miller's file while the examiner saves a test.
    QProcess cli;
    cli.start(QStringLiteral(ZELTRAN_CLI_BINARY),
              {QStringLiteral("import"), ann, QStringLiteral("--as-existing"),
               QStringLiteral("--workdir"), dir()});
    choose(f, QStringLiteral("Miller"));
    addTrials(s, 0, 2);
    f->updateDerivedState();
    f->Save1->trigger();
    tests.insert(lastTest(), {miller, 2});
    ASSERT_TRUE(cli.waitForFinished(60000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    tests.insert(QString::fromUtf8(cli.readAllStandardOutput()).trimmed().toInt(), {miller, 4});
    check(*db, "zeltran-cli storing at the same time");

    // Ann Miller's test of two phases goes, from the retrieve window.
    int32_t gone = 0;
    for (auto it = tests.cbegin(); it != tests.cend(); ++it)
        if (it->first == miller && it->second == 9)
            gone = it.key();
    ASSERT_GT(gone, 0);
    // Her tests are listed (a single one would be shown at once).
    s.LastName = QStringLiteral("Miller");
    s.PersIndex = 0;
    s.TestNum = 0;
    bool deleted = false;
    whenModal([&](QWidget* window) {
        TDBLoadForm* load = w->forms.DBLoadForm;
        const auto rowOf = [load](int32_t test) {
            const QList<StoredTest> listed = load->queryRows();
            for (int i = 0; i < listed.size(); ++i)
                if (listed[i].TestNum == test)
                    return i;
            return -1;
        };
        if (window == load && rowOf(gone) >= 0) {
            load->setCurrentRow(rowOf(gone));
            MessageBox::setNextAnswer(MessageBox::Answer::Ok);
            QTest::keyClick(load->TestQGrid, Qt::Key_Delete, Qt::ControlModifier);
            deleted = rowOf(gone) < 0;
        }
        window->close();
    });
    w->forms.DBLoadForm->RunTestQuery();
    EXPECT_TRUE(deleted);
    s.LastName.clear();
    tests.remove(gone);
    check(*db, "a test deleted from the retrieve window");

    // The second Jo Smith goes, with the tests.
    f->ListOfNames1->trigger();
    ASSERT_TRUE(f->NamesList->locateSubject(smith2));
    MessageBox::setNextAnswer(MessageBox::Answer::Ok);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    subjects.remove(smith2);
    for (auto it = tests.begin(); it != tests.end();)
        it = it->first == smith2 ? tests.erase(it) : std::next(it);
    check(*db, "a subject deleted");

    // Restart; everything is still there, and a test for the first Jo Smith.
    finish(f);
    w.reset();
    w = std::make_unique<AppWindows>(s);
    f = open(*w);
    db = w->forms.Db;
    check(*db, "after a restart");
    f->ListOfNames1->trigger();
    ASSERT_TRUE(f->NamesList->locateSubject(smith1));
    emit f->NamesList->rowActivated();
    ASSERT_EQ(s.PersIndex, smith1);
    addTrials(s, 1, 8);
    f->updateDerivedState();
    f->Save1->trigger();
    tests.insert(lastTest(), {smith1, 8});
    check(*db, "a test for the remaining Jo Smith");

    // A Global phase run through the protocol, the simulated subject
    // answering the prompts; the examiner agrees to store it, marked.
    ASSERT_TRUE(f->Start->isEnabled());
    f->SimulatedSubject->trigger();
    ASSERT_TRUE(w->forms.TestForm->isDemo());
    ObserverParams quick;
    quick.pauseMs = 0;
    s.StimDuration = 0.02f; // short exposures and no waits between trials
    s.DelayScale = 0;
    w->forms.TestForm->startDemo(quick, 11, 60000, false);
    ModalDriver driver;
    driver.guard(60000);
    driver.onNext<TVeriParam>([](TVeriParam* p) {
        p->rbJustOne->click();
        p->rbGlob->click();
        p->btOK->click();
    });
    int globalTrials = 0;
    driver.onNext<TChoosFrm>(
        [&](TChoosFrm* map) {
            globalTrials = s.rec.PhaseTrialCount[PhaseGlobal];
            map->btClose->click();
        },
        60000);
    MessageBox::clearHistory();
    MessageBox::clearAnswers();
    MessageBox::setNextAnswer(MessageBox::Answer::Yes);
    f->Start->click();
    ASSERT_GT(globalTrials, 30);
    EXPECT_FALSE(AnyTrials(s)) << qPrintable(MessageBox::texts().join(QLatin1Char('|')));
    EXPECT_TRUE(MessageBox::texts().join(QLatin1Char('|')).contains(
        QStringLiteral("Store it marked as simulated?")));
    tests.insert(lastTest(), {smith1, globalTrials});
    check(*db, "a simulated Global phase stored after asking");
    EXPECT_EQ(count(*db,
                    QStringLiteral("SELECT COUNT(*) FROM \"TESTS\" WHERE TEST_NUM = ? AND TIME "
                                   "LIKE '%SIM'"),
                    {lastTest()}),
              1);
    finish(f);
}
#endif
