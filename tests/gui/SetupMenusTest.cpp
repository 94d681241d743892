// The front panel's way into the set-up windows: Calibration, Parameters and
// Grid Construction.
#include "AppWindows.h"
#include "MessageBox.h"
#include "ModalDriver.h"
#include "Session.h"
#include "SessionFile.h"
#include "TCalibrForm.h"
#include "TGridBuild.h"
#include "TMainForm.h"
#include "TVeriParam.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace zeltran;

namespace {

// Fixture giving each test a fresh temporary copy of the data folder, a session loaded from it and
// every window of the program built over that session.
class SetupMenus : public ::testing::Test {
protected:
    void SetUp() override {
        // The data must be copied before LoadSession reads the settings from the new folder.
        ASSERT_TRUE(test::copyDataDir(dir.path()));
        s.WorkDir = dir.path();
        ASSERT_TRUE(LoadSession(s).ok());
        s.WorkFolderNew = true; // set up right now: its data base is made without a question
        // Message history and queued answers are cleared so that nothing left by an earlier test
        // reaches this one's checks.
        MessageBox::clearHistory();
        MessageBox::clearAnswers();
        windows = std::make_unique<AppWindows>(s);
    }
    // The windows are destroyed explicitly at the end of each test, before the fixture's other
    // members go.
    void TearDown() override { windows.reset(); }
    QTemporaryDir dir;
    Session s;
    std::unique_ptr<AppWindows> windows;
    // A handler registered with onNext acts on the next dialog of the given type; each test here
    // calls guard after it and before triggering the menu.
    test::ModalDriver driver;
};

TEST_F(SetupMenus, CalibrationSetsTheDistanceShownOnTheFrontPanel) {
    // With a 9 degree wheel angle and 20 typed as the measure, half the measure gives the 10 in
    // the expected distance.
    s.WheelAngl = 9;
    driver.onNext<TCalibrForm>([](TCalibrForm* c) {
        c->Measure->setText(QStringLiteral("20"));
        c->btOK->click();
    });
    driver.guard();
    // The menu opens the calibration window modally, so this returns only after the handler has
    // clicked OK.
    windows->forms.MainForm->Calibration->trigger();
    // 10 / tan 9° = 63.14 cm, kept with the settings file's one decimal.
    EXPECT_FLOAT_EQ(s.ViewerDist, 63.1f);
    EXPECT_TRUE(windows->forms.MainForm->Label2->text().contains(QStringLiteral("63.1")));
}

TEST_F(SetupMenus, ParametersOpenWithoutTheQuestion) {
    // The box is shown first so the test can tell that opening from the menu hides it.
    windows->forms.VeriParam->OKBox->show();
    // Starting as true makes the check fail if the handler never runs.
    bool okBoxShown = true;
    driver.onNext<TVeriParam>([&okBoxShown](TVeriParam* v) {
        okBoxShown = v->OKBox->isVisible();
        v->reject();
    });
    driver.guard();
    windows->forms.MainForm->Parameters1->trigger();
    EXPECT_FALSE(okBoxShown);
}

TEST_F(SetupMenus, GridConstructionOpensWithoutWaiting) {
    // The trigger returns while the window is still open, so it can be found as a child of the
    // front panel.
    windows->forms.MainForm->Grid->trigger();
    auto* build = windows->forms.MainForm->findChild<TGridBuild*>();
    ASSERT_TRUE(build);
    EXPECT_TRUE(build->isVisible());
    EXPECT_FALSE(build->isModal());
    // Cancel closes the window so it does not outlive the test.
    build->btCancel->click();
}

} // namespace
