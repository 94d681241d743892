// The calibration window: the diameter typed, the viewing distance, the
// refusals, Escape, and a disc drawn exactly as the test screen draws it.
#include "AppWindows.h"
#include "CalibrationRules.h"
#include "MessageBox.h"
#include "ModalDriver.h"
#include "Session.h"
#include "SessionFile.h"
#include "TCalibrForm.h"
#include "THelpForm.h"
#include "TMainForm.h"
#include "TWheel.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace zeltran;

namespace {

class CalibrForm : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::copyDataDir(dir.path()));
        s.WorkDir = dir.path();
        ASSERT_TRUE(LoadSession(s).ok());
        s.WheelAngl = 9;
        s.SessionChanged = false;
        MessageBox::clearHistory();
        MessageBox::clearAnswers();
        windows = std::make_unique<AppWindows>(s);
        w = std::make_unique<TCalibrForm>(s, windows->forms, nullptr);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    void TearDown() override {
        w.reset();
        windows.reset();
    }
    void enter(const QString& text) {
        w->Measure->setText(text);
        w->btOK->click();
        QApplication::processEvents();
    }
    QTemporaryDir dir;
    Session s;
    std::unique_ptr<AppWindows> windows;
    std::unique_ptr<TCalibrForm> w;
};

TEST_F(CalibrForm, ShowsTheStoredDiameterAndThePrompt) {
    EXPECT_EQ(w->Measure->text(), QStringLiteral(" 0.0"));
    EXPECT_EQ(w->MeasurePrompt->text(),
              QStringLiteral("Please, measure the diameter in cm  and enter the number"));
    // The prompt sits just above the box, both centred on the wheel.
    const WheelGeometry& g = w->wheelGeometry();
    EXPECT_EQ(w->Measure->x() + w->Measure->width() / 2, g.CX);
    EXPECT_EQ(w->Measure->y() + w->Measure->height() / 2, g.CY);
    EXPECT_EQ(w->MeasurePrompt->geometry().bottom() + 1, w->Measure->geometry().top());
    EXPECT_TRUE(w->btOK->hasFocus());
}

TEST_F(CalibrForm, TwentyCentimetresGiveSixtyThreePointOne) {
    enter(QStringLiteral("20"));
    EXPECT_FLOAT_EQ(s.WheelDiam, 20.0f);
    EXPECT_FLOAT_EQ(s.ViewerDist, 63.1f); // 63.14, kept as the settings file keeps it
    EXPECT_TRUE(s.SessionChanged);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_TRUE(MessageBox::texts().isEmpty());
    EXPECT_TRUE(windows->forms.MainForm->Label2->text().contains(QStringLiteral("63.1")));
}

TEST_F(CalibrForm, TooSmallADiameterKeepsTheWindowOpen) {
    enter(QStringLiteral("1.5"));
    EXPECT_EQ(MessageBox::texts(), QStringList{"You must specify correct wheel diameter"});
    EXPECT_TRUE(w->isVisible());
    EXPECT_FLOAT_EQ(s.WheelDiam, 1.5f); // stored: the examiner must enter a usable one
    MessageBox::clearHistory();
    enter(QStringLiteral("30"));
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(MessageBox::texts().isEmpty());
}

// A German or French keyboard types "30,5": taken like "30.5".
TEST_F(CalibrForm, ADecimalCommaIsTakenLikeAPoint) {
    enter(QStringLiteral("30,5"));
    EXPECT_FLOAT_EQ(s.WheelDiam, 30.5f);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(MessageBox::texts().isEmpty());
}

TEST_F(CalibrForm, TextThatIsNoNumberEmptiesTheBox) {
    enter(QStringLiteral("twenty"));
    EXPECT_EQ(w->Measure->text(), QString());
    EXPECT_FLOAT_EQ(s.WheelDiam, 0.0f);
    // The earlier calibration gave no usable distance: the window stays.
    EXPECT_EQ(MessageBox::texts(), QStringList{"You must specify correct wheel diameter"});
    EXPECT_TRUE(w->isVisible());

    enter(QStringLiteral("30"));
    ASSERT_FALSE(w->isVisible());
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    MessageBox::clearHistory();
    enter(QStringLiteral("3O")); // a letter O
    EXPECT_EQ(w->Measure->text(), QString());
    EXPECT_FLOAT_EQ(s.WheelDiam, 30.0f);
    EXPECT_FALSE(w->isVisible()); // the earlier calibration stands
    EXPECT_TRUE(MessageBox::texts().isEmpty());
}

TEST_F(CalibrForm, EscapeAndClosingNeedAUsableDistance) {
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(MessageBox::texts().isEmpty());
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(MessageBox::texts(), QStringList{"You must specify correct wheel diameter"});
    s.ViewerDist = 50;
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible()); // Escape never closes it
    EXPECT_TRUE(w->close());
}

TEST_F(CalibrForm, HelpShowsTheCalibrationText) {
    test::ModalDriver driver;
    QString shown;
    driver.onNext<THelpForm>([&shown](THelpForm* h) {
        shown = h->HelpFileName;
        h->reject();
    });
    driver.guard();
    w->btHelp->click();
    EXPECT_EQ(shown, QStringLiteral("Help/Calibr.hlp"));
    EXPECT_TRUE(w->isVisible());
}

TEST_F(CalibrForm, TheDiscIsTheTestScreensDisc) {
    TWheel* screen = windows->forms.Wheel;
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen));
    ASSERT_EQ(screen->size(), w->size());
    w->Repaint();
    screen->Repaint();
    const QImage calib = w->canvas().convertToFormat(QImage::Format_RGB32);
    const QImage test = screen->canvas().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(calib.size(), test.size());
    const WheelGeometry& g = w->wheelGeometry();
    EXPECT_EQ(g.R, screen->wheelGeometry().R);
    EXPECT_EQ(g.CX, screen->wheelGeometry().CX);
    // Away from the red arrows every pixel is the test screen's pixel.
    int red = 0, differing = 0;
    for (int y = 0; y < calib.height(); ++y)
        for (int x = 0; x < calib.width(); ++x) {
            const QRgb c = calib.pixel(x, y);
            if (c == qRgb(255, 0, 0)) {
                ++red;
                continue;
            }
            if (c != test.pixel(x, y))
                ++differing;
        }
    EXPECT_EQ(differing, 0);
    // Two arrows of width 3 along the diameters, 3 pixels inside the rim.
    EXPECT_GT(red, 2 * 3 * (2 * g.R - 6));
    EXPECT_EQ(calib.pixel(g.CX, g.CY - g.R + 3), qRgb(255, 0, 0));
    EXPECT_EQ(calib.pixel(g.CX - g.R + 3, g.CY), qRgb(255, 0, 0));
    EXPECT_EQ(calib.pixel(g.CX + g.R - 3, g.CY), qRgb(255, 0, 0));
    EXPECT_EQ(calib.pixel(g.CX, g.CY + g.R - 3), qRgb(255, 0, 0));
    // The diameter one would measure: the disc from rim to rim on a row
    // clear of the arrow heads (the vertical shaft crosses it in red).
    auto discRun = [](const QImage& img, int y) {
        int n = 0;
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) != qRgb(0, 0, 0);
        return n;
    };
    EXPECT_EQ(discRun(calib, g.CY + 20), discRun(test, g.CY + 20));
    // (the rim itself is drawn in the surround colour)
    EXPECT_NEAR(discRun(calib, g.CY + 20), 2 * std::sqrt(double(g.R) * g.R - 400), 4);
}

} // namespace
