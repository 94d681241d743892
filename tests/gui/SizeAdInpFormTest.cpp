// The size adjustment dialog: the ladder, OK with and without a choice,
// the warning below the screen's minimum, Cancel.
#include "MessageBox.h"
#include "ModalDriver.h"
#include "Session.h"
#include "TSizeAdInpForm.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace zeltran;

namespace {

// Fixture whose minimum and current size adjustment are both 1.6 at step 3, while TestSizeAdjust
// starts at 1.
class SizeAdInp : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared so that texts() holds only the warnings of this test.
        MessageBox::clearHistory();
        s.MinSizeAdjust = 1.6f;
        s.MinSizeStep = 3;
        s.SizeAdjust = 1.6f;
        s.SizeStep = 3;
        // Differs from SizeAdjust, so the tests can see whether OK copies the factor into it.
        s.TestSizeAdjust = 1;
    }
    // Queues the action for the next size dialog, then runs the dialog modally with no parent and
    // returns its result code.
    int run(std::function<void(TSizeAdInpForm*)> action) {
        driver.onNext<TSizeAdInpForm>(std::move(action));
        driver.guard();
        return TSizeAdInpForm::execute(s, nullptr);
    }
    Session s;
    test::ModalDriver driver;
};

TEST_F(SizeAdInp, ListsTheLadderWithNothingChosen) {
    run([](TSizeAdInpForm* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Size adjustment"));
        EXPECT_EQ(d->ListLabel->text(), QStringLiteral("Preferred Sizes List:"));
        // Twelve preferred sizes, from 1.00 in the first row to 12.50 in the last.
        ASSERT_EQ(d->List->count(), 12);
        EXPECT_EQ(d->List->item(0)->text(), QStringLiteral("1.00"));
        EXPECT_EQ(d->List->item(11)->text(), QStringLiteral("12.50"));
        EXPECT_TRUE(d->List->selectedItems().isEmpty());
        d->CancelBtn->click();
    });
}

TEST_F(SizeAdInp, FactorBelowTheMinimumIsWarnedAboutAndKept) {
    EXPECT_EQ(run([](TSizeAdInpForm* d) {
                  // Choosing row 1 stores 1.25 at step 2, below the 1.60 minimum at step 3.
                  d->List->setCurrentRow(1); // 1.25
                  d->OKBtn->click();
              }),
              QDialog::Accepted);
    EXPECT_FLOAT_EQ(s.SizeAdjust, 1.25f);
    EXPECT_EQ(s.SizeStep, 2);
    EXPECT_FLOAT_EQ(s.TestSizeAdjust, 1.25f);
    // The warning names the minimum, yet the lower factor is accepted and kept.
    EXPECT_EQ(
        MessageBox::texts(),
        QStringList{"For the current video mode resolution, the Size Adjustment\n\rmust be 1.60 "
                    "or more to see sharp letters in fovea"});
}

TEST_F(SizeAdInp, OkWithoutAChoiceCopiesTheFactorOnly) {
    // With no row chosen, SizeAdjust and SizeStep stay as set up, and only TestSizeAdjust takes
    // the factor.
    EXPECT_EQ(run([](TSizeAdInpForm* d) { d->OKBtn->click(); }), QDialog::Accepted);
    EXPECT_FLOAT_EQ(s.SizeAdjust, 1.6f);
    EXPECT_EQ(s.SizeStep, 3);
    EXPECT_FLOAT_EQ(s.TestSizeAdjust, 1.6f);
    EXPECT_TRUE(MessageBox::texts().isEmpty());
}

TEST_F(SizeAdInp, CancelChangesNothing) {
    EXPECT_EQ(run([](TSizeAdInpForm* d) {
                  // The row chosen before Cancel is dropped: the result is Rejected and
                  // TestSizeAdjust keeps its 1.
                  d->List->setCurrentRow(8);
                  d->CancelBtn->click();
              }),
              QDialog::Rejected);
    EXPECT_FLOAT_EQ(s.SizeAdjust, 1.6f);
    EXPECT_FLOAT_EQ(s.TestSizeAdjust, 1.0f);
}

} // namespace
