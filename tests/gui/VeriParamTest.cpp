// The parameters window: its grid, each row's click and edit rule, the
// protocol and stimulus choices, the eye and OK's font check.
#include "AppWindows.h"
#include "MessageBox.h"
#include "ModalDriver.h"
#include "ParameterRules.h"
#include "RadioGroup.h"
#include "Session.h"
#include "SessionFile.h"
#include "TChoosFrm.h"
#include "TGrayForm.h"
#include "TMainForm.h"
#include "TSizeAdInpForm.h"
#include "TVeriParam.h"
#include "TWheel.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace zeltran;

namespace {

// Each test gets a fresh copy of the data directory in a temporary folder, a session loaded from
// that copy and a newly built set of windows, so what one test changes in the session or the forms
// is not seen by the next.
class VeriParam : public ::testing::Test {
protected:
    void SetUp() override {
        // The session is loaded from the copy in the temporary directory; a failed copy or a
        // failed load stops the test before any window is built.
        ASSERT_TRUE(test::copyDataDir(dir.path()));
        s.WorkDir = dir.path();
        ASSERT_TRUE(LoadSession(s).ok());
        // Cleared after loading so that a test can tell a change made by a click apart from the
        // load itself, as the parafoveal test does with SessionChanged.
        s.SessionChanged = false;
        MessageBox::clearHistory();
        MessageBox::clearAnswers();
        windows = std::make_unique<AppWindows>(s);
        v = windows->forms.VeriParam;
        v->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(v));
        // Cleared again once the window is exposed, so messages raised while the forms were built
        // or shown do not count in tests that compare MessageBox::texts() exactly.
        MessageBox::clearHistory();
    }
    void TearDown() override {
        // The forms hold the session, so they are destroyed first; queued answers are then dropped
        // so that an unused one cannot answer a box in the next test.
        windows.reset();
        MessageBox::clearAnswers();
    }

    // Clicks the centre of the cell's rectangle in the grid's viewport; column 1 is the value
    // column. processEvents lets the click's handlers run before the test reads the session or the
    // cell.
    void clickRow(int row, int column = 1) {
        QTableWidget* g = v->StringGrid1;
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->visualItemRect(g->item(row, column)).center());
        QApplication::processEvents();
    }
    QString cell(int row) const { return v->StringGrid1->item(row, 1)->text(); }
    // Opens the in-place editor of a row and empties it.
    QLineEdit* editRow(int row) {
        clickRow(row);
        // Several editors named InplaceEdit can exist in the viewport; the loop keeps the last
        // visible one.
        QLineEdit* editor = nullptr; // the open one, not one closed before
        for (auto* e :
             v->StringGrid1->viewport()->findChildren<QLineEdit*>(QStringLiteral("InplaceEdit")))
            if (e->isVisible())
                editor = e;
        // Null when the click opened no editor, which callers catch with ASSERT_TRUE; clearing it
        // makes the typed keys replace the shown value instead of adding to it.
        if (editor)
            editor->clear();
        return editor;
    }
    // Answers the test field query with text (or cancels it).
    void answerTestField(const QString& text, bool accept = true) {
        // The answer is queued before the click that raises the dialog, since the dialog runs its
        // own event loop and the test code only resumes once it is closed.
        driver.onNext<QInputDialog>([text, accept](QInputDialog* q) {
            EXPECT_EQ(q->windowTitle(), QStringLiteral("Modifying test field"));
            EXPECT_EQ(q->labelText(), QStringLiteral("Enter new test field size (deg)"));
            // Room for the whole title in a window manager's bold face, beside
            // its buttons.
            QFont bold = q->font();
            bold.setBold(true);
            EXPECT_GE(q->width(), QFontMetrics(bold).horizontalAdvance(q->windowTitle()) + 150);
            q->setTextValue(text);
            // Rejecting is the cancel path, which must leave the session as it was.
            accept ? q->accept() : q->reject();
        });
    }

    // Removed with its files when the fixture is destroyed.
    QTemporaryDir dir;
    Session s;
    std::unique_ptr<AppWindows> windows;
    // Borrowed from windows->forms and not owned; it is invalid once windows is reset.
    TVeriParam* v = nullptr;
    test::ModalDriver driver;
};

TEST_F(VeriParam, ShowsTheLabelsAndTheValuesInForce) {
    const QStringList labels = {
        "Size adjustment",  "Stimulus duration (sec)",     "Polarity ",
        "Contrast ",        "Delay after key click (sec)", "Test field radius (deg)",
        "Parafoveal ring?", "Constant Letter Size?"};
    // The contrast cell of the loaded session is empty; the polarity text names the foreground and
    // background gray indices.
    const QStringList values = {"1.00", "0.2500", "Dark on Light (G0/G15)", "", "1.00", "8.00",
                                "No",   "No"};
    ASSERT_EQ(v->StringGrid1->rowCount(), 8);
    ASSERT_EQ(v->StringGrid1->columnCount(), 2);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Parameters & protocols"));
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(v->StringGrid1->item(r, 0)->text(), labels[r]);
        EXPECT_EQ(cell(r), values[r]) << r;
        EXPECT_EQ(v->paramText(r), values[r]);
    }
    // What others write into the grid is shown until the next refresh.
    v->setParamText(RowSizeAdjust, QStringLiteral("2.50"));
    EXPECT_EQ(cell(RowSizeAdjust), QStringLiteral("2.50"));
    v->UpdateParamGrid();
    EXPECT_EQ(cell(RowSizeAdjust), QStringLiteral("1.00"));
}

TEST_F(VeriParam, PolarityCellAndItsSwap) {
    // Foreground 15 on background 0 is shown as light on dark; a click on the row swaps the two
    // indices and the text follows.
    s.myForegrInd = 15;
    s.myBackgrInd = 0;
    v->UpdateParamGrid();
    EXPECT_EQ(cell(RowPolarity), QStringLiteral("Light on Dark (G15/G0)"));
    clickRow(RowPolarity);
    EXPECT_EQ(s.myForegrInd, 0);
    EXPECT_EQ(s.myBackgrInd, 15);
    EXPECT_EQ(cell(RowPolarity), QStringLiteral("Dark on Light (G0/G15)"));
}

TEST_F(VeriParam, DurationAndDelayAreTakenAsTypedAndCappedAtFive) {
    QLineEdit* editor = editRow(RowDuration);
    ASSERT_TRUE(editor);
    // The session changes with each keystroke, before Return: "7" alone is already over five, so
    // 7.5 is held at 5.
    QTest::keyClicks(editor, QStringLiteral("7.5"));
    EXPECT_FLOAT_EQ(s.StimDuration, 5.0f);
    editor->clear();
    QTest::keyClicks(editor, QStringLiteral("0.1"));
    EXPECT_FLOAT_EQ(s.StimDuration, 0.1f);
    // Return closes the editor and the cell is redrawn from the session with four decimals, so 0.1
    // becomes "0.1000".
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(cell(RowDuration), QStringLiteral("0.1000"));

    editor = editRow(RowDelay);
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("12"));
    EXPECT_FLOAT_EQ(s.DelayScale, 5.0f);
}

// A duration shorter than one frame of the display would show nothing: it
// is refused, with a word, once the editor closes; what is typed on the way
// to a longer one ("0.0" of "0.05") is not.
TEST_F(VeriParam, DurationsShorterThanOneFrameAreRefused) {
    // The test needs 0.05 s to be at least one frame, that is, a refresh rate of 20 Hz or more (1
    // / 20 = 0.05).
    const double hz = v->screen()->refreshRate();
    ASSERT_GT(hz, 0);
    QLineEdit* editor = editRow(RowDuration);
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("0.05"));
    EXPECT_FLOAT_EQ(s.StimDuration, 0.05f);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    // No message here: a duration of one frame or more is taken without a word.
    EXPECT_TRUE(MessageBox::texts().isEmpty());

    for (const char* typed : {"0", "0.001"}) {
        SCOPED_TRACE(typed);
        MessageBox::clearHistory();
        clickRow(RowDelay); // away and back: the duration's editor opens at once
        editor = editRow(RowDuration);
        ASSERT_TRUE(editor);
        QTest::keyClicks(editor, QString::fromLatin1(typed));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        // The refused entry leaves the earlier 0.05 in the session and the cell, and each pass
        // expects exactly one message, worded for this display's rate.
        EXPECT_FLOAT_EQ(s.StimDuration, 0.05f);
        EXPECT_EQ(cell(RowDuration), QStringLiteral("0.0500"));
        EXPECT_EQ(MessageBox::texts(), QStringList{ShortDurationMessage(hz)});
    }
    // A decimal comma is taken like a point.
    clickRow(RowDelay);
    editor = editRow(RowDuration);
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("0,3"));
    // No Return is pressed: the value is taken while typing and the editor is left open for
    // TearDown.
    EXPECT_FLOAT_EQ(s.StimDuration, 0.3f);
}

TEST_F(VeriParam, TextThatIsNoNumberGivesTheValueBack) {
    QLineEdit* editor = editRow(RowDuration);
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("-"));
    // The editor keeps its text only while it can still become a number.
    EXPECT_EQ(editor->text(), QStringLiteral("-")); // may begin a number
    QTest::keyClicks(editor, QStringLiteral("x"));
    // "-x" cannot become a number, so the editor and the cell are both set back to the session's
    // value, formatted as "0.2500".
    EXPECT_EQ(editor->text(), QStringLiteral("0.2500"));
    EXPECT_EQ(cell(RowDuration), QStringLiteral("0.2500"));
    editor->clear();
    // After "-" is kept, "-2" parses as a negative duration; it is refused and the editor again
    // shows the value in force.
    QTest::keyClicks(editor, QStringLiteral("-2"));
    EXPECT_FLOAT_EQ(s.StimDuration, 0.25f); // a negative duration is refused
    EXPECT_EQ(editor->text(), QStringLiteral("0.2500"));
}

TEST_F(VeriParam, TestFieldOfTwentyFiveIsCappedAndMovesTheSubject) {
    // A wheel of 8 rings: the rim lies one eighth of the field beyond it.
    s.NumRings = 8;
    s.WheelDiam = 20;
    answerTestField(QStringLiteral("25"));
    clickRow(RowTestField);
    // 25 degrees is held at 20. The rim lies 20 / 8 = 2.5 beyond it, so the wheel angle is 22.5.
    EXPECT_FLOAT_EQ(s.MaxEccent, 20.0f);
    EXPECT_FLOAT_EQ(s.WheelAngl, 22.5f);
    EXPECT_FLOAT_EQ(s.WheelMargin, 2.5f);
    // The expected 24.14 equals 10 / tan(22.5°), half of WheelDiam over the tangent of WheelAngl.
    EXPECT_FLOAT_EQ(s.ViewerDist, 24.1f); // 24.14, kept as the settings file keeps it
    EXPECT_EQ(MessageBox::texts(), QStringList{"Re-adjust viewing distance!"});
    // After a new field is accepted the window closes as rejected, so the subject can be moved
    // before testing.
    EXPECT_FALSE(v->isVisible());
    EXPECT_EQ(v->result(), QDialog::Rejected);
    // The front panel shows the new distance.
    EXPECT_TRUE(windows->forms.MainForm->Label2->text().contains(QStringLiteral("24.1")));
}

TEST_F(VeriParam, TestFieldQueryRefusedOrCancelledChangesNothing) {
    // Text, zero and a negative size are each refused with one message; the loaded field of 8
    // degrees stays and the window stays open.
    for (const char* text : {"abc", "0", "-4"}) {
        SCOPED_TRACE(text);
        MessageBox::clearHistory();
        answerTestField(QString::fromLatin1(text));
        clickRow(RowTestField);
        EXPECT_EQ(MessageBox::texts(), QStringList{"Incorrect value"});
        EXPECT_FLOAT_EQ(s.MaxEccent, 8.0f);
        EXPECT_TRUE(v->isVisible());
    }
    MessageBox::clearHistory();
    // Cancelling the query raises no message at all.
    answerTestField(QStringLiteral("12"), false);
    clickRow(RowTestField);
    EXPECT_TRUE(MessageBox::texts().isEmpty());
    EXPECT_FLOAT_EQ(s.MaxEccent, 8.0f);
    EXPECT_TRUE(v->isVisible());
}

TEST_F(VeriParam, NewTestFieldOffersToStoreUnsavedTrials) {
    // Three unsaved trials make the new field ask first. Answering No discards them, so the count
    // drops to 0, and only then comes the distance message.
    s.rec.PhaseTrialCount[PhaseGlobal] = 3;
    MessageBox::setNextAnswer(MessageBox::Answer::No);
    answerTestField(QStringLiteral("10"));
    clickRow(RowTestField);
    EXPECT_EQ(MessageBox::texts(), QStringList({"Last data not saved and will be lost. Save it?",
                                                "Re-adjust viewing distance!"}));
    EXPECT_EQ(s.rec.PhaseTrialCount[PhaseGlobal], 0);
    EXPECT_FLOAT_EQ(s.MaxEccent, 10.0f);
}

TEST_F(VeriParam, ParafovealRowSwitchesTheGridAndBack) {
    clickRow(RowParafoveal);
    // Grid 1 has 40 points on 5 rings; the main form's grid comment is updated in the same step.
    EXPECT_EQ(s.GridIndex, 1);
    EXPECT_EQ(s.NumGridPoints, 40);
    EXPECT_EQ(cell(RowParafoveal), QStringLiteral("Yes"));
    EXPECT_TRUE(s.SessionChanged);
    EXPECT_EQ(windows->forms.MainForm->GridCommLab->text(),
              QStringLiteral("40 test points on 5 rings including parafoveal area"));
    // In Manual mode the row does not apply, but a click still switches.
    v->rbManual->click();
    EXPECT_EQ(cell(RowParafoveal), QStringLiteral("N/A"));
    clickRow(RowParafoveal);
    EXPECT_EQ(s.GridIndex, 0);
    EXPECT_EQ(s.NumGridPoints, 32);
    EXPECT_EQ(s.GridFileName, QStringLiteral("32@8x4.grd"));
    v->rbGlob->click();
    EXPECT_EQ(cell(RowParafoveal), QStringLiteral("No"));
    EXPECT_TRUE(MessageBox::texts().isEmpty());
}

TEST_F(VeriParam, ConstantLetterSizeToggles) {
    clickRow(RowConstSize);
    EXPECT_TRUE(s.ConstLetSize);
    EXPECT_EQ(cell(RowConstSize), QStringLiteral("Yes"));
    // Column 0 holds the label, and a click there toggles the row the same as the value does.
    clickRow(RowConstSize, 0); // the label belongs to the row as well
    EXPECT_FALSE(s.ConstLetSize);
    EXPECT_EQ(cell(RowConstSize), QStringLiteral("No"));
}

TEST_F(VeriParam, SizeRowOpensTheLadderAndShowsTheChoice) {
    driver.onNext<TSizeAdInpForm>([](TSizeAdInpForm* d) {
        // The third entry of the list gives a size adjustment of 1.6 and step 3; the cell shows it
        // with two decimals.
        d->List->setCurrentRow(2);
        d->OKBtn->click();
    });
    clickRow(RowSizeAdjust);
    EXPECT_FLOAT_EQ(s.SizeAdjust, 1.6f);
    EXPECT_EQ(s.SizeStep, 3);
    EXPECT_EQ(cell(RowSizeAdjust), QStringLiteral("1.60"));
}

TEST_F(VeriParam, ContrastRowOpensTheGrayLevels) {
    driver.onNext<TGrayForm>([](TGrayForm* g) {
        // Item 1 of the gray form's polarity group flips the polarity row; the gray form applies
        // its choice when closed, and the contrast cell is filled then.
        g->Polarity->item(1)->click(); // bright on dark
        g->Button1->click();           // closing applies
    });
    clickRow(RowContrast);
    EXPECT_EQ(cell(RowPolarity), QStringLiteral("Light on Dark (G15/G0)"));
    EXPECT_EQ(cell(RowContrast), QStringLiteral("1.00"));
}

TEST_F(VeriParam, NewTestFieldLaysTheTestScreenOutAgain) {
    s.NumRings = 8;
    answerTestField(QStringLiteral("4"));
    clickRow(RowTestField);
    const TWheel* screen = windows->forms.Wheel;
    EXPECT_FLOAT_EQ(s.FieldSize, 4.0f);
    // With 8 rings the rim lies 4 / 8 beyond the field of 4, so the wheel size is 4.5 degrees.
    EXPECT_FLOAT_EQ(s.WheelSize, 4.5f);
    EXPECT_FLOAT_EQ(screen->wheelGeometry().FieldSize, 4.0f);
    // A smaller field on the same disc: more pixels a minute of arc, and the
    // size adjustment goes back to the smallest the screen shows sharply.
    EXPECT_NEAR(screen->wheelGeometry().PxPerArcmin, screen->wheelGeometry().R / (4.5 * 60), 1e-9);
    EXPECT_FLOAT_EQ(s.SizeAdjust, s.MinSizeAdjust);
}

// The results map draws the rings and nodes of the grid and field in force,
// even when it is shown again at the size it had.
TEST_F(VeriParam, GridSwitchAndNewTestFieldLayTheMapOutAgain) {
    TChoosFrm* map = windows->forms.ChoosFrm;
    // The map is shown and closed once first, so it holds a geometry for the loaded 4 rings before
    // anything is changed.
    map->PrepareResults(PhaseGlobal, NoPoint);
    driver.onNext<TChoosFrm>([](TChoosFrm* m) { m->btClose->click(); });
    map->exec();
    ASSERT_EQ(map->wheelGeometry().NumRings, 4);
    // The layout a map opened now would have.
    const auto expectFreshLayout = [&](const char* when) {
        SCOPED_TRACE(when);
        TChoosFrm fresh(s, windows->forms);
        fresh.resize(map->size());
        fresh.FormResize();
        const WheelGeometry& a = map->wheelGeometry();
        const WheelGeometry& b = fresh.wheelGeometry();
        EXPECT_EQ(a.NumRings, s.NumRings);
        EXPECT_FLOAT_EQ(a.FieldSize, s.MaxEccent);
        EXPECT_EQ(a.R, b.R);
        EXPECT_EQ(a.CX, b.CX);
        EXPECT_DOUBLE_EQ(a.PxPerArcmin, b.PxPerArcmin);
        EXPECT_EQ(a.MaxLetterPx, b.MaxLetterPx);
        for (int r = 0; r <= MaxRings; ++r)
            EXPECT_FLOAT_EQ(a.RingR[r], b.RingR[r]) << "ring " << r;
        // Counts every node, across all spokes and rings, whose position differs from the fresh
        // layout's.
        int stale = 0;
        for (int sp = 1; sp <= MaxSpokes; ++sp)
            for (int r = 0; r <= MaxRings; ++r)
                stale += a.Node[sp][r] != b.Node[sp][r];
        EXPECT_EQ(stale, 0) << "nodes left where the old layout had them";
    };

    clickRow(RowParafoveal);
    // The parafoveal grid brings a fifth ring, which changes the ring radii and the nodes.
    ASSERT_EQ(s.NumRings, 5);
    expectFreshLayout("after the grid switch");

    answerTestField(QStringLiteral("6"));
    clickRow(RowTestField);
    ASSERT_FLOAT_EQ(s.MaxEccent, 6.0f);
    expectFreshLayout("after the new test field");

    // Shown again at the same size, it draws the new outermost ring.
    map->PrepareResults(PhaseGlobal, NoPoint);
    map->rbDctr->setChecked(true);
    QImage shown;
    // The canvas is copied inside the dialog's own loop, before the close discards what was drawn.
    driver.onNext<TChoosFrm>([&shown](TChoosFrm* m) {
        shown = m->canvas().copy();
        m->btClose->click();
    });
    map->exec();
    const WheelGeometry& g = map->wheelGeometry();
    ASSERT_FALSE(shown.isNull());
    // The outermost ring, between two spokes: silver on the circle of 6 degrees.
    const QPoint onRing = g.PolarToPixel(100, 6);
    bool silver = false;
    // A 3×3 neighbourhood is searched so that rounding of the circle's pixel position by one pixel
    // does not fail the check.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            silver |= shown.pixelColor(onRing + QPoint(dx, dy)) == QColor(0xC0, 0xC0, 0xC0);
    EXPECT_TRUE(silver);
    map->rbSubj->setChecked(true);
}

TEST_F(VeriParam, TargetGoesToTheTestScreen) {
    v->rbManual->click();
    // Manual mode enables the target group; picking item 1 here sets the test screen's own target
    // group to the same index.
    v->RadioGroup1->item(1)->click();
    EXPECT_EQ(windows->forms.Wheel->rgTarget->ItemIndex(), 1);
}

TEST_F(VeriParam, ThreeEyeClicksReturnToTheStart) {
    // The loaded session starts on eye index 1, shown as "Right".
    ASSERT_EQ(s.EyeIndex, 1);
    EXPECT_EQ(v->lbEye->text(), QStringLiteral("Right"));
    const QStringList expected = {"Binocular", "Left", "Right"};
    // Each click advances the eye, Binocular, then Left, then Right, and the main form's grid row
    // 4 shows the same text, so three clicks bring the index back to 1.
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(v->lbEye, Qt::LeftButton);
        EXPECT_EQ(v->lbEye->text(), expected[i]);
        EXPECT_EQ(windows->forms.MainForm->StringGrid1->item(4, 1)->text(), expected[i]);
    }
    EXPECT_EQ(s.EyeIndex, 1);
}

TEST_F(VeriParam, StimulusTypeChoosesTheLetterRange) {
    // Landolt C takes letters 11 to 14 and Sloan 1 to 10; the tumbling E chosen in code also
    // starts at 11.
    v->rgStimType->item(StimLandoltC)->click();
    EXPECT_EQ(s.StimType, StimLandoltC);
    EXPECT_EQ(s.LetterFirst, 11);
    EXPECT_EQ(s.LetterLast, 14);
    v->rgStimType->item(StimSloan)->click();
    EXPECT_EQ(s.LetterFirst, 1);
    EXPECT_EQ(s.LetterLast, 10);
    v->setStimType(StimTumblingE); // as retrieval chooses it
    EXPECT_EQ(v->stimType(), StimTumblingE);
    EXPECT_EQ(s.LetterFirst, 11);
}

TEST_F(VeriParam, ProtocolChoices) {
    EXPECT_TRUE(v->rbJustOne->isChecked());
    EXPECT_TRUE(v->rbGlob->isChecked());
    EXPECT_TRUE(v->PhasesBox->isVisible());
    // Several phases hide the phases box; choosing one again shows it.
    v->rbSeveral->click();
    EXPECT_FALSE(v->PhasesBox->isVisible());
    v->rbJustOne->click();
    EXPECT_TRUE(v->PhasesBox->isVisible());

    // Manual mode enables the target group and the global protocol disables it.
    v->rbManual->click();
    EXPECT_TRUE(s.ManualMode);
    EXPECT_TRUE(v->RadioGroup1->isEnabled());
    v->rbGlob->click();
    EXPECT_FALSE(s.ManualMode);
    EXPECT_FALSE(v->RadioGroup1->isEnabled());

    v->rbManual->click();
    // A click on a target emits targetChosen once with its index; setTarget changes the choice
    // without emitting, so a value coming from another window does not echo back.
    QSignalSpy chosen(v, &TVeriParam::targetChosen);
    v->RadioGroup1->item(1)->click();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 1);
    EXPECT_EQ(v->target(), 1);
    v->setTarget(0); // from another window: not passed back
    EXPECT_EQ(v->target(), 0);
    EXPECT_EQ(chosen.count(), 1);
}

TEST_F(VeriParam, LetterSpacing) {
    EXPECT_EQ(v->edSpace->text(), QStringLiteral("3"));
    v->edSpace->clear();
    QTest::keyClicks(v->edSpace, QStringLiteral("5"));
    EXPECT_EQ(s.LetterSpacing, 5);
    // "5x" is not a number: the field is emptied and the spacing becomes 0.
    QTest::keyClicks(v->edSpace, QStringLiteral("x"));
    EXPECT_EQ(v->edSpace->text(), QString());
    EXPECT_EQ(s.LetterSpacing, 0);
}

TEST_F(VeriParam, OkStartsTheTestWhenTheFaceIsInstalled) {
    // Hidden and shown again by exec with the OK box visible.
    v->hide();
    v->OKBox->show();
    s.FontName = QStringLiteral("ZTSLOAN1");
    s.TestStartTime = -1;
    driver.onNext<TVeriParam>([](TVeriParam* d) { d->btOK->click(); });
    driver.guard();
    EXPECT_EQ(v->exec(), QDialog::Accepted);
    // Accepting with the face installed sets the start time from -1 to a value under one second.
    EXPECT_GE(s.TestStartTime, 0.0);
    EXPECT_LT(s.TestStartTime, 1.0);
    EXPECT_TRUE(MessageBox::texts().isEmpty());

    s.FontName = QStringLiteral("No Such Face 123");
    driver.onNext<TVeriParam>([](TVeriParam* d) { d->btOK->click(); });
    driver.guard();
    EXPECT_EQ(v->exec(), QDialog::Rejected);
    // When the face is missing, OK rejects and raises a single message.
    EXPECT_EQ(MessageBox::texts(), QStringList{"Sloan letters not added to Linux fonts"});
}

} // namespace
