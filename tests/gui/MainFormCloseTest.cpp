// Closing the front panel: the question, and the shutdown it starts.
#include "AppWindows.h"
#include "MessageBox.h"
#include "Session.h"
#include "SessionFile.h"
#include "TMainForm.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace zeltran;

// Each test works on its own copy of the data folder, so writes to Session.ini stay inside the
// temporary directory. Message history and queued answers are cleared so every test starts with no
// messages and no answers queued.
class MainFormClose : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::copyDataDir(dir.path()));
        s.WorkDir = dir.path();
        ASSERT_TRUE(LoadSession(s).ok());
        s.WheelDiam = 20; // calibrated: no calibration window at start
        MessageBox::clearHistory();
        MessageBox::clearAnswers();
    }
    // Answers queued but never asked for are dropped here, so they cannot answer a question in the
    // next test.
    void TearDown() override { MessageBox::clearAnswers(); }
    QTemporaryDir dir;
    Session s;
};

TEST_F(MainFormClose, NoKeepsEverythingOpen) {
    AppWindows w(s);
    w.forms.MainForm->show();
    QApplication::processEvents();
    s.rec.PhaseTrialCount[1] = 5;
    s.SessionChanged = true;
    s.ViewerDist = 40;
    // The bytes are read before the close, so comparing them afterwards shows whether the refused
    // close wrote anything.
    const QByteArray ini = test::readFile(dir.filePath("Session.ini"));
    // Messages shown while the window opened are cleared, so texts() then holds only the closing
    // question.
    MessageBox::clearHistory();
    MessageBox::setNextAnswer(MessageBox::Answer::No);
    EXPECT_FALSE(w.forms.MainForm->close());
    EXPECT_TRUE(w.forms.MainForm->isVisible());
    EXPECT_EQ(MessageBox::texts(), QStringList{"Are you sure you want to finish?"});
    EXPECT_EQ(s.rec.PhaseTrialCount[1], 5);
    // SessionChanged is set and ViewerDist changed, yet the file is byte-for-byte the same:
    // answering No writes nothing.
    EXPECT_EQ(test::readFile(dir.filePath("Session.ini")), ini);
}

TEST_F(MainFormClose, YesWritesTheChangedSessionAndCloses) {
    AppWindows w(s);
    w.forms.MainForm->show();
    QApplication::processEvents();
    s.SessionChanged = true;
    s.ViewerDist = 40;
    MessageBox::clearHistory();
    MessageBox::setNextAnswer(MessageBox::Answer::Yes);
    EXPECT_TRUE(w.forms.MainForm->close());
    EXPECT_TRUE(w.forms.MainForm->shutDown());
    // A fresh Session loaded from the same folder shows the value reached the disk and was not
    // only kept in memory.
    Session again;
    again.WorkDir = dir.path();
    ASSERT_TRUE(LoadSession(again).ok());
    EXPECT_FLOAT_EQ(again.ViewerDist, 40);
}

TEST_F(MainFormClose, CaptionsAndMenusAfterShow) {
    AppWindows w(s);
    TMainForm* f = w.forms.MainForm;
    f->show();
    QApplication::processEvents();
    // The second pass runs events posted by handlers during the first pass, before the captions
    // and menu checks are read.
    QApplication::processEvents();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Vision"));
    EXPECT_EQ(f->StringGrid1->item(0, 0)->text(), QStringLiteral("Last Name: "));
    EXPECT_EQ(f->StringGrid1->item(6, 0)->text(), QStringLiteral("Date: "));
    EXPECT_TRUE(f->WarnNewNam->isChecked());
    EXPECT_FALSE(f->FullWords->isChecked());
    EXPECT_TRUE(f->RandomFovealTrial1->isChecked());
    EXPECT_FALSE(f->CentFix->isChecked());
    EXPECT_FALSE(f->Grid->isVisible());
}

TEST_F(MainFormClose, AStartAndAnExitWithoutChangesLeaveSessionIniAlone) {
    // The calibration of the fixture on disk too.
    s.SessionChanged = true;
    // Saving once with SessionChanged set makes the file on disk match the fixture's values, so
    // any later write that changes it would show in the byte comparison.
    ASSERT_TRUE(SaveSession(s));
    s.SessionChanged = false;
    const QByteArray ini = test::readFile(dir.filePath("Session.ini"));
    {
        AppWindows w(s);
        TMainForm* f = w.forms.MainForm;
        f->show();
        QApplication::processEvents();
        ASSERT_EQ(f->windowTitle(), QStringLiteral("Vision"));
        EXPECT_FALSE(s.SessionChanged);
        // Options toggled back and forth change nothing either.
        f->FullWords->trigger();
        // The second trigger puts FullWords back to its starting state, so the session ends up
        // unchanged.
        f->FullWords->trigger();
        MessageBox::setNextAnswer(MessageBox::Answer::Yes);
        EXPECT_TRUE(f->close());
    }
    // This comparison runs after the block has destroyed the windows, so a write made during
    // teardown would also fail it.
    EXPECT_EQ(test::readFile(dir.filePath("Session.ini")), ini);
}

// With no Vision entry the database cannot open: the alias is empty in memory and a "not listed"
// message is shown. Saving a real change on close must still leave Vision as the alias in the
// file.
TEST_F(MainFormClose, AFailedDataBaseOpenNeverWipesTheAliasFromSessionIni) {
    // Vision is not listed (a typo in Aliases.ini, say).
    test::writeFile(dir.path(), "Aliases.ini", "Visoin=Vision.sqlite\r\n");
    {
        AppWindows w(s);
        TMainForm* f = w.forms.MainForm;
        f->show();
        QApplication::processEvents();
        ASSERT_TRUE(s.DBAlias.isEmpty());
        EXPECT_TRUE(MessageBox::texts().join('\n').contains("not listed"));
        // A real change is kept, the alias too.
        s.ViewerDist = 40;
        s.SessionChanged = true;
        MessageBox::setNextAnswer(MessageBox::Answer::Yes);
        EXPECT_TRUE(f->close());
    }
    Session again;
    again.WorkDir = dir.path();
    ASSERT_TRUE(LoadSession(again).ok());
    EXPECT_EQ(again.DBAlias, QStringLiteral("Vision"));
    EXPECT_FLOAT_EQ(again.ViewerDist, 40);
}
