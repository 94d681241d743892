// The front panel driving the program: the subject form and its rules, the
// options, the change of data base, and the road of one test from choosing
// a subject to seeing the stored test again.

#include "ModalDriver.h"

#include "AppWindows.h"
#include "FrontPanelDriver.h"
#include "DataBase.h"
#include "FileDialog.h"
#include "MessageBox.h"
#include "Session.h"
#include "SessionFile.h"
#include "SharedRoutines.h"
#include "SimulatedObserver.h"
#include "TAboutBox.h"
#include "TChoosFrm.h"
#include "TMainForm.h"
#include "TSizeAdInpForm.h"
#include "TTestForm.h"
#include "TVeriParam.h"
#include "TWheel.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cstring>

using namespace zeltran;
using namespace zeltran::test;

namespace {

class FrontPanel : public ::testing::Test, protected test::FrontPanelDriver {
protected:
    void SetUp() override {
        ASSERT_TRUE(copyDataDir(dir.path()));
        s.WorkDir = dir.path();
        ASSERT_TRUE(LoadSession(s).ok());
        s.WheelDiam = 20; // calibrated: no calibration window at start
        s.ViewerDist = 40;
        MessageBox::clearHistory();
        MessageBox::clearAnswers();
        InputBox::clearAnswers();
        InputBox::clearHistory();
    }
    void TearDown() override {
        MessageBox::clearAnswers();
        InputBox::clearAnswers();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TAboutBox*>(w))
                w->close();
    }

    // Shows the front panel and waits for its showing to finish.
    TMainForm* open(AppWindows& w) { return showPanel(w.forms.MainForm); }
    static QString cell(TMainForm* f, int row) { return f->StringGrid1->item(row, 1)->text(); }

    void addSubject(const QString& last, const QString& first) {
        DataBase db(s);
        ASSERT_TRUE(db.OpenDataBase());
        s.LastName = last;
        db.InsertSubject(first);
        s.LastName.clear();
    }

    QTemporaryDir dir;
    Session s;
};

} // namespace

TEST_F(FrontPanel, StartNeedsAChosenSubjectWithADataBaseAndATypedNameWithout) {
    struct Case {
        const char* alias;
        bool startEnabled;
        const char* warning;
    };
    for (const Case& c :
         {Case{"Vision", false, "Last name not selected"}, Case{"", true, "Test # 1"}}) {
        SCOPED_TRACE(c.alias);
        Session fresh;
        fresh.WorkDir = s.WorkDir;
        ASSERT_TRUE(LoadSession(fresh).ok());
        fresh.WheelDiam = 20;
        fresh.DBAlias = QString::fromLatin1(c.alias);
        fresh.newTest = 1;
        AppWindows w(fresh);
        TMainForm* f = open(w);
        EXPECT_FALSE(f->Start->isEnabled());
        EXPECT_EQ(f->SelWarning->text(), QStringLiteral("Last name not selected"));
        type(f, 0, QStringLiteral("smith"));
        EXPECT_EQ(cell(f, 0), QStringLiteral("Smith")); // the mask's capital
        EXPECT_EQ(fresh.LastName, QStringLiteral("Smith"));
        EXPECT_EQ(f->Start->isEnabled(), c.startEnabled);
        EXPECT_EQ(f->SelWarning->text(), QString::fromLatin1(c.warning));
        EXPECT_EQ(f->Database1->isEnabled(), std::strlen(c.alias) > 0);
        MessageBox::setNextAnswer(MessageBox::Answer::Yes);
        f->close();
    }
}

// At start-up the test screen's scale decides the smallest size adjustment:
// the ladder step at which a 5-minute letter is at least 10 pixels high. On
// the offscreen screen that is well above 1, and the size dialog warns below it.
TEST_F(FrontPanel, StartUpSetsTheSmallestSizeTheTestScreenShowsSharply) {
    AppWindows w(s);
    TMainForm* f = open(w);
    const WheelGeometry& g = w.forms.Wheel->wheelGeometry();
    const QSize screen = w.forms.Wheel->screen()->geometry().size();
    EXPECT_EQ(g.MinSide, std::min(screen.width(), screen.height()));
    ASSERT_GT(g.PxPerArcmin, 0);
    const double needed = 10 / (5 * g.PxPerArcmin);
    int step = 1;
    while (step < NumSizeSteps && s.SizeSteps[step - 1] < needed)
        ++step;
    EXPECT_GT(step, 1);
    EXPECT_EQ(s.MinSizeStep, step);
    EXPECT_FLOAT_EQ(s.MinSizeAdjust, s.SizeSteps[step - 1]);
    EXPECT_FLOAT_EQ(s.SizeAdjust, s.MinSizeAdjust);
    EXPECT_EQ(s.SizeStep, step);
    EXPECT_GE(g.BaseLetterPx * s.SizeAdjust, 10 - 0.5);

    MessageBox::clearHistory();
    ModalDriver driver;
    driver.onNext<TSizeAdInpForm>([](TSizeAdInpForm* d) {
        d->List->setCurrentRow(0); // 1.00
        d->OKBtn->click();
    });
    driver.guard();
    TSizeAdInpForm::execute(s, f);
    EXPECT_EQ(MessageBox::texts(),
              QStringList{QStringLiteral("For the current video mode resolution, the Size "
                                         "Adjustment\n\rmust be %1 or more to see sharp letters "
                                         "in fovea")
                              .arg(FormatFixed2(s.MinSizeAdjust))});
    MessageBox::setNextAnswer(MessageBox::Answer::Yes);
    f->close();
}

TEST_F(FrontPanel, SubjectGridRowsKeepTheirRules) {
    AppWindows w(s);
    TMainForm* f = open(w);

    // "Grid Construction" only for the one name, exactly as written.
    type(f, 0, QStringLiteral("Boskin"));
    EXPECT_TRUE(f->Grid->isVisible());
    f->btClear->click();
    type(f, 0, QStringLiteral("BOSKIN"));
    EXPECT_FALSE(f->Grid->isVisible());
    f->btClear->click();
    // A digit cannot begin a last name.
    type(f, 0, QStringLiteral("7"));
    EXPECT_EQ(cell(f, 0), QString());

    // Patient ID: anything but a number empties the cell.
    type(f, 1, QStringLiteral("12"));
    EXPECT_EQ(s.PersIndex, 12);
    type(f, 1, QStringLiteral("a"));
    EXPECT_EQ(cell(f, 1), QString());
    EXPECT_EQ(s.PersIndex, 0);

    // Optical correction: a sign alone stays; numbers show with two decimals.
    struct Corr {
        const char* typed;
        const char* shown;
    };
    for (const Corr& c : {Corr{"-1.25", "-1.25"}, Corr{"0.5", "+0.50"}, Corr{"0", "0.00"}}) {
        f->StringGrid1->setCurrentCell(3, 1);
        f->StringGrid1->item(3, 1)->setText(QString());
        type(f, 3, QString::fromLatin1(c.typed).left(1));
        if (c.typed[0] == '-') {
            EXPECT_EQ(cell(f, 3), QStringLiteral("-"));
            EXPECT_TRUE(f->stPrompt->isVisible());
        }
        type(f, 3, QString::fromLatin1(c.typed).mid(1));
        press(f, Qt::Key_Return);
        f->RefreshSubjectForm();
        EXPECT_EQ(cell(f, 3), QString::fromLatin1(c.shown)) << c.typed;
    }
    type(f, 3, QStringLiteral("x"));
    EXPECT_EQ(s.OptCorrection, 0.0f); // the value in force is kept
    MessageBox::setNextAnswer(MessageBox::Answer::Yes);
    f->close();
}

TEST_F(FrontPanel, EyeClicksCycleAndAskBeforeUnsavedTrialsChangeTheirEye) {
    AppWindows w(s);
    TMainForm* f = open(w);
    const int start = s.EyeIndex;
    const QRect eyeCell = f->StringGrid1->visualItemRect(f->StringGrid1->item(4, 1));
    for (int i = 0; i < 3; ++i) {
        s.rec.PhaseTrialCount[PhaseGlobal] = 3;
        MessageBox::clearHistory();
        MessageBox::setNextAnswer(MessageBox::Answer::No);
        QTest::mouseClick(f->StringGrid1->viewport(), Qt::LeftButton, {}, eyeCell.center());
        EXPECT_EQ(MessageBox::texts(),
                  QStringList{"Last data not saved and will be lost. Save it?"});
        EXPECT_FALSE(AnyTrials(s));
    }
    EXPECT_EQ(s.EyeIndex, start);
    EXPECT_EQ(cell(f, 4), QString::fromLatin1(EyeNames[start]));
    MessageBox::setNextAnswer(MessageBox::Answer::Yes);
    f->close();
}

TEST_F(FrontPanel, NewDataBaseNoChangesNothingYesThenCancelReopensTheSame) {
    AppWindows w(s);
    TMainForm* f = open(w);
    // Options as read at start-up: toggles since are undone by a new showing.
    const bool warn = f->WarnNewNam->isChecked();
    f->WarnNewNam->trigger();
    ASSERT_NE(s.WarnNewName, warn);

    MessageBox::clearHistory();
    MessageBox::setNextAnswer(MessageBox::Answer::No);
    f->NewDBasealias1->trigger();
    EXPECT_EQ(MessageBox::texts(), QStringList{"Are you sure you want to close this data base?"});
    EXPECT_TRUE(w.forms.Db->isOpen());
    EXPECT_TRUE(InputBox::history().isEmpty());
    EXPECT_NE(f->WarnNewNam->isChecked(), warn);

    MessageBox::setNextAnswer(MessageBox::Answer::Yes);
    InputBox::setNextCancel();
    f->NewDBasealias1->trigger();
    EXPECT_EQ(InputBox::history(),
              QStringList{"Changing data base: Enter alias of another data base"});
    QTRY_VERIFY(aboutBoxShown()); // shown again with the new showing
    closeAboutBox();
    QTRY_VERIFY(w.forms.Db->isOpen());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Vision"));
    EXPECT_EQ(f->WarnNewNam->isChecked(), warn);
    EXPECT_EQ(s.WarnNewName, warn);

    // Another alias that is not listed: no data base, an empty caption.
    MessageBox::setNextAnswer(MessageBox::Answer::Yes);
    InputBox::setNextText(QStringLiteral("Elsewhere"));
    f->NewDBasealias1->trigger();
    QTRY_VERIFY(aboutBoxShown());
    closeAboutBox();
    QTRY_VERIFY(MessageBox::lastText().startsWith(QStringLiteral("Unable to open the Data Base")));
    EXPECT_TRUE(f->windowTitle().isEmpty());
    EXPECT_FALSE(f->Database1->isEnabled());

    // None open: nothing to close, straight to the alias.
    MessageBox::clearHistory();
    InputBox::setNextCancel();
    f->NewDBasealias1->trigger();
    EXPECT_FALSE(MessageBox::texts().contains(
        QStringLiteral("Are you sure you want to close this data base?")));
    QTRY_VERIFY(aboutBoxShown());
    closeAboutBox();
    MessageBox::setNextAnswer(MessageBox::Answer::Yes);
    f->close();
}

TEST_F(FrontPanel, HelpItemsOpenTheirFiles) {
    AppWindows w(s);
    TMainForm* f = open(w);
    ModalDriver driver;
    int opened = 0;
    for (QAction* a : {f->General1, f->Calibration1, f->DataBase2, f->Parameters2, f->Options1}) {
        driver.onNext<QDialog>([&](QDialog* d) {
            ++opened;
            d->close();
        });
        MessageBox::clearHistory();
        a->trigger();
        EXPECT_TRUE(MessageBox::texts().isEmpty()) << qPrintable(a->text()); // the file was found
    }
    EXPECT_EQ(opened, 5);
    MessageBox::setNextAnswer(MessageBox::Answer::Yes);
    f->close();
}

// Choose a subject from the data base, Start, accept the parameters, a
// Global phase answered by the simulated subject, the map, storing; then the
// stored test is found, retrieved and shows the same map.
TEST_F(FrontPanel, RoadOfOneTest) {
    addSubject(QStringLiteral("Adams"), QStringLiteral("Ann"));
    s.newPeID = 2;
    s.newTest = 1;
    s.StimDuration = 0.02f;
    s.DelayScale = 0;
    AppWindows w(s);
    TMainForm* f = open(w);
    ASSERT_TRUE(w.forms.Db->isOpen());

    // The subject: typed, then Enter looks it up.
    type(f, 0, QStringLiteral("Adams"));
    EXPECT_FALSE(f->Start->isEnabled());
    press(f, Qt::Key_Return);
    ASSERT_TRUE(s.NameChosen);
    EXPECT_EQ(s.PersIndex, 1);
    EXPECT_EQ(cell(f, 1), QStringLiteral("1"));
    EXPECT_TRUE(f->Start->isEnabled());
    EXPECT_EQ(f->SelWarning->text(), QStringLiteral("Test # 1"));

    // The simulated subject answers the prompts; the maps stay the examiner's.
    f->SimulatedSubject->trigger();
    ASSERT_TRUE(w.forms.TestForm->isDemo());
    ObserverParams quick;
    quick.pauseMs = 0;
    w.forms.TestForm->startDemo(quick, 7, 60000, false);

    ModalDriver driver;
    driver.guard(60000);
    driver.onNext<TVeriParam>([](TVeriParam* p) {
        EXPECT_TRUE(p->OKBox->isVisible());
        p->rbJustOne->click();
        p->rbGlob->click();
        p->btOK->click();
    });
    std::array<std::array<uint8_t, MaxRings + 1>, MaxSpokes + 1> testMap{};
    int globalTrials = 0;
    driver.onNext<TChoosFrm>(
        [&](TChoosFrm* map) {
            globalTrials = s.rec.PhaseTrialCount[PhaseGlobal];
            for (int sp = 0; sp <= MaxSpokes; ++sp)
                for (int r = 0; r <= MaxRings; ++r)
                    testMap[sp][r] = s.rec.ScoreMap[PhaseGlobal][sp][r];
            // The Local centre picked on the map.
            QTest::mouseClick(map, Qt::LeftButton, {}, map->wheelGeometry().NodePixel(1, 2));
            map->btClose->click();
        },
        60000);
    MessageBox::clearHistory();
    f->Start->click();
    EXPECT_TRUE(w.forms.ChoosFrm->rbSubj->isChecked());
    ASSERT_GT(globalTrials, 30);
    // The simulated subject answered: stored only once the examiner agrees,
    // and marked wherever the test is seen again.
    EXPECT_TRUE(MessageBox::texts().contains(
        QStringLiteral("This test was answered by the simulated subject, not by Ann Adams.\n\r"
                       "Store it marked as simulated?")));

    // Stored at once: one phase was chosen.
    EXPECT_FALSE(AnyTrials(s));
    EXPECT_EQ(s.newTest, 2);
    EXPECT_EQ(f->SelWarning->text(), QStringLiteral("Test # 2"));
    {
        QSqlQuery q(w.forms.Db->connection());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM TESTS WHERE PERS_INDEX = 1 AND "
                                          "TEST_NUM = 1 AND TIME LIKE '%SIM'")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
        ASSERT_TRUE(
            q.exec(QStringLiteral("SELECT COUNT(*) FROM TRIALS WHERE TEST_NUM = 1 AND PHASE = 1")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), globalTrials);
    }

    // Retrieved: one match shows its map at once, the same map.
    s.FieldSize = s.MaxEccent + 2; // as a stored test of another field leaves it
    bool sameMap = false;
    driver.onNext<TChoosFrm>(
        [&](TChoosFrm* map) {
            EXPECT_EQ(s.rec.PhaseTrialCount[PhaseGlobal], globalTrials);
            sameMap = true;
            for (int sp = 0; sp <= MaxSpokes; ++sp)
                for (int r = 0; r <= MaxRings; ++r)
                    sameMap = sameMap && testMap[sp][r] == s.rec.ScoreMap[PhaseGlobal][sp][r];
            map->btClose->click();
        },
        20000);
    f->RetrieveTest1->trigger();
    EXPECT_TRUE(sameMap);
    EXPECT_FALSE(AnyTrials(s));
    EXPECT_EQ(s.FieldSize, s.MaxEccent);

    w.forms.TestForm->stopDemo();
    MessageBox::setNextAnswer(MessageBox::Answer::Yes);
    f->close();
    EXPECT_TRUE(f->shutDown());
}
