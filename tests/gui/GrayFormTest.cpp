// The gray levels window: choosing the pair, the polarity buttons, Reverse,
// the luminances entered, the contrast and Session.ini written at closing.
#include "AppWindows.h"
#include "MessageBox.h"
#include "RadioGroup.h"
#include "Session.h"
#include "SessionFile.h"
#include "TGrayForm.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace zeltran;

namespace {

// Each test gets a fresh copy of the data directory in a temporary folder, loads Session.ini from
// it and shows a gray levels window; the tests then read the Session fields and the window's own
// widgets, which is what they check.
class GrayForm : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::copyDataDir(dir.path()));
        s.WorkDir = dir.path();
        ASSERT_TRUE(LoadSession(s).ok()); // levels 0 on 15, no luminance measured
        // Cleared after loading, so a later true value can only come from edits made in the
        // window.
        s.SessionChanged = false;
        MessageBox::clearHistory();
        windows = std::make_unique<AppWindows>(s);
        // The window is given the forms of the AppWindows object, so that object must be built
        // first.
        w = std::make_unique<TGrayForm>(s, windows->forms, nullptr);
        w->show();
        // Clicks, grabs and canvas reads need the window on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    void TearDown() override {
        // The window goes first because it holds the forms owned by the windows object reset next.
        w.reset();
        windows.reset();
    }
    // Types a luminance into a cell, as the examiner does.
    void typeLuminance(int level, const QString& text) {
        QTableWidget* g = w->StringGrid1;
        g->setCurrentCell(level, 0);
        // Opens the cell's editor the way a double click would.
        g->editItem(g->item(level, 0));
        QLineEdit* editor = nullptr; // the open one, not one closed before
        // Only editors named LuminanceEdit are searched, and the last visible one is kept.
        for (auto* e : g->viewport()->findChildren<QLineEdit*>(QStringLiteral("LuminanceEdit")))
            if (e->isVisible())
                editor = e;
        ASSERT_TRUE(editor);
        // Selecting all makes the typed text replace what the cell holds rather than add to it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // Lets the Return commit reach the grid and the session before the caller checks them.
        QApplication::processEvents();
    }
    void clickSwatch(int level) {
        QTableWidget* g = w->DrawGrid1;
        // Clicks the centre of the swatch's cell as the grid draws it.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->visualItemRect(g->item(level, 0)).center());
    }
    QRgb canvasAt(int x, int y) const { return w->canvas().pixel(x, y); }
    // Pixels of a colour in a square around the wheel centre.
    int pixelsNearCentre(QRgb colour) const {
        const WheelGeometry& g = w->wheelGeometry();
        const QImage img = w->canvas();
        int n = 0;
        // The square runs from 120 pixels left to 120 pixels right of the centre and 60 above to
        // 60 below, so at most 241 × 121 = 29161 pixels are counted.
        for (int y = g.CY - 60; y <= g.CY + 60; ++y)
            for (int x = g.CX - 120; x <= g.CX + 120; ++x)
                n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    }

    QTemporaryDir dir;
    Session s;
    std::unique_ptr<AppWindows> windows;
    std::unique_ptr<TGrayForm> w;
};

TEST_F(GrayForm, ShowsTheLevelsTheSwatchesAndTheSample) {
    EXPECT_EQ(w->edFrgrd->text(), QStringLiteral("0"));
    EXPECT_EQ(w->edBkgrd->text(), QStringLiteral("15"));
    EXPECT_EQ(w->What->ItemIndex(), 0);
    EXPECT_EQ(w->Polarity->ItemIndex(), 0);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(w->sgNumbers->item(i, 0)->text(), QString::number(i));
        EXPECT_EQ(w->StringGrid1->item(i, 0)->text(), QString()); // not measured
    }
    // Each swatch in its gray, the chosen level outlined in red.
    const QImage swatches = w->DrawGrid1->viewport()->grab().toImage();
    for (int i : {0, 5, 15}) {
        const QRect cell = w->DrawGrid1->visualItemRect(w->DrawGrid1->item(i, 0));
        EXPECT_EQ(swatches.pixel(cell.center()) & 0xFFFFFF, s.GrayColors[i] & 0xFFFFFF) << i;
    }
    const QRect first = w->DrawGrid1->visualItemRect(w->DrawGrid1->item(0, 0));
    // One pixel inside the left edge of level 0's cell is on the red outline, because level 0 is
    // the chosen foreground.
    EXPECT_EQ(swatches.pixel(first.left() + 1, first.center().y()) & 0xFFFFFF, 0xFF0000u);
    // The disc in the background gray touches the right edge; "TEST" is in
    // the foreground gray on it.
    const WheelGeometry& g = w->wheelGeometry();
    EXPECT_EQ(g.CX, w->width() - g.CY);
    // Half a radius above the centre lies on the disc, clear of the text, so the pixel is the
    // background gray, level 15, white.
    EXPECT_EQ(canvasAt(g.CX, g.CY - g.R / 2) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_GT(pixelsNearCentre(qRgb(0, 0, 0)), 200);
}

TEST_F(GrayForm, UnmeasuredBlackOnWhiteIsNonCalibratedFullContrast) {
    w->btApply->click();
    // With no luminance measured, the contrast comes from the levels themselves: black on white
    // gives 1.
    EXPECT_FLOAT_EQ(s.Contrast, 1.0f);
    EXPECT_EQ(w->lbContrast->text(),
              QStringLiteral("(non-calibrated)\nMichelson: 100.00 % (stored)\nWeber: 100.00 %"));
}

TEST_F(GrayForm, MeasuredLuminancesGiveNinetyPercentAndAreKept) {
    typeLuminance(0, QStringLiteral("5"));
    typeLuminance(15, QStringLiteral("95"));
    EXPECT_FALSE(w->LuminancesSaved);
    EXPECT_TRUE(s.SessionChanged);
    w->btApply->click();
    // Michelson is (95 − 5) / (95 + 5) = 0.9; Weber is 90 / 95, shown as 94.74 %.
    EXPECT_FLOAT_EQ(s.Contrast, 0.9f);
    EXPECT_EQ(w->lbContrast->text(), QStringLiteral("Michelson: 90.00 % (stored)\nWeber: 94.74 %"));

    // Button1 hides the window and writes Session.ini; a separate Session reloaded from the same
    // directory shows what was written.
    w->Button1->click();
    EXPECT_FALSE(w->isVisible());
    Session again;
    again.WorkDir = dir.path();
    ASSERT_TRUE(LoadSession(again).ok());
    EXPECT_FLOAT_EQ(again.GrayLuminance[0], 5.0f);
    EXPECT_FLOAT_EQ(again.GrayLuminance[15], 95.0f);
    // −1 marks a level whose luminance was never entered.
    EXPECT_FLOAT_EQ(again.GrayLuminance[7], -1.0f);

    // Shown again the next time.
    TGrayForm next(s, windows->forms, nullptr);
    next.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
    // A new window on the same session shows the kept luminance with two decimals.
    EXPECT_EQ(next.StringGrid1->item(15, 0)->text(), QStringLiteral("95.00"));
    EXPECT_EQ(next.StringGrid1->item(1, 0)->text(), QString());
}

TEST_F(GrayForm, ClosingWithoutAnEditLeavesSessionIniAlone) {
    const QByteArray before = test::readFile(dir.filePath("Session.ini"));
    // Escape closes the window without any luminance edit, so the file's bytes must stay the same.
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FLOAT_EQ(s.Contrast, 1.0f); // Apply ran at closing
    EXPECT_EQ(test::readFile(dir.filePath("Session.ini")), before);
}

TEST_F(GrayForm, BadLuminanceIsReportedAndTheContrastStillComputed) {
    typeLuminance(3, QStringLiteral("dim"));
    typeLuminance(15, QStringLiteral("80"));
    w->btApply->click();
    EXPECT_EQ(MessageBox::texts(), QStringList{"Wrong value in cell 3"});
    // Reading stops at the bad cell, so level 15 keeps −1 and the contrast falls back to the
    // non-calibrated value.
    EXPECT_FLOAT_EQ(s.GrayLuminance[15], -1.0f); // not read after the bad cell
    EXPECT_FLOAT_EQ(s.Contrast, 1.0f);
}

TEST_F(GrayForm, ChoosingLevelsOnTheSwatches) {
    // While the foreground is being chosen, a click on the background's own level changes neither
    // level.
    clickSwatch(15); // the background's level while choosing the foreground
    EXPECT_EQ(s.myForegrInd, 0);
    EXPECT_EQ(s.myBackgrInd, 15);
    clickSwatch(5);
    EXPECT_EQ(s.myForegrInd, 5);
    EXPECT_EQ(w->edFrgrd->text(), QStringLiteral("5"));
    EXPECT_GT(pixelsNearCentre(s.GrayColors[5]), 200);
    // The contrast of the new pair at once, without Apply.
    EXPECT_EQ(w->lbContrast->text(),
              QStringLiteral("(non-calibrated)\nMichelson: 50.00 % (stored)\nWeber: 66.67 %"));
    // Non-calibrated, levels 5 and 15 give Michelson (15 − 5) / (15 + 5) = 50 % and Weber 10 / 15
    // = 66.67 %.
    EXPECT_FLOAT_EQ(s.Contrast, 0.5f);

    // Item 1 of What switches the swatch clicks to choosing the background.
    w->What->item(1)->click();
    clickSwatch(5); // now the foreground's level
    EXPECT_EQ(s.myBackgrInd, 15);
    clickSwatch(2);
    EXPECT_EQ(s.myBackgrInd, 2);
    EXPECT_EQ(w->edBkgrd->text(), QStringLiteral("2"));
    // A lighter foreground: the surround turns white.
    EXPECT_EQ(canvasAt(w->width() - 1, 0) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(GrayForm, PolarityButtonsAndReverse) {
    // Polarity item 1 swaps the default pair so that 15 is the foreground and 0 the background.
    w->Polarity->item(1)->click();
    EXPECT_EQ(s.myForegrInd, 15);
    EXPECT_EQ(s.myBackgrInd, 0);
    EXPECT_EQ(w->edFrgrd->text(), QStringLiteral("15"));
    w->Polarity->item(0)->click();
    EXPECT_EQ(s.myForegrInd, 0);
    EXPECT_EQ(s.myBackgrInd, 15);

    s.myForegrInd = 4;
    s.myBackgrInd = 11;
    // Reverse swaps whatever pair is in force, not only the two defaults.
    w->btInv->click();
    EXPECT_EQ(s.myForegrInd, 11);
    EXPECT_EQ(s.myBackgrInd, 4);
    w->btInv->click();
    EXPECT_EQ(s.myForegrInd, 4);
    EXPECT_EQ(s.myBackgrInd, 11);
    EXPECT_EQ(w->edBkgrd->text(), QStringLiteral("11"));
    EXPECT_TRUE(w->lbContrast->text().contains(QStringLiteral("Michelson: 46.67 %"))) // 7 / 15
        << qPrintable(w->lbContrast->text());
}

TEST_F(GrayForm, LevelBoxesTakeOnlyTheSixteenLevels) {
    struct Case {
        const char* text;
        int expected;
        const char* boxAfter;
    } cases[] = {{"16", 0, ""}, {"-1", 0, ""}, {"dark", 0, ""}, {"7", 7, "7"}, {"  ", 7, "  "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        w->edFrgrd->setText(QString::fromLatin1(c.text));
        // Clicking What item 0 makes the window read the foreground box.
        w->What->item(0)->click();
        EXPECT_EQ(s.myForegrInd, c.expected);
        EXPECT_EQ(w->edFrgrd->text(), QString::fromLatin1(c.boxAfter));
    }
}

TEST_F(GrayForm, ApplyUsesThePairInTheBoxes) {
    typeLuminance(2, QStringLiteral("10"));
    typeLuminance(12, QStringLiteral("30"));
    w->edFrgrd->setText(QStringLiteral("2"));
    w->edBkgrd->setText(QStringLiteral("12"));
    // Apply reads the pair from the boxes: luminances 10 and 30 give (30 − 10) / (30 + 10) = 0.5.
    w->btApply->click();
    EXPECT_EQ(s.myForegrInd, 2);
    EXPECT_EQ(s.myBackgrInd, 12);
    EXPECT_FLOAT_EQ(s.Contrast, 0.5f);
}

TEST_F(GrayForm, BothLuminancesZeroStoreNoContrast) {
    typeLuminance(0, QStringLiteral("0"));
    typeLuminance(15, QStringLiteral("0"));
    // Set beforehand, so the 0 checked below can only have been written by Apply.
    s.Contrast = 0.7f;
    w->btApply->click();
    EXPECT_FLOAT_EQ(s.Contrast, 0.0f);
    EXPECT_EQ(w->lbContrast->text(),
              QStringLiteral("Michelson: undefined, both luminances are 0\nWeber:  %"));
}

} // namespace
