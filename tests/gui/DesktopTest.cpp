// The program's windows on an examiner's desktop: an X server with a window
// manager and a panel (tests/desktop/run-on-desktop.sh runs openbox and a
// 32-pixel tint2 panel on Xvfb). What is measured is what the X server
// shows, grabbed from its root window:
// - the calibration disc is the test screen's disc to the pixel;
// - while a phase runs, nothing but the test screen is to be seen;
// - after calibration every letter, E, C and word has its height and place.
// Skipped without an X server and a panel.
#include "AppWindows.h"
#include "MessageBox.h"
#include "ModalDriver.h"
#include "ParameterRules.h"
#include "RadioGroup.h"
#include "Session.h"
#include "SessionFile.h"
#include "SharedRoutines.h"
#include "StimulusFont.h"
#include "TAboutBox.h"
#include "TCalibrForm.h"
#include "TChoosFrm.h"
#include "TMainForm.h"
#include "TModalKey.h"
#include "TTestForm.h"
#include "TVeriParam.h"
#include "TWheel.h"
#include "TestUtil.h"
#include "TrialEngine.h"
#include "WheelScreen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdio>

using namespace zeltran;
using namespace zeltran::test;

namespace {

constexpr QRgb FieldWhite = 0xFFFFFFFF;
constexpr QRgb PanelMagenta = 0xFFFF00FF; // the panel's background (tests/desktop/tint2rc)

QScreen* desktopScreen() {
    return QGuiApplication::primaryScreen();
}

// What the X server shows now, the whole screen.
QImage grabScreen() {
    QScreen* sc = desktopScreen();
    return sc->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// Keeps a picture for a failure report; returns where it went.
QString keep(const QImage& image, const QString& name) {
    const QString path = QDir::temp().filePath(QStringLiteral("zeltran-desktop-%1-%2.png")
                                                   .arg(name)
                                                   .arg(QCoreApplication::applicationPid()));
    image.save(path);
    return path;
}

// A disc in the field colour as the screen shows it: its extent along the
// horizontal and the vertical through the expected centre, measured a few
// pixels beside the diameters (where the calibration window draws its red
// arrows). Field pixels run from left to right and from top to bottom.
struct MeasuredDisc {
    int left = -1, right = -1, top = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    // The centre in pixel edges: the disc of the layout centre (CX, CY)
    // covers as much to the left of the line x = CX as to its right.
    double centreX() const { return (left + right + 1) / 2.0; }
    double centreY() const { return (top + bottom + 1) / 2.0; }
    bool operator==(const MeasuredDisc& o) const {
        return left == o.left && right == o.right && top == o.top && bottom == o.bottom;
    }
};

std::ostream& operator<<(std::ostream& os, const MeasuredDisc& d) {
    return os << d.width() << " x " << d.height() << " px from (" << d.left << ", " << d.top << ")";
}

MeasuredDisc measureDisc(const QImage& img, QPoint centre, QRgb field) {
    MeasuredDisc d;
    d.left = img.width();
    d.top = img.height();
    for (int k = 9; k <= 20; ++k)
        for (int sign : {-1, 1}) {
            const int y = centre.y() + sign * k;
            const int x = centre.x() + sign * k;
            if (y >= 0 && y < img.height()) {
                for (int i = 0; i < img.width(); ++i)
                    if (img.pixel(i, y) == field) {
                        d.left = std::min(d.left, i);
                        break;
                    }
                for (int i = img.width() - 1; i >= 0; --i)
                    if (img.pixel(i, y) == field) {
                        d.right = std::max(d.right, i);
                        break;
                    }
            }
            if (x >= 0 && x < img.width()) {
                for (int j = 0; j < img.height(); ++j)
                    if (img.pixel(x, j) == field) {
                        d.top = std::min(d.top, j);
                        break;
                    }
                for (int j = img.height() - 1; j >= 0; --j)
                    if (img.pixel(x, j) == field) {
                        d.bottom = std::max(d.bottom, j);
                        break;
                    }
            }
        }
    return d;
}

// Waits, with the event loop running, until a window is active with the
// window manager done placing it: the same frame for a while.
bool settle(QWidget* w, int timeoutMs = 5000) {
    QRect last;
    int stable = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        QTest::qWait(50);
        const QRect now = w->frameGeometry();
        if (w->isVisible() && w->isActiveWindow() && now == last)
            ++stable;
        else
            stable = 0;
        last = now;
        if (stable >= 6) {
            // Let the server draw what the window manager last asked for.
            QTest::qWait(150);
            return true;
        }
    }
    return false;
}

// Pixels where two pictures of the same size differ.
int differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

int countColour(const QImage& img, QRgb colour) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) == colour;
    return n;
}

class X11Desktop : public testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (tests/desktop/run-on-desktop.sh)";
        QScreen* sc = desktopScreen();
        // The panel reserves its strip: the work area is smaller than the screen.
        if (!QTest::qWaitFor([sc] { return sc->availableGeometry() != sc->geometry(); }, 3000))
            GTEST_SKIP() << "needs a window manager with a panel "
                            "(tests/desktop/run-on-desktop.sh)";
        ASSERT_TRUE(copyDataDir(dir.path()));
        s.WorkDir = dir.path();
        ASSERT_TRUE(LoadSession(s).ok());
        ApplyOptionFlags(s);
        // Calibrated, so that the front panel does not ask for it at once.
        s.WheelDiam = 28;
        s.ViewerDist = 28 * 0.5 / std::tan(s.WheelAngl * M_PI / 180);
        s.DBAlias.clear(); // no data base: nothing here stores
        MessageBox::clearHistory();
        MessageBox::clearAnswers();
        windows = std::make_unique<AppWindows>(s);
        // The front panel as the examiner has it, without the about box.
        forms().MainForm->show();
        QTest::qWait(200);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TAboutBox*>(w))
                w->close();
        ASSERT_TRUE(settle(forms().MainForm));
    }
    void TearDown() override { windows.reset(); }

    Forms& forms() { return windows->forms; }
    QPoint screenCentre() const {
        const QRect g = desktopScreen()->geometry();
        return QPoint(g.width() / 2, g.height() / 2);
    }

    // The test screen as a phase shows it, until fn has looked at it.
    void onTestScreenOfAPhase(const std::function<void()>& fn) {
        WheelScreen& screen = forms().TestForm->testScreen();
        screen.prepareRun();
        screen.showRun();
        ASSERT_TRUE(settle(forms().Wheel)) << "the test screen did not come up";
        fn();
        screen.closeRun();
    }

    QTemporaryDir dir;
    Session s;
    std::unique_ptr<AppWindows> windows;
};

} // namespace

// The examiner measures the calibration disc on the glass; the subject sees
// the test screen's disc: the two are one disc, to the pixel, whatever strip
// of the screen the panel takes.
TEST_F(X11Desktop, TheCalibrationDiscIsTheTestScreensDisc) {
    const QRect screenRect = desktopScreen()->geometry();
    MeasuredDisc calibDisc;
    QRect calibFrame;
    WheelGeometry calibLayout;
    ModalDriver driver;
    driver.onNext<TCalibrForm>(
        [&](TCalibrForm* c) {
            EXPECT_TRUE(settle(c)) << "the calibration window did not settle";
            // The window's own area: it has no frame, and Qt under openbox
            // now and then reports a frame of 1 x 1 pixel for a full-screen
            // frameless window although the window covers the screen.
            calibFrame = c->geometry();
            calibLayout = c->wheelGeometry();
            const QImage shot = grabScreen();
            calibDisc = measureDisc(shot, screenCentre(), FieldWhite);
            if (calibDisc.width() != 2 * calibLayout.R - 2)
                ADD_FAILURE() << "calibration picture: " << keep(shot, "calibration").toStdString();
            c->Measure->setText(QStringLiteral("28.0"));
            c->btOK->click();
        },
        20000);
    TCalibrForm::execute(s, forms(), forms().MainForm);

    MeasuredDisc testDisc;
    WheelGeometry testLayout;
    onTestScreenOfAPhase([&] {
        testLayout = forms().Wheel->wheelGeometry();
        const QImage shot = grabScreen();
        testDisc = measureDisc(shot, screenCentre(), FieldWhite);
        if (testDisc.width() != 2 * testLayout.R - 2)
            ADD_FAILURE() << "test screen picture: " << keep(shot, "testscreen").toStdString();
    });

    std::printf("screen %dx%d, work area %dx%d: calibration disc %dx%d px centred at (%.1f, %.1f), "
                "test screen disc %dx%d px centred at (%.1f, %.1f)\n",
                screenRect.width(), screenRect.height(),
                desktopScreen()->availableGeometry().width(),
                desktopScreen()->availableGeometry().height(), calibDisc.width(),
                calibDisc.height(), calibDisc.centreX(), calibDisc.centreY(), testDisc.width(),
                testDisc.height(), testDisc.centreX(), testDisc.centreY());
    // The calibration window covers the screen, panel and all, as the test screen does.
    EXPECT_EQ(calibFrame, screenRect);
    EXPECT_EQ(calibLayout.R, testLayout.R);
    EXPECT_EQ(calibLayout.CX, testLayout.CX);
    EXPECT_EQ(calibLayout.CY, testLayout.CY);
    // The disc on the glass: field from rim to rim, the same on both screens.
    EXPECT_EQ(calibDisc, testDisc) << "calibration " << calibDisc << ", test screen " << testDisc;
    // The field lies inside a one-pixel rim in the surround colour: 2 R wide with it.
    EXPECT_EQ(testDisc.width(), 2 * testLayout.R - 2);
    EXPECT_EQ(testDisc.height(), 2 * testLayout.R - 2);
    EXPECT_EQ(testDisc.centreX(), screenRect.width() / 2);
    EXPECT_EQ(testDisc.centreY(), screenRect.height() / 2);
}

namespace {

// One look at the screen while a phase waits for its first key.
struct Look {
    QString phase;
    QString status;     // the test screen's status line
    int differing = -1; // screen pixels that are not the test screen's
    int panel = -1;     // pixels in the panel's colour
};

// What the X server shows against what the test screen draws, waiting a
// moment for the window manager to restack.
Look lookAtTheScreen(TWheel* wheel, const QString& phase) {
    Look l;
    l.phase = phase;
    EXPECT_TRUE(settle(wheel)) << phase.toStdString() << ": the test screen did not settle";
    QImage shot;
    QElapsedTimer clock;
    clock.start();
    do {
        if (l.differing > 0)
            QTest::qWait(100);
        shot = grabScreen();
        const QImage own = wheel->grab().toImage().convertToFormat(QImage::Format_RGB32);
        l.differing = differingPixels(shot, own);
    } while (l.differing != 0 && clock.elapsed() < 3000);
    l.panel = countColour(shot, PanelMagenta);
    l.status = wheel->DownLeft->text();
    if (l.differing != 0)
        ADD_FAILURE() << phase.toStdString()
                      << " picture: " << keep(shot, phase.toLower()).toStdString();
    return l;
}

} // namespace

// With several phases the test-mode window stays open beside the phases it
// runs, and the desktop has its panel: the subject must see the test screen
// alone, every pixel of it, in every phase.
TEST_F(X11Desktop, NothingButTheTestScreenWhileAPhaseRuns) {
    TTestForm* testForm = forms().TestForm;
    TWheel* wheel = forms().Wheel;
    QList<Look> looks;
    QObject context;
    bool lookedAtGlobal = false;
    QObject::connect(forms().ModalKey, &TModalKey::prompted, &context, [&] {
        if (std::exchange(lookedAtGlobal, true))
            return;
        // At "Press a key to start": look, then end the phase as Esc does.
        QTimer::singleShot(0, &context, [&] {
            looks << lookAtTheScreen(wheel, QStringLiteral("Global"));
            forms().ModalKey->cancel();
        });
    });

    ModalDriver driver;
    driver.onNext<TTestForm>(
        [&](TTestForm* f) {
            EXPECT_TRUE(settle(f));
            ModalDriver maps;
            maps.onNext<TChoosFrm>([](TChoosFrm* m) { m->btClose->click(); }, 30000);
            f->btGlob->click();

            ModalDriver manual;
            manual.onNext<TWheel>(
                [&](TWheel* w) {
                    looks << lookAtTheScreen(w, QStringLiteral("Manual"));
                    QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
                },
                30000);
            ModalDriver manualMap;
            manualMap.onNext<TChoosFrm>([](TChoosFrm* m) { m->btClose->click(); }, 30000);
            f->btManual->click();
            QTest::qWait(100);
            f->reject();
        },
        20000);
    driver.guard(90000);
    testForm->exec();

    ASSERT_EQ(looks.size(), 2);
    for (const Look& l : looks) {
        SCOPED_TRACE(l.phase.toStdString());
        EXPECT_EQ(l.differing, 0) << "pixels of other windows or of the panel on the screen";
        EXPECT_EQ(l.panel, 0) << "the panel is to be seen";
    }
    EXPECT_EQ(looks[0].status, QStringLiteral("Press a key to start"));
}

namespace {

// Pixel pitch of a typical screen of each size, to type a diameter in cm.
double pitchMm(const QSize& screen) {
    if (screen.width() >= 1920)
        return 0.2745; // 23.8 inch 1920 x 1080
    return 0.2520;     // 15.6 inch 1366 x 768
}

// The disc on the glass after calibration: its centre in pixel edges (as the
// layout's CX, CY) and its radius rim included.
struct GlassDisc {
    double cx = 0, cy = 0, radius = 0;
    int width = 0;
};

// One stimulus as the screen shows it: the box of its ink.
struct Ink {
    bool found = false;
    bool onlyFieldAndInk = true; // nothing else inside the cleared ellipse
    int height = 0;
    double centreX = 0, centreY = 0; // in pixel edges
};

// A stimulus is drawn on a cleared ellipse (pointers and grid lines taken
// away) in the field colour: the ink inside that ellipse is the stimulus.
Ink measureInk(const QImage& shot, QPoint origin, const QRect& ellipse, QRgb ink, QRgb field) {
    Ink found;
    const double a = ellipse.width() / 2.0, b = ellipse.height() / 2.0;
    const double ecx = ellipse.left() + a, ecy = ellipse.top() + b;
    int x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1;
    for (int y = ellipse.top(); y <= ellipse.bottom(); ++y)
        for (int x = ellipse.left(); x <= ellipse.right(); ++x) {
            const double dx = (x + 0.5 - ecx) / a, dy = (y + 0.5 - ecy) / b;
            if (dx * dx + dy * dy >= 0.95)
                continue; // the ellipse's own edge
            const QRgb c = shot.pixel(x - origin.x(), y - origin.y());
            if (c != ink) {
                found.onlyFieldAndInk &= c == field;
                continue;
            }
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    found.found = x1 >= 0;
    found.height = y1 - y0 + 1;
    found.centreX = (x0 + x1 + 1) / 2.0;
    found.centreY = (y0 + y1 + 1) / 2.0;
    return found;
}

struct Row {
    QString type;
    double ecc = 0;
    int sizeMin = 1 << 30, sizeMax = -1; // LetterSize at the nodes of the ring
    double nominalPx = 0; // (5 SizeAdjust + 2 e) minutes of arc on the disc on the glass
    int inkMin = 1 << 30, inkMax = -1;
    double nodeErr = 0; // node pixel against the disc on the glass
    double inkErr = 0;  // centre of the ink against the disc on the glass
    int shown = 0;
};

struct StimulusKind {
    const char* name;
    int stimType;
    QStringList texts;
    bool word;
};

} // namespace

// After the calibration, at the innermost and outermost rings: every
// letter's inked height is its letter size, and the nodes are where the disc
// on the glass says they are.
TEST_F(X11Desktop, LetterHeightsAndPlacesAfterCalibration) {
    const QRect screenRect = desktopScreen()->geometry();
    // The examiner measures the disc and types its diameter.
    ModalDriver driver;
    driver.onNext<TCalibrForm>(
        [&](TCalibrForm* c) {
            EXPECT_TRUE(settle(c));
            const MeasuredDisc d = measureDisc(grabScreen(), screenCentre(), FieldWhite);
            const double cm = (d.width() + 2) * pitchMm(screenRect.size()) / 10;
            c->Measure->setText(QString::number(cm, 'f', 1));
            c->btOK->click();
        },
        20000);
    TCalibrForm::execute(s, forms(), forms().MainForm);
    ASSERT_GT(s.ViewerDist, 5);
    TWheel* wheel = forms().Wheel;
    WheelScreen& screen = forms().TestForm->testScreen();
    // Start-up set the size adjustment this screen needs for a sharp
    // 5-minute letter; the calibration leaves it as it is.
    const float startUpAdjust = s.SizeAdjust;
    wheel->resize(screenRect.size());
    wheel->ComputeGeometry();
    wheel->ComputeMinSizeAdjust();
    EXPECT_FLOAT_EQ(startUpAdjust, s.SizeAdjust);

    const QRgb ink = GrayColor(s, s.myForegrInd);
    const StimulusKind kinds[] = {
        {"Sloan", StimSloan, QStringLiteral("C D H K N O R S V Z").split(' '), false},
        {"E", StimTumblingE, QStringLiteral("R L U D").split(' '), false},
        {"C", StimLandoltC, QStringLiteral("U L D R").split(' '), false},
        {"word", StimSloan, QStringLiteral("CAT HOUSE").split(' '), true},
        // A word is a word whatever shape the letters of the test take.
        {"word (E test)", StimTumblingE, QStringLiteral("DOG").split(' '), true},
        {"word (C test)", StimLandoltC, QStringLiteral("CUP").split(' '), true},
    };
    GlassDisc glass;
    QList<Row> rows;

    const auto measureRing = [&](const StimulusKind& kind, int ring) {
        Row row;
        row.type = QString::fromLatin1(kind.name);
        row.ecc = s.FieldSize * s.RingRadius[ring] / s.RingRadius[s.NumRings];
        row.nominalPx = (5 * s.SizeAdjust + 2 * row.ecc) * glass.radius / (s.WheelAngl * 60);
        s.StimType = kind.stimType;
        for (int spoke = 1; spoke <= s.NumSpokes; ++spoke) {
            const double dir = (spoke - 1) * 2 * M_PI / s.NumSpokes;
            // Words lie across the disc, above and below the centre.
            if (kind.word && std::abs(std::sin(dir)) < 0.99)
                continue;
            const QPoint p = screen.nodePixel({spoke, ring});
            const double rho = row.ecc / s.WheelAngl * glass.radius;
            const double ix = glass.cx + std::cos(dir) * rho;
            const double iy = glass.cy - std::sin(dir) * rho;
            row.nodeErr = std::max({row.nodeErr, std::abs(p.x() - ix), std::abs(p.y() - iy)});
            const int size = screen.letterSize(p);
            row.sizeMin = std::min(row.sizeMin, size);
            row.sizeMax = std::max(row.sizeMax, size);
            for (const QString& text : kind.texts) {
                const std::string what = QStringLiteral("%1 \"%2\" at spoke %3 ring %4")
                                             .arg(row.type, text)
                                             .arg(spoke)
                                             .arg(ring)
                                             .toStdString();
                // Where the screen clears the field for this stimulus.
                const StimulusFont face(wheel->font(), RoundEven(size * s.FontHeightRatio));
                const QRect ellipse = LayoutStimulus(face, wheel->SpaceLetters(text), p,
                                                     wheel->wheelGeometry().BaseLetterPx)
                                          .BoxRect();
                screen.showStimulus(text, p, ink, -1.0, size, kind.word); // left standing
                const QImage shot =
                    desktopScreen()
                        ->grabWindow(0, ellipse.x(), ellipse.y(), ellipse.width(), ellipse.height())
                        .toImage()
                        .convertToFormat(QImage::Format_RGB32);
                wheel->Repaint();
                const Ink found = measureInk(shot, ellipse.topLeft(), ellipse, ink, FieldWhite);
                EXPECT_TRUE(found.onlyFieldAndInk) << what;
                if (!found.found) {
                    ADD_FAILURE() << what << ": nothing drawn";
                    continue;
                }
                ++row.shown;
                row.inkMin = std::min(row.inkMin, found.height);
                row.inkMax = std::max(row.inkMax, found.height);
                // Across the line of a word its letters' centres; along it the word's.
                row.inkErr = std::max(
                    {row.inkErr, std::abs(found.centreX - ix), std::abs(found.centreY - iy)});
                EXPECT_NEAR(found.height, size, 1) << what;
                EXPECT_NEAR(found.centreX, ix, 1.0) << what;
                EXPECT_NEAR(found.centreY, iy, 1.0) << what;
            }
        }
        EXPECT_LE(row.nodeErr, 0.5) << row.type.toStdString() << " ring " << ring;
        rows << row;
    };

    onTestScreenOfAPhase([&] {
        const WheelGeometry& g = wheel->wheelGeometry();
        const MeasuredDisc d = measureDisc(grabScreen(), QPoint(g.CX, g.CY), FieldWhite);
        glass.width = d.width() + 2; // the field and its one-pixel rim
        glass.radius = glass.width / 2.0;
        glass.cx = d.centreX();
        glass.cy = d.centreY();
        // The default grid's innermost and outermost rings...
        for (const StimulusKind& kind : kinds)
            for (int ring : {1, int(s.NumRings)})
                measureRing(kind, ring);
        // ...and the innermost of the grid with the parafoveal ring, laid out
        // on the screen as the parameters window does.
        ASSERT_TRUE(SwitchGrid(s).ok());
        wheel->ComputeGeometry();
        wheel->Repaint();
        for (const StimulusKind& kind : kinds)
            measureRing(kind, 1);
    });

    std::printf("\nscreen %dx%d: disc %d px wide (rim to rim), centre (%.1f, %.1f); typed %.1f cm, "
                "viewing distance %.1f cm, WheelAngl %.2f deg, SizeAdjust %.2f\n",
                screenRect.width(), screenRect.height(), glass.width, glass.cx, glass.cy,
                double(s.WheelDiam), double(s.ViewerDist), double(s.WheelAngl),
                double(s.SizeAdjust));
    std::printf("| screen | stimulus | ring (deg) | LetterSize px | (5 SizeAdj + 2e)' px | "
                "inked height px | max node - geometry px | max ink centre - geometry px | "
                "shown |\n");
    const auto range = [](int a, int b) {
        return a == b ? QString::number(a) : QStringLiteral("%1..%2").arg(a).arg(b);
    };
    for (const Row& r : rows)
        std::printf("| %dx%d | %s | %.1f | %s | %.2f | %s | %.2f | %.2f | %d |\n",
                    screenRect.width(), screenRect.height(), qPrintable(r.type), r.ecc,
                    qPrintable(range(r.sizeMin, r.sizeMax)), r.nominalPx,
                    qPrintable(range(r.inkMin, r.inkMax)), r.nodeErr, r.inkErr, r.shown);
    std::fflush(stdout);
}
