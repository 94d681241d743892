// The test screen: layout, colours, controls, and stimuli shown and removed
// on its canvas.
#include "TWheel.h"

#include "CursorCount.h"
#include "Forms.h"
#include "MessageBox.h"
#include "PerfClock.h"
#include "RadioGroup.h"
#include "Session.h"
#include "SharedRoutines.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSoundEffect>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zeltran;

namespace {

// Pixel checks compare exact RGB values, so these are pure black and pure white.
const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);

// Gives each test a session prepared as it is after loading, with the wheel geometry computed
// before the TWheel is built on it, and registers the wheel in forms.Wheel.
struct WheelTest : ::testing::Test {
    Session s;
    Forms forms;
    std::unique_ptr<TWheel> w;

    void SetUp() override {
        // Used to turn counter ticks into seconds, as in the gap check of the foveal test.
        s.PerfFrequency = QueryPerfFrequency();
        // The data folder holds the files the screen loads, such as the tone;
        // AMissingToneFileChangesNothing points it elsewhere instead.
        s.WorkDir = QStringLiteral(ZELTRAN_DATA_DIR);
        s.ManualMode = true;
        // As the session is after loading: the test field of the settings.
        s.FieldSize = s.MaxEccent;
        s.WheelSize = s.WheelAngl;
        ComputeWheelGeometry(s);
        MessageBox::clearHistory();
        w = std::make_unique<TWheel>(s, forms);
        forms.Wheel = w.get();
    }
    void TearDown() override {
        w.reset();
        // No test here expects a message box, so any message raised during a test fails it here.
        EXPECT_TRUE(MessageBox::texts().isEmpty()) << "no message is expected";
    }
    // Waits until the window is exposed and then processes pending events, so the layout and first
    // paint are done before any check.
    void showWheel() {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        QApplication::processEvents();
    }
    // A live reference to the wheel's geometry, so values read after show() or a resize reflect
    // the current layout.
    const WheelGeometry& g() const { return w->wheelGeometry(); }
    QPoint centre() const { return QPoint(g().CX, g().CY); }
    QColor fg() const { return QColor::fromRgb(GrayColor(s, s.myForegrInd)); }
    // A deep copy, so later drawing on the canvas can't change a snapshot taken for comparison.
    QImage canvas() const { return w->canvas().copy(); }
};

TEST_F(WheelTest, ShowingLaysTheWheelOutFullScreenWithTheFieldColours) {
    showWheel();
    const QRect screen = w->screen()->geometry();
    EXPECT_EQ(w->size(), screen.size());
    EXPECT_EQ(g().CX, w->width() / 2);
    EXPECT_EQ(g().CY, w->height() / 2);
    // The radius is half the shorter side scaled by cos(π/64) and truncated: a 1080 px short side
    // gives 540 × 0.99880 ≈ 539.35, so 539.
    EXPECT_EQ(g().R, TruncInt(std::min(w->width(), w->height()) / 2.0 * std::cos(M_PI / 64)));
    EXPECT_EQ(w->BackColor(), White);
    EXPECT_EQ(w->WindowColor(), Black);
    for (QLabel* l : {w->UpLeft, w->UpRight, w->DownLeft, w->DownRight})
        EXPECT_TRUE(l->isVisible()) << l->objectName().toStdString();
    EXPECT_FALSE(w->Panel1->isVisible());
    // The corner labels keep to their corners.
    EXPECT_EQ(w->DownRight->geometry().right(), w->width() - 9);
    EXPECT_EQ(w->DownRight->geometry().bottom(), w->height() - 9);
    EXPECT_EQ(w->UpRight->geometry().right(), w->width() - 9);
    EXPECT_EQ(w->DownLeft->geometry().left(), 8);

    // The picture on the screen is the field: disc, pointers, surround.
    const QImage shot = w->grab().toImage();
    EXPECT_EQ(shot.pixelColor(centre()), White);
    EXPECT_EQ(shot.pixelColor(2, 2), Black);
    // A point 0.6 R out along the angle π/8, where a pointer lies in the initial layout; it must
    // be black both on the screen and on the canvas.
    const QPoint onPointer(RoundEven(g().CX + std::cos(M_PI / 8) * g().R * 0.6),
                           RoundEven(g().CY + std::sin(M_PI / 8) * g().R * 0.6));
    EXPECT_EQ(shot.pixelColor(onPointer), Black);
    EXPECT_EQ(w->canvas().pixelColor(onPointer), Black);
}

TEST_F(WheelTest, LightOnDarkTurnsTheSurroundWhite) {
    s.myForegrInd = 15;
    s.myBackgrInd = 3;
    showWheel();
    EXPECT_EQ(w->WindowColor(), White);
    // With foreground index 15 the surround is white, and background index 3 is expected as grey
    // 51, which fills the disc centre.
    EXPECT_EQ(w->BackColor(), QColor(51, 51, 51));
    EXPECT_EQ(w->canvas().pixelColor(centre()), QColor(51, 51, 51));
    EXPECT_EQ(w->canvas().pixelColor(1, 1), White);
}

// In automatic mode, showing the screen lowers the cursor display count from 0 to −1 and hiding it
// restores 0; in manual mode the count is left alone.
TEST_F(WheelTest, AutomaticPhasesHideTheCursorUntilTheScreenCloses) {
    s.ManualMode = false;
    SetCursorCount(0);
    showWheel();
    EXPECT_EQ(CursorDisplayCount(), -1);
    w->hide();
    EXPECT_EQ(CursorDisplayCount(), 0);
    s.ManualMode = true;
    showWheel();
    EXPECT_EQ(CursorDisplayCount(), 0);
}

// With a positive duration, ShowStimulus must leave the canvas bit for bit as it was. Cases cover
// a word with gaps, an E, a C, a foveal C that removes the fixation mark, and stimuli clipped by
// the window edges.
TEST_F(WheelTest, ATimedStimulusLeavesTheCanvasBitIdentical) {
    s.CentFix = true;
    showWheel();
    struct Case {
        int stimType;
        const char* text;
        QPoint at;
    } cases[] = {
        {StimSloan, "K", g().Node[3][6]},
        {StimSloan, "H   O   U   S   E", g().Node[7][4]},
        {StimTumblingE, "L", g().Node[9][8]},
        {StimLandoltC, "U", g().Node[1][2]},
        {StimLandoltC, "D", centre()},  // foveal: the fixation mark goes and comes back
        {StimSloan, "Z", QPoint(3, 3)}, // partly off the window
        {StimSloan, "V", QPoint(w->width() - 2, w->height() - 1)},
    };
    const QImage before = canvas();
    for (const Case& c : cases) {
        s.StimType = c.stimType;
        // Each stimulus is 10 ms long and twice the letter size at its position.
        w->ShowStimulus(QString::fromLatin1(c.text), c.at, fg(), 0.01, w->LetterSize(c.at) * 2.0);
        EXPECT_TRUE(canvas() == before) << c.text << " at " << c.at.x() << "," << c.at.y();
        const StimulusTiming& t = w->LastStimulusTiming();
        EXPECT_TRUE(t.timed);
        EXPECT_DOUBLE_EQ(t.requested, 0.01);
        EXPECT_GT(t.exposure, 0.0);
        // The timing record must be self-consistent: onset latency at least the flush part of it,
        // and the erase allowance between 0 and the requested 10 ms.
        EXPECT_GE(t.onsetLatency, t.onsetFlush);
        EXPECT_GE(t.eraseAllowance, 0.0);
        EXPECT_LE(t.eraseAllowance, 0.01);
        EXPECT_DOUBLE_EQ(w->LastExposure(), t.exposure);
    }
    // The screen shows the restored picture too.
    EXPECT_TRUE(w->grab().toImage().convertToFormat(QImage::Format_RGB32) == before);
}

// A negative duration draws the stimulus and returns at once: no timing, LastExposure −1, and the
// stimulus stays until a full repaint.
TEST_F(WheelTest, ANegativeDurationLeavesTheStimulusUntilTheNextRepaint) {
    showWheel();
    const QImage before = canvas();
    s.StimType = StimLandoltC;
    const QPoint at = g().Node[5][6];
    const int size = 40;
    w->ShowStimulus(QStringLiteral("R"), at, fg(), -1, size);
    EXPECT_FALSE(w->LastStimulusTiming().timed);
    EXPECT_EQ(w->LastExposure(), -1.0);
    // The C is on the screen with its gap to the right.
    const QImage shot = w->grab().toImage();
    // At size 40, points 16 px left, above and below the centre are on the ring, while the point
    // to the right falls in the gap, as the letter R is expected to place it.
    EXPECT_EQ(shot.pixelColor(at + QPoint(-16, 0)), Black);
    EXPECT_EQ(shot.pixelColor(at + QPoint(0, -16)), Black);
    EXPECT_EQ(shot.pixelColor(at + QPoint(0, 16)), Black);
    EXPECT_EQ(shot.pixelColor(at + QPoint(16, 0)), White);
    // The flush reached the window's own surface, not just the canvas.
    const QImage onScreen = w->screen()->grabWindow(w->winId()).toImage();
    // grabWindow can return a null image on platforms that don't support it, and then this check
    // is skipped.
    if (!onScreen.isNull()) {
        EXPECT_EQ(onScreen.pixelColor(at + QPoint(-16, 0)), Black);
    }
    // An expose only copies the canvas; a repaint draws the field afresh.
    w->update();
    QApplication::processEvents();
    EXPECT_EQ(w->canvas().pixelColor(at + QPoint(-16, 0)), Black);
    w->Repaint();
    EXPECT_TRUE(canvas() == before);
}

// At size 30 an up-pointing E has ink 12 px below the centre and a clear gap at (−9, −12) between
// bars at (−13, −12).
TEST_F(WheelTest, TumblingEsAndLandoltCsBelongToTheTestScreenOnly) {
    showWheel();
    const QPoint at = g().Node[1][5];
    s.StimType = StimTumblingE;
    w->ShowStimulus(QStringLiteral("U"), at, fg(), -1, 30);
    // Bars pointing up: the spine along the bottom, open between the bars at the top.
    EXPECT_EQ(w->canvas().pixelColor(at + QPoint(0, 12)), Black);
    EXPECT_EQ(w->canvas().pixelColor(at + QPoint(-9, -12)), White);
    EXPECT_EQ(w->canvas().pixelColor(at + QPoint(-13, -12)), Black);

    // Another wheel window draws the text itself in its font.
    TWheel other(s, forms);
    other.resize(600, 600);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QApplication::processEvents();
    // A second TWheel is not forms.Wheel, so it is not the test screen and draws the letter as
    // text in its own font rather than as an E.
    EXPECT_FALSE(other.IsTestScreen());
    QFont sloan(QStringLiteral("ztSloan1"));
    other.setFont(sloan);
    const QPoint c(300, 300);
    other.ShowStimulus(QStringLiteral("U"), c, Black, -1, 30);
    // A Sloan-style U: two stems and a round bottom, open at the top middle.
    EXPECT_EQ(other.canvas().pixelColor(c + QPoint(-13, -10)), Black);
    EXPECT_EQ(other.canvas().pixelColor(c + QPoint(13, -10)), Black);
    EXPECT_EQ(other.canvas().pixelColor(c + QPoint(0, -10)), White);
    EXPECT_EQ(other.canvas().pixelColor(c + QPoint(0, 13)), Black);
}

// Watches the flushes of the test screen: when each came and what the
// fixation mark looked like on the canvas then.
struct FlushSpy : QObject {
    // The spy records at paint time, before the next drawing step changes the canvas. It returns
    // false so that the paint still happens.
    TWheel* w;
    QPoint probe;
    struct Flush {
        int64_t ticks;
        QColor atProbe;
        QRect rect;
    };
    std::vector<Flush> flushes;
    FlushSpy(TWheel* wheel, QPoint p) : w(wheel), probe(p) { w->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == w && e->type() == QEvent::Paint)
            flushes.push_back({QueryPerfCounter(), w->canvas().pixelColor(probe),
                               static_cast<QPaintEvent*>(e)->rect()});
        return false;
    }
};

TEST_F(WheelTest, AFovealStimulusTakesTheFixationMarkAwayFirstAndPutsItBack) {
    s.CentFix = true;
    showWheel();
    // The probe sits at FixOuter − 2 and must lie outside the box cleared for the stimulus, which
    // needs this margin.
    ASSERT_GT(g().FixOuter, g().FixInner + 4);
    // A pixel of the mark outside the stimulus' cleared box.
    const QPoint ring = centre() + QPoint(g().FixOuter - 2, 0);
    ASSERT_EQ(w->canvas().pixelColor(ring), Black);
    const QImage before = canvas();
    FlushSpy spy(w.get(), ring);
    const int size = g().BaseLetterPx;
    w->ShowStimulus(QStringLiteral("O"), centre(), fg(), 0.05, size);
    // Exactly three flushes are expected: mark removed, stimulus on (with the mark still off), and
    // canvas restored with the mark.
    ASSERT_EQ(spy.flushes.size(), 3u);
    EXPECT_EQ(spy.flushes[0].atProbe, White) << "the mark is gone";
    EXPECT_EQ(spy.flushes[1].atProbe, White) << "while the stimulus is shown";
    EXPECT_EQ(spy.flushes[2].atProbe, Black) << "and back afterwards";
    // Ticks are turned into seconds with the counter frequency; at least 0.2 s must pass between
    // the mark going and the stimulus coming.
    const double gap = double(spy.flushes[1].ticks - spy.flushes[0].ticks) / s.PerfFrequency;
    EXPECT_GE(gap, 0.2) << "0.2 s between the mark going and the stimulus coming";
    EXPECT_TRUE(canvas() == before);
    // The stimulus flushes cover the stimulus area only, not the whole window.
    EXPECT_LT(spy.flushes[1].rect.width(), w->width() / 4);
}

TEST_F(WheelTest, LetterSizeInMillimetresFollowsTheCalibration) {
    showWheel();
    s.WheelDiam = 30;
    w->ShowStimulus(QStringLiteral("C"), g().Node[1][4], fg(), -1, 20);
    // Millimetres are size × WheelDiam / (0.2 R): with R = 500, size 20 and WheelDiam 30 this is
    // 600 / 100 = 6 mm. A diameter of 0 gives 0.
    EXPECT_NEAR(w->LetterSizeMM(), 20 * 30 / (0.2 * g().R), 1e-9);
    s.WheelDiam = 0;
    w->ShowStimulus(QStringLiteral("C"), g().Node[1][4], fg(), -1, 20);
    EXPECT_EQ(w->LetterSizeMM(), 0);
}

// DownRight is the target's name, ". Size adj. " and SizeAdjust to two decimals. Item 1 produces
// "Words" although the item's caption reads "Word". No selection (−1) leaves the name empty, so
// the line starts with the dot.
TEST_F(WheelTest, SetStatusWritesTheStatusAndTheTargetLine) {
    w->rgTarget->SetItemIndex(0);
    w->SetStatus(QStringLiteral("  3 of max  64. Click the mouse"));
    EXPECT_EQ(w->DownLeft->text(), QStringLiteral("  3 of max  64. Click the mouse"));
    EXPECT_EQ(w->DownRight->text(), QStringLiteral("Letters. Size adj. 1.00"));
    s.SizeAdjust = 2.5f;
    w->rgTarget->SetItemIndex(1);
    w->SetStatus(QString());
    EXPECT_EQ(w->DownRight->text(), QStringLiteral("Words. Size adj. 2.50"));
    w->rgTarget->SetItemIndex(-1);
    s.SizeAdjust = 12.5f;
    w->SetStatus(QStringLiteral("x"));
    EXPECT_EQ(w->DownRight->text(), QStringLiteral(". Size adj. 12.50"));
}

TEST_F(WheelTest, TheCursorChoiceSetsTheShapeAndHidesThePanel) {
    showWheel();
    struct Case {
        int item;
        Qt::CursorShape shape;
        int dots;
    } cases[] = {{2, Qt::ArrowCursor, 0}, {1, Qt::BitmapCursor, 4}, {0, Qt::BitmapCursor, 1}};
    for (const Case& c : cases) {
        w->Panel1->show();
        QTest::mouseClick(w->rgCursors->item(c.item), Qt::LeftButton);
        EXPECT_EQ(w->rgCursors->ItemIndex(), c.item);
        EXPECT_FALSE(w->Panel1->isVisible());
        EXPECT_EQ(w->cursor().shape(), c.shape);
        if (c.shape == Qt::BitmapCursor) {
            // The mask's set bits (Qt::color1) are the pixels shown: the dots
            // at the hot spot and nothing else.
            const QImage mask = w->cursor().mask().toImage();
            const QImage bits = w->cursor().bitmap().toImage();
            const QRgb set = QColor(Qt::color1).rgb();
            int visible = 0;
            for (int y = 0; y < mask.height(); ++y)
                for (int x = 0; x < mask.width(); ++x)
                    visible += mask.pixel(x, y) == set;
            EXPECT_EQ(visible, c.dots);
            EXPECT_EQ(mask.pixel(0, 0), set);
            // On the white field the dots are black (set bits of the bitmap).
            EXPECT_EQ(bits.pixel(0, 0), set);
            EXPECT_EQ(w->cursor().hotSpot(), QPoint(0, 0));
        }
    }
    EXPECT_EQ(w->btSave->text(), QStringLiteral("&Save and  close"));
    EXPECT_EQ(w->rgCursors->title(), QStringLiteral("Cursor"));
    EXPECT_EQ(w->rgTarget->item(1)->text(), QStringLiteral("Word"));
}

// The click comes 50 ms into exec(). The guard ends the dialog with Accepted after 5 s, so a hang
// fails through guardFired and the result instead of blocking the test run.
TEST_F(WheelTest, SaveAndCloseEndsTheModalScreenWithCancel) {
    bool guardFired = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        guardFired = true;
        w->done(QDialog::Accepted);
    });
    guard.start(5000);
    QTimer::singleShot(50, [&] {
        w->Panel1->show();
        QTest::mouseClick(w->btSave, Qt::LeftButton);
    });
    const int result = w->exec();
    EXPECT_FALSE(guardFired);
    EXPECT_EQ(result, QDialog::Rejected);
}

TEST_F(WheelTest, AMissingToneFileChangesNothing) {
    s.WorkDir = QStringLiteral("/nonexistent-folder");
    showWheel();
    const QImage before = canvas();
    // A duration of 0 still has to leave the canvas unchanged when the tone can't load. TearDown
    // also requires that no message was raised.
    w->ShowStimulus(QStringLiteral("S"), g().Node[2][5], fg(), 0, 20);
    EXPECT_TRUE(canvas() == before);
    // The player is still created and keeps the tone file name as its source.
    ASSERT_NE(w->MediaPlayer1, nullptr);
    EXPECT_TRUE(w->MediaPlayer1->source().toLocalFile().endsWith(QStringLiteral("MySine.wav")));
}

TEST_F(WheelTest, RotatePointersMovesThePointersOnTheScreen) {
    showWheel();
    const double a0 = g().PointerStart;
    const QPoint oldAxis(RoundEven(g().CX + std::cos(a0) * g().R * 0.6),
                         RoundEven(g().CY + std::sin(a0) * g().R * 0.6));
    w->RotatePointers(g().PointerSpacing / 2);
    // Half the pointer spacing moves the start by π/8, so the spacing is π/4 in this layout.
    EXPECT_DOUBLE_EQ(g().PointerStart, a0 + M_PI / 8);
    const QPoint newAxis(RoundEven(g().CX + std::cos(g().PointerStart) * g().R * 0.6),
                         RoundEven(g().CY + std::sin(g().PointerStart) * g().R * 0.6));
    const QImage shot = w->grab().toImage();
    // The old pointer position is back to the field colour, while the new one is black.
    EXPECT_EQ(shot.pixelColor(oldAxis), White);
    EXPECT_EQ(shot.pixelColor(newAxis), Black);
    // A resize lays the wheel out again with the pointers reset.
    w->resize(w->width() - 100, w->height() - 100);
    QApplication::processEvents();
    // FormResize lays the wheel out again, and that resets PointerStart to π/8.
    EXPECT_DOUBLE_EQ(g().PointerStart, M_PI / 8);
}

TEST_F(WheelTest, MinSizeAdjustUsesThisScreensScale) {
    showWheel();
    w->ComputeMinSizeAdjust();
    // The lower bound is 10 / (5 × PxPerArcmin): at 1 px per arcminute it is 2.
    const double minAdj = 10 / (5 * g().PxPerArcmin);
    EXPECT_GE(s.MinSizeAdjust, minAdj);
    EXPECT_FLOAT_EQ(s.SizeAdjust, s.MinSizeAdjust);
    // The last step of the size ladder is set to the new SizeAdjust.
    EXPECT_FLOAT_EQ(s.SizeSteps[s.SizeStep - 1], s.SizeAdjust);
}

// A results-map-like window: its own layout and picture with labels.
class LabelledWheel : public TWheel {
public:
    using TWheel::TWheel;
    // Counts FormPaint calls, to tell a full paint apart from a canvas copy.
    int paints = 0;

protected:
    // A derived layout: the centre sits at a third of the width and the radius is a third of the
    // shorter side, so 900 × 600 gives CX 300 and R 200.
    void FormResize() override {
        WheelGeometry& g = wheelGeometry();
        g.MinSide = static_cast<uint16_t>(std::min(width(), height()));
        g.CX = width() / 3;
        g.CY = height() / 2;
        g.R = g.MinSide / 3;
        g.SetPointers(8, M_PI / 8);
        ComputeScales();
    }
    void FormPaint() override {
        ++paints;
        PaintField();
        const WheelGeometry& g = wheelGeometry();
        // Labels spokes 1, 5, 9 and so on at their outer-ring node, each drawn as a stimulus left
        // in place until the next repaint.
        for (int sp = 1; sp <= g.NumSpokes; sp += 4)
            ShowStimulus(QString::number(sp), g.Node[sp][g.NumRings], Qt::black, -1, g.LabelSize);
    }
};

TEST_F(WheelTest, DerivedWindowsPaintTheirOwnPictureThroughTheHooks) {
    LabelledWheel map(s, forms);
    // The window state is cleared so that the 900 × 600 size below is the one FormResize lays out.
    map.setWindowState(Qt::WindowNoState);
    map.resize(900, 600);
    map.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));
    QApplication::processEvents();
    const WheelGeometry& mg = map.wheelGeometry();
    EXPECT_EQ(mg.CX, 300);
    EXPECT_EQ(mg.R, 200);
    EXPECT_GE(map.paints, 1);
    // The labels stand on the canvas, over cleared ellipses in the field colour.
    const QImage& c = map.canvas();
    EXPECT_EQ(c.pixelColor(mg.CX, mg.CY), White);
    // A square of ±LabelSize around the outer node of spoke 1, where label "1" is drawn.
    const QRect label = QRect(mg.Node[1][mg.NumRings] - QPoint(mg.LabelSize, mg.LabelSize),
                              QSize(2 * mg.LabelSize, 2 * mg.LabelSize));
    int ink = 0;
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x)
            ink += c.pixelColor(x, y) == Black;
    EXPECT_GT(ink, 0) << "label 1 is drawn";
    // An expose copies the canvas without painting again; Repaint paints.
    const int paints = map.paints;
    map.update();
    QApplication::processEvents();
    // An expose copies the canvas without calling FormPaint; only Repaint() runs it again.
    EXPECT_EQ(map.paints, paints);
    map.Repaint();
    EXPECT_EQ(map.paints, paints + 1);
    // Printing runs the same picture onto another painter.
    QImage page(map.size(), QImage::Format_RGB32);
    // The page is filled with the surround colour first, so PaintTo must reproduce the canvas
    // exactly on another painter.
    page.fill(map.WindowColor());
    {
        QPainter p(&page);
        map.PaintTo(p);
    }
    EXPECT_TRUE(page == map.canvas());
    // Drawing after a click shows at once.
    map.DrawOnCanvas(
        [&](QPainter& p) { FillEllipse(p, QRect(mg.CX - 5, mg.CY - 5, 10, 10), Qt::blue); },
        QRect(mg.CX - 5, mg.CY - 5, 10, 10));
    EXPECT_EQ(map.grab().toImage().pixelColor(mg.CX, mg.CY), QColor(Qt::blue));
}

} // namespace
