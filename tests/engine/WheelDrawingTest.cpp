// The wheel and the optotypes, checked pixel by pixel on a QImage.
#include "WheelDrawing.h"

#include "SloanFace.h"
#include "StimulusFont.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace zeltran;

namespace {

constexpr double Pi = 3.14159265358979323846;
const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor Gray(136, 136, 136);

QImage blank(int w, int h, const QColor& c = White) {
    QImage im(w, h, QImage::Format_RGB32);
    im.fill(c);
    return im;
}

bool inked(const QImage& im, int x, int y, const QColor& ink) {
    return im.pixelColor(x, y) == ink;
}

// Bounding box of the pixels of one colour.
QRect inkBox(const QImage& im, const QColor& ink) {
    QRect box;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x)
            if (im.pixelColor(x, y) == ink)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Length of the first run of ink along a row (or a column) from its start.
int firstRun(const QImage& im, int fixed, bool row, const QColor& ink) {
    const int n = row ? im.width() : im.height();
    int i = 0;
    auto at = [&](int k) { return row ? inked(im, k, fixed, ink) : inked(im, fixed, k, ink); };
    while (i < n && !at(i))
        ++i;
    int len = 0;
    while (i < n && at(i)) {
        ++i;
        ++len;
    }
    return len;
}

// ---------------------------------------------------------------- field

struct FieldFixture : ::testing::Test {
    Session s;
    WheelGeometry g;
    FieldColors colors{Black, White, false};
    QImage im;
    void SetUp() override {
        g.ComputeGeometry(s, 600, 600);
        im = blank(600, 600, colors.Window);
    }
    void paint(const std::function<void(QPainter&)>& f) {
        QPainter p(&im);
        f(p);
    }
    QPoint at(double screenAngle, double r) const {
        return QPoint(RoundEven(g.CX + std::cos(screenAngle) * r),
                      RoundEven(g.CY + std::sin(screenAngle) * r));
    }
    QColor px(QPoint p) const { return im.pixelColor(p); }
};

TEST_F(FieldFixture, PaintFieldDrawsTheDiscAndEightPointersFromTheRimToTheirTips) {
    paint([&](QPainter& p) { PaintField(p, g, colors); });
    EXPECT_EQ(px(QPoint(g.CX, g.CY)), colors.Back);
    for (int i = 0; i < 8; ++i) {
        const double a = Pi / 8 + i * Pi / 4;
        // Along the pointer from just inside the rim to beyond its tip.
        for (double r : {g.R - 3.0, g.R * 0.7, g.R * 0.4})
            EXPECT_EQ(px(at(a, r)), colors.Window) << "pointer " << i << " at " << r;
        EXPECT_EQ(px(at(a, g.R * 0.27)), colors.Back) << "inside the tip of pointer " << i;
        // Halfway between pointers the field is clear up to the rim.
        EXPECT_EQ(px(at(a + Pi / 8, g.R - 3.0)), colors.Back) << "between pointers " << i;
    }
    // The surround stays in the window colour.
    EXPECT_EQ(px(QPoint(2, 2)), colors.Window);
    EXPECT_EQ(px(QPoint(g.CX, g.CY - g.R - 1)), colors.Window);
}

TEST_F(FieldFixture, FixationMarkIsADiscWithAHoleAndComesOffCleanly) {
    colors.CentFix = true;
    paint([&](QPainter& p) { PaintField(p, g, colors); });
    // Hole of 5' (FixInner) in a disc of half a degree (FixOuter).
    ASSERT_GT(g.FixInner, 1);
    ASSERT_GT(g.FixOuter, g.FixInner + 2);
    EXPECT_EQ(px(QPoint(g.CX, g.CY)), colors.Back);
    const int mid = (g.FixInner + g.FixOuter) / 2;
    for (QPoint d : {QPoint(mid, 0), QPoint(-mid, 0), QPoint(0, mid), QPoint(0, -mid)})
        EXPECT_EQ(px(QPoint(g.CX, g.CY) + d), colors.Window);
    EXPECT_EQ(px(QPoint(g.CX + g.FixOuter + 1, g.CY)), colors.Back);

    paint([&](QPainter& p) { DrawFixation(p, g, false, colors); });
    const QRect fix = FixationRect(g);
    for (int y = fix.top(); y <= fix.bottom(); ++y)
        for (int x = fix.left(); x <= fix.right(); ++x)
            ASSERT_EQ(px(QPoint(x, y)), colors.Back) << x << "," << y;

    // Drawn again it is the same mark, pixel for pixel.
    QImage withMark = blank(600, 600, colors.Window);
    {
        QPainter p(&withMark);
        PaintField(p, g, colors);
    }
    paint([&](QPainter& p) { DrawFixation(p, g, true, colors); });
    EXPECT_EQ(im, withMark);
}

TEST_F(FieldFixture, ClearFieldLeavesTheDiscWithoutPointers) {
    paint([&](QPainter& p) { PaintField(p, g, colors); });
    paint([&](QPainter& p) { ClearField(p, g, colors); });
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(px(at(Pi / 8 + i * Pi / 4, g.R * 0.7)), colors.Back);
    EXPECT_EQ(px(QPoint(g.CX, g.CY)), colors.Back);
}

TEST_F(FieldFixture, RotatePointersMovesEveryPointerByTheStep) {
    paint([&](QPainter& p) { PaintField(p, g, colors); });
    const double step = g.PointerSpacing / 2;
    paint([&](QPainter& p) { RotatePointers(p, g, step, colors); });
    EXPECT_DOUBLE_EQ(g.PointerStart, Pi / 8 + Pi / 8);
    for (int i = 0; i < 8; ++i) {
        const double oldA = Pi / 8 + i * Pi / 4;
        for (double r : {g.R * 0.4, g.R * 0.7, g.R - 4.0}) {
            EXPECT_EQ(px(at(oldA, r)), colors.Back) << "old pointer " << i << " at " << r;
            EXPECT_EQ(px(at(oldA + step, r)), colors.Window) << "new pointer " << i << " at " << r;
        }
    }
    // The picture is the field painted afresh with the pointers at their new
    // angle, apart from the rim, which the rotation redraws four pixels wide.
    QImage fresh = blank(600, 600, colors.Window);
    {
        QPainter p(&fresh);
        PaintField(p, g, colors);
    }
    int differing = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 600; ++x)
            if (im.pixelColor(x, y) != fresh.pixelColor(x, y)) {
                const double d = std::hypot(x + 0.5 - g.CX, y + 0.5 - g.CY);
                if (d < g.R - 2.5)
                    ++differing;
            }
    EXPECT_LE(differing, 8 * 6) << "only pixels along the pointer edges may differ";

    // A whole turn in half steps keeps the start angle in [0, 2π].
    for (int k = 0; k < 20; ++k) {
        paint([&](QPainter& p) { RotatePointers(p, g, step, colors); });
        EXPECT_GE(g.PointerStart, 0);
        EXPECT_LE(g.PointerStart, 2 * Pi);
    }
    paint([&](QPainter& p) { RotatePointers(p, g, -3 * Pi, colors); });
    EXPECT_GE(g.PointerStart, 0);
    EXPECT_LE(g.PointerStart, 2 * Pi);
}

// ---------------------------------------------------------------- optotypes

TEST(LandoltCTest, TheGapIsWhereItsLetterSaysAndNowhereElse) {
    const QPoint P(100, 100);
    const double size = 50; // stroke and gap 10 px
    struct Case {
        const char* letter;
        QPoint gapDir;
    } cases[] = {{"U", {0, -1}}, {"L", {-1, 0}}, {"D", {0, 1}}, {"R", {1, 0}}};
    for (const Case& c : cases) {
        QImage im = blank(200, 200);
        {
            QPainter p(&im);
            DrawLandoltC(p, QString::fromLatin1(c.letter), P, Black, White, size);
        }
        // Probe the middle of the ring (radius 20) in the four directions.
        for (QPoint d : {QPoint(0, -1), QPoint(-1, 0), QPoint(0, 1), QPoint(1, 0)}) {
            const QPoint probe = P + d * 20;
            if (d == c.gapDir)
                EXPECT_EQ(im.pixelColor(probe), White) << c.letter << " gap";
            else
                EXPECT_EQ(im.pixelColor(probe), Black)
                    << c.letter << " ring toward " << d.x() << "," << d.y();
        }
        // The ring is one letter size across; on the side of the gap the
        // gap may take the outermost pixel row.
        const QRect box = inkBox(im, Black);
        EXPECT_NEAR(box.width(), 50, c.gapDir.x() != 0 ? 1 : 0) << c.letter;
        EXPECT_NEAR(box.height(), 50, c.gapDir.y() != 0 ? 1 : 0) << c.letter;
        // The gap is one stroke (10 px) wide: across the ring 20 px from the
        // centre, 10 of the 17 pixels around the gap's axis are open.
        int open = 0;
        for (int k = -8; k <= 8; ++k) {
            const QPoint q = P + c.gapDir * 20 + QPoint(c.gapDir.y(), c.gapDir.x()) * k;
            open += im.pixelColor(q) == White;
        }
        EXPECT_EQ(open, 10) << c.letter;
        EXPECT_TRUE(box.contains(LandoltCRect(P, size).intersected(box)));
        EXPECT_TRUE(LandoltCRect(P, size).contains(box));
    }
    for (const char* other : {"X", "u", "", " "}) {
        QImage im = blank(200, 200);
        {
            QPainter p(&im);
            DrawLandoltC(p, QString::fromLatin1(other), P, Black, White, size);
        }
        EXPECT_EQ(im, blank(200, 200)) << "nothing for '" << other << "'";
    }
}

TEST(TumblingETest, BarsPointTheWayOfItsLetter) {
    const QPoint P(100, 100);
    const double size = 50; // u = 10: the square from (75, 75) to (125, 125)
    const int x0 = 75, y0 = 75, u = 10;
    // Where the spine (the closed side) lies and where the open side lies.
    struct Case {
        const char* letter;
        QPoint spine; // a pixel of the spine, mid-way along it
        QPoint open;  // a pixel in the open side between two bars
    } cases[] = {
        {"R", {x0 + u / 2, y0 + 5 * u / 2 - 15}, {x0 + 9 * u / 2, y0 + 3 * u / 2}},
        {"L", {x0 + 9 * u / 2, y0 + 3 * u / 2}, {x0 + u / 2, y0 + 3 * u / 2}},
        {"U", {x0 + 3 * u / 2, y0 + 9 * u / 2}, {x0 + 3 * u / 2, y0 + u / 2}},
        {"D", {x0 + 3 * u / 2, y0 + u / 2}, {x0 + 3 * u / 2, y0 + 9 * u / 2}},
    };
    for (const Case& c : cases) {
        QImage im = blank(200, 200);
        {
            QPainter p(&im);
            DrawTumblingE(p, QString::fromLatin1(c.letter), P, Black, White, size);
        }
        EXPECT_EQ(im.pixelColor(c.spine), Black) << c.letter;
        EXPECT_EQ(im.pixelColor(c.open), White) << c.letter;
        EXPECT_EQ(inkBox(im, Black), QRect(x0, y0, 50, 50)) << c.letter;
        // Three bars and two gaps of one unit each across the bars.
        const bool horizontalBars = c.letter[0] == 'R' || c.letter[0] == 'L';
        const int across = horizontalBars ? (c.letter[0] == 'R' ? x0 + 45 : x0 + 5)
                                          : (c.letter[0] == 'D' ? y0 + 45 : y0 + 5);
        int transitions = 0;
        QColor prev = White;
        for (int k = 70; k < 130; ++k) {
            const QColor col = horizontalBars ? im.pixelColor(across, k) : im.pixelColor(k, across);
            transitions += col != prev;
            prev = col;
        }
        EXPECT_EQ(transitions, 6) << c.letter << ": three bars";
    }
    QImage im = blank(200, 200);
    {
        QPainter p(&im);
        DrawTumblingE(p, QStringLiteral("Q"), P, Black, White, size);
    }
    EXPECT_EQ(inkBox(im, Black), QRect(x0, y0, 50, 50));
    EXPECT_EQ(im.pixelColor(P), Black) << "any other letter leaves a filled square";
}

// An E or a C is as high and as wide as the letter size asked for, at every
// size a screen gives (the E's fifths rounded one by one), with bars, gaps
// and strokes a fifth of it within a pixel, inside the area saved for it.
TEST(OptotypeSizeTest, AnEAndACAreTheLetterSizeHighAtEverySize) {
    for (int size = 5; size <= 80; ++size) {
        const QPoint P(100, 100);
        for (const char* letter : {"R", "L", "U", "D"}) {
            QImage e = blank(200, 200);
            {
                QPainter p(&e);
                DrawTumblingE(p, QString::fromLatin1(letter), P, Black, White, size);
            }
            const QRect box = inkBox(e, Black);
            EXPECT_EQ(box.height(), size) << "E " << letter << " at " << size;
            EXPECT_EQ(box.width(), size) << "E " << letter << " at " << size;
            EXPECT_TRUE(TumblingERect(P, size).contains(box));
            // Across the bars: bar, gap, bar, gap, bar, each a fifth within a pixel.
            const bool rows = letter[0] == 'R' || letter[0] == 'L';
            const int across = letter[0] == 'R' || letter[0] == 'D'
                                   ? (rows ? box.right() : box.bottom())
                                   : (rows ? box.left() : box.top());
            QList<int> runs;
            QColor prev;
            for (int k = rows ? box.top() : box.left(); k <= (rows ? box.bottom() : box.right());
                 ++k) {
                const QColor c = rows ? e.pixelColor(across, k) : e.pixelColor(k, across);
                if (runs.isEmpty() || c != prev)
                    runs << 0;
                ++runs.last();
                prev = c;
            }
            ASSERT_EQ(runs.size(), 5) << "E " << letter << " at " << size;
            for (int run : runs)
                EXPECT_NEAR(run, size / 5.0, 1.0) << "E " << letter << " at " << size;
        }
        // A C's ring is the letter size across; its gap may take the one
        // row or column at the pole it opens on.
        for (const char* letter : {"U", "L", "D", "R"}) {
            QImage c = blank(200, 200);
            {
                QPainter p(&c);
                DrawLandoltC(p, QString::fromLatin1(letter), P, Black, White, size);
            }
            const QRect box = inkBox(c, Black);
            const bool upDown = letter[0] == 'U' || letter[0] == 'D';
            EXPECT_NEAR(box.height(), size, upDown ? 1 : 0) << "C " << letter << " at " << size;
            EXPECT_NEAR(box.width(), size, upDown ? 0 : 1) << "C " << letter << " at " << size;
        }
    }
}

TEST(SpaceLettersTest, InsertsBlanksBetweenCharacters) {
    EXPECT_EQ(SpaceLetters(QStringLiteral("C"), 3), QStringLiteral("C"));
    EXPECT_EQ(SpaceLetters(QString(), 3), QString());
    EXPECT_EQ(SpaceLetters(QStringLiteral("CAT"), 3), QStringLiteral("C   A   T"));
    EXPECT_EQ(SpaceLetters(QStringLiteral("AB"), 1), QStringLiteral("A B"));
    EXPECT_EQ(SpaceLetters(QStringLiteral("AB"), 0), QStringLiteral("AB"));
}

// ---------------------------------------------------------------- stimulus face

QImage drawLetter(QChar letter, int size) {
    const StimulusFont font(QFont(QString::fromLatin1(BuiltInFaceName)), RoundEven(size * 1.59459));
    QImage im = blank(4 * size + 20, 4 * size + 20);
    QPainter p(&im);
    const QPoint centre(im.width() / 2, im.height() / 2);
    const StimulusLayout l = LayoutStimulus(font, QString(letter), centre, 5);
    DrawStimulusShape(p, StimulusShape::Text, QString(letter), centre, Black, White, size, font, l);
    return im;
}

TEST(SloanFaceTest, LettersAreSizePixelsHighWithAFifthForStroke) {
    // Where the first stroke met from the edge is one unit wide: a row (or a
    // column) at a height in grid units.
    // V's strokes are one unit across their slant, 1.077 units along a row.
    struct Probe {
        char letter;
        bool row;
        double at; // grid units
        double units = 1;
    } probes[] = {{'C', true, 2.5},        {'D', true, 2.5}, {'H', true, 0.5}, {'K', true, 4.5},
                  {'N', true, 4.5},        {'O', true, 2.5}, {'R', true, 4.5}, {'S', false, 2.5},
                  {'V', true, 0.5, 1.077}, {'Z', false, 2.5}};
    for (int size : {10, 15, 23, 40, 97}) {
        for (const Probe& pr : probes) {
            const QImage im = drawLetter(QChar(pr.letter), size);
            const QRect box = inkBox(im, Black);
            ASSERT_TRUE(box.isValid()) << pr.letter;
            EXPECT_NEAR(box.height(), size, 1) << pr.letter << " at " << size;
            EXPECT_NEAR(box.width(), size, 1) << pr.letter << " at " << size;
            const int offset = static_cast<int>(pr.at * size / 5);
            const int run = pr.row ? firstRun(im, box.top() + offset, true, Black)
                                   : firstRun(im, box.left() + offset, false, Black);
            EXPECT_NEAR(run, pr.units * size / 5.0, 1.0) << pr.letter << " stroke at " << size;
            // Centred on the stimulus point.
            const QPointF mid = QRectF(box).center();
            EXPECT_NEAR(mid.x(), im.width() / 2.0, 1.0) << pr.letter;
            EXPECT_NEAR(mid.y(), im.height() / 2.0, 1.0) << pr.letter;
        }
    }
}

TEST(SloanFaceTest, SloanShapesHaveTheirDistinguishingParts) {
    const int size = 50; // a unit is 10 px
    auto cell = [&](const QImage& im, double gx, double gy) {
        const QRect box = inkBox(im, Black);
        return im.pixelColor(box.left() + int(gx * 10), box.top() + int(gy * 10)) == Black;
    };
    const QImage C = drawLetter(u'C', size), O = drawLetter(u'O', size);
    EXPECT_FALSE(cell(C, 4.5, 2.5)) << "C opens to the right";
    EXPECT_TRUE(cell(O, 4.5, 2.5));
    EXPECT_TRUE(cell(C, 0.5, 2.5));
    EXPECT_FALSE(cell(O, 2.5, 2.5)) << "O is hollow";
    const QImage D = drawLetter(u'D', size);
    EXPECT_TRUE(cell(D, 0.5, 0.5)) << "D has square corners on the left";
    EXPECT_FALSE(cell(D, 4.7, 0.3)) << "and round ones on the right";
    const QImage H = drawLetter(u'H', size);
    EXPECT_TRUE(cell(H, 2.5, 2.5));
    EXPECT_FALSE(cell(H, 2.5, 0.5));
    const QImage N = drawLetter(u'N', size);
    EXPECT_TRUE(cell(N, 2.5, 2.5)) << "N's diagonal crosses the middle";
    EXPECT_FALSE(cell(N, 2.5, 4.5));
    EXPECT_FALSE(cell(N, 2.5, 0.5));
    const QImage Z = drawLetter(u'Z', size);
    EXPECT_TRUE(cell(Z, 2.5, 2.5));
    EXPECT_FALSE(cell(Z, 0.5, 2.0)) << "Z's diagonal runs from top right to bottom left";
    EXPECT_TRUE(cell(Z, 0.5, 3.8));
    const QImage V = drawLetter(u'V', size);
    EXPECT_TRUE(cell(V, 2.5, 4.5));
    EXPECT_FALSE(cell(V, 0.5, 4.5));
    EXPECT_FALSE(cell(V, 2.5, 0.5));
    const QImage K = drawLetter(u'K', size);
    EXPECT_TRUE(cell(K, 4.5, 0.3)) << "K's arm reaches the top right";
    EXPECT_TRUE(cell(K, 4.5, 4.7)) << "K's leg reaches the bottom right";
    EXPECT_FALSE(cell(K, 4.5, 2.5));
    const QImage R = drawLetter(u'R', size);
    EXPECT_TRUE(cell(R, 4.5, 1.5)) << "R's bowl";
    EXPECT_FALSE(cell(R, 2.0, 1.5)) << "R's bowl is open inside";
    EXPECT_TRUE(cell(R, 4.5, 4.7)) << "R's leg";
    const QImage S = drawLetter(u'S', size);
    EXPECT_TRUE(cell(S, 0.5, 1.5));
    EXPECT_FALSE(cell(S, 4.5, 2.0)) << "S opens on the upper right";
    EXPECT_TRUE(cell(S, 4.5, 3.5));
    EXPECT_FALSE(cell(S, 0.5, 3.0)) << "and on the lower left";
}

TEST(SloanFaceTest, EveryLetterOfTheAlphabetHasAShapeAndOtherCharactersNone) {
    for (char c = 'A'; c <= 'Z'; ++c) {
        EXPECT_FALSE(SloanGlyph(QChar(c)).isEmpty()) << c;
        EXPECT_EQ(SloanGlyph(QChar(c)).boundingRect(),
                  SloanGlyph(QChar(c).toLower()).boundingRect());
        const QRectF b = SloanGlyph(QChar(c)).boundingRect();
        EXPECT_GE(b.left(), -1e-6) << c;
        EXPECT_GE(b.top(), -1e-6) << c;
        EXPECT_LE(b.right(), 5 + 1e-6) << c;
        EXPECT_LE(b.bottom(), 5 + 1e-6) << c;
        EXPECT_GT(b.height(), 4.99) << c;
    }
    EXPECT_TRUE(SloanGlyph(u'7').isEmpty());
    EXPECT_TRUE(SloanGlyph(u' ').isEmpty());
}

TEST(SloanFaceTest, TheBuiltInFaceCountsAsInstalled) {
    EXPECT_TRUE(FontFaceInstalled(QStringLiteral("ztSloan1")));
    EXPECT_TRUE(FontFaceInstalled(QStringLiteral("ZTSLOAN1")));
    EXPECT_TRUE(InstalledFontFaces().contains(QStringLiteral("ztSloan1")));
    EXPECT_FALSE(FontFaceInstalled(QStringLiteral("No Such Face 123")));
    EXPECT_TRUE(IsBuiltInFace(QStringLiteral("ZtSlOaN1")));
}

TEST(StimulusLayoutTest, TheClearedEllipsePassesThroughTheTextCorners) {
    const StimulusFont font(QFont(QString::fromLatin1(BuiltInFaceName)), RoundEven(40 * 1.59459));
    const QPoint P(300, 200);
    const StimulusLayout one = LayoutStimulus(font, QStringLiteral("C"), P, 5);
    EXPECT_EQ(one.H, 64);
    EXPECT_EQ(one.W, 48); // 40 + two bearings of 4
    EXPECT_EQ(one.BW, RoundEven(48 * 1.4142135));
    EXPECT_EQ(one.BH, RoundEven(64 * 1.4142135));
    EXPECT_EQ(one.T, QPoint(300 - 24, 200 - 32));
    EXPECT_EQ(one.B, QPoint(300 - one.BW / 2, 200 - one.BH / 2));
    EXPECT_TRUE(one.BoxRect().contains(one.TextRect()));
    // A small letter still clears at least 20 minutes of arc.
    const StimulusFont tiny(QFont(QString::fromLatin1(BuiltInFaceName)), 8);
    const StimulusLayout small = LayoutStimulus(tiny, QStringLiteral("C"), P, 12);
    EXPECT_EQ(small.BW, 48);
    EXPECT_EQ(small.BH, 48);
    // Words widen the text box by their blanks.
    const StimulusLayout word = LayoutStimulus(font, SpaceLetters(QStringLiteral("CAT"), 3), P, 5);
    EXPECT_EQ(word.W, 3 * 48 + 6 * 16);
}

TEST(StimulusLayoutTest, TheSavedAreaHoldsAnEOrCFromANarrowFace) {
    // A narrow installed face makes a text box smaller than the E or C.
    const StimulusFont narrow(QFont(QStringLiteral("DejaVu Sans")), 20);
    const QPoint P(100, 100);
    const double size = 60;
    const StimulusLayout l = LayoutStimulus(narrow, QStringLiteral("I"), P, 2);
    for (StimulusShape shape : {StimulusShape::TumblingE, StimulusShape::LandoltC}) {
        QImage im = blank(200, 200);
        {
            QPainter p(&im);
            DrawStimulusShape(p, shape, QStringLiteral("R"), P, Black, White, size, narrow, l);
        }
        EXPECT_TRUE(StimulusRect(shape, P, size, l).contains(inkBox(im, Black)));
    }
}

TEST(StimulusFontTest, InstalledFacesFillTheCellHeightAsked) {
    for (int cell : {16, 32, 64}) {
        const StimulusFont f(QFont(QStringLiteral("Liberation Sans")), cell);
        EXPECT_FALSE(f.isBuiltIn());
        EXPECT_NEAR(f.textHeight(), cell, std::max(2.0, cell * 0.06)) << cell;
        EXPECT_GT(f.textWidth(QStringLiteral("HOUSE")), f.textWidth(QStringLiteral("H")));
        QImage im = blank(400, 100);
        {
            QPainter p(&im);
            f.draw(p, QPoint(5, 5), QStringLiteral("HOUSE"), Gray);
        }
        // Drawn without antialiasing: only the stimulus gray and the background.
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x) {
                const QColor c = im.pixelColor(x, y);
                ASSERT_TRUE(c == White || c == Gray) << x << "," << y;
            }
        EXPECT_TRUE(inkBox(im, Gray).isValid());
    }
}

} // namespace
