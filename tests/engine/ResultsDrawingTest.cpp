// Symbols, marks, labels and the Local region of the results map, checked on
// the pixels of an image.
#include "ResultsDrawing.h"
#include "ResultsLegend.h"
#include "SharedRoutines.h"
#include "WheelDrawing.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMap>
#include <QPainter>

#include <cmath>

namespace zeltran {
namespace {

const QRgb Black = 0x000000;
const QRgb White = 0xFFFFFF;
const QRgb Silver = 0xC0C0C0;

QRgb px(const QImage& img, int x, int y) {
    return img.pixel(x, y) & 0xFFFFFF;
}
QRgb px(const QImage& img, QPoint p) {
    return px(img, p.x(), p.y());
}

class ResultsDrawingTest : public ::testing::Test {
protected:
    ResultsDrawingTest() {
        s.MaxEccent = 8;
        s.WheelAngl = 9;
        s.WheelMargin = 1;
        s.NumRings = 8;
        s.NumSpokes = 16;
        s.WheelDiam = 30;
        s.LetterSpacing = 3;
        g.ComputeGeometry(s, 800, 800);
        image = QImage(800, 800, QImage::Format_RGB32);
        image.fill(Black);
    }
    void addTrial(int phase, float dir, float ecc, uint8_t score, const QString& shown, double mm) {
        const int i = ++s.rec.PhaseTrialCount[phase];
        s.rec.TrialPos[phase][i] = {dir, ecc};
        s.rec.TrialScore[phase][i] = score;
        s.rec.TrialShown[phase][i] = shown;
        s.rec.TrialLetSize[phase][i] = mm;
    }
    // Letter height in mm whose half height is h pixels on this wheel.
    double mmForHalfHeight(int h) const { return h * double(s.WheelDiam) / (0.1 * g.R); }

    void drawRegion(const Session& ss, const WheelGeometry& gg, TGridPoint centre,
                    const QColor& field) {
        QPainter p(&image);
        DrawLocalRegion(p, ss, gg, centre, field);
    }

    Session s;
    WheelGeometry g;
    QImage image;
};

TEST_F(ResultsDrawingTest, SubjectViewSymbolsByScore) {
    image.fill(Silver); // a background none of the symbols uses
    QPainter p(&image);
    const int size = 20; // square of half side 18, triangle half side 16
    DrawSymbol(p, ResultsView::Subject, 100, 100, 0, size, 1, ScoreWrong);
    DrawSymbol(p, ResultsView::Subject, 200, 100, 0, size, 1, ScoreNone);
    DrawSymbol(p, ResultsView::Subject, 300, 100, 0, size, 1, ScoreRight);
    p.end();
    // Score 1: white square, its lower left half black.
    EXPECT_EQ(px(image, 100 - 10, 100 + 10), Black);
    EXPECT_EQ(px(image, 100 - 14, 100 + 4), Black);
    EXPECT_EQ(px(image, 100 + 10, 100 - 10), White);
    EXPECT_EQ(px(image, 100 + 4, 100 - 14), White);
    EXPECT_EQ(px(image, 100 + 30, 100), Silver);
    // Score 0: black square. Score 2: white square with a black outline.
    EXPECT_EQ(px(image, 200, 100), Black);
    EXPECT_EQ(px(image, 200 + 10, 100 - 10), Black);
    EXPECT_EQ(px(image, 300, 100), White);
    EXPECT_EQ(px(image, 300 - 18, 100), Black);
    EXPECT_EQ(px(image, 300 + 18, 100), Black);
    EXPECT_EQ(px(image, 300 - 25, 100), Silver);
}

TEST_F(ResultsDrawingTest, SpecialistEllipseCoversTheWordAsShown) {
    // "CAT" with 3 blanks between letters: 3 + round(2 × 3 × 0.3) = 5 letter
    // half-heights on each side; at the centre the plain 3 characters.
    const int h = 8;
    addTrial(PhaseWords, 0, 4, ScoreNone, "CAT", mmForHalfHeight(h));
    addTrial(PhaseWords, 0, 0, ScoreNone, "CAT", mmForHalfHeight(h));
    image.fill(White);
    QPainter p(&image);
    DrawResults(p, s, g, ResultsView::Specialist, PhaseWords, image.rect());
    p.end();
    const QPoint at = g.PolarToPixel(0, 4);
    EXPECT_EQ(px(image, at.x() + 5 * h - 3, at.y()), Black);
    EXPECT_EQ(px(image, at.x() + 5 * h + 3, at.y()), White);
    EXPECT_EQ(px(image, at.x(), at.y() + h - 2), Black);
    EXPECT_EQ(px(image, at.x(), at.y() + h + 2), White);
    EXPECT_EQ(px(image, g.CX + 3 * h - 3, g.CY), Black);
    EXPECT_EQ(px(image, g.CX + 3 * h + 3, g.CY), White);
}

TEST_F(ResultsDrawingTest, FovealSymbolsSitAroundTheCentre) {
    image.fill(White);
    addTrial(PhaseGlobal, 0, 0, ScoreNone, "K", 3);
    addTrial(PhaseGlobal, 0, 0, ScoreNone, "Z", 3);
    {
        QPainter p(&image);
        const int S = DrawResults(p, s, g, ResultsView::Subject, PhaseGlobal, image.rect());
        ASSERT_EQ(S, g.MaxLetterPx);
        ASSERT_GT(S, 4);
        EXPECT_EQ(px(image, g.CX - S, g.CY - S), Black); // upper left
        EXPECT_EQ(px(image, g.CX + S, g.CY - S), Black); // upper right
        EXPECT_EQ(px(image, g.CX - S, g.CY + S + S / 2), White);
        EXPECT_EQ(px(image, g.CX + S, g.CY + S + S / 2), White);
    }
    // A single foveal trial sits on the centre.
    s.rec.PhaseTrialCount[PhaseGlobal] = 1;
    image.fill(White);
    QPainter p(&image);
    DrawResults(p, s, g, ResultsView::Subject, PhaseGlobal, image.rect());
    p.end();
    EXPECT_EQ(px(image, g.CX, g.CY), Black);
    EXPECT_EQ(px(image, g.CX - g.MaxLetterPx, g.CY - g.MaxLetterPx - g.MaxLetterPx / 2), White);
    // The silver frame around the window.
    EXPECT_EQ(px(image, 0, 0), Silver);
    EXPECT_EQ(px(image, 799, 400), Silver);
}

TEST_F(ResultsDrawingTest, LaterScoresOverlapEarlierOnes) {
    // Two trials at the same place: the recognised one is drawn last.
    image.fill(Silver);
    addTrial(PhaseGlobal, 90, 4, ScoreRight, "K", 3);
    addTrial(PhaseGlobal, 90, 4, ScoreNone, "Z", 3);
    QPainter p(&image);
    DrawResults(p, s, g, ResultsView::Subject, PhaseGlobal, image.rect());
    p.end();
    EXPECT_EQ(px(image, g.PolarToPixel(90, 4)), White);
}

TEST_F(ResultsDrawingTest, MarkRadius) {
    struct Case {
        int letterSize, symbolSize, inside, outside;
    };
    // min(symbolSize - 2, trunc(0.4 × letterSize))
    const Case cases[] = {{30, 20, 12, 13}, {30, 10, 8, 9}};
    for (const Case& k : cases) {
        image.fill(White);
        QPainter p(&image);
        DrawMark(p, QPoint(100, 100), k.letterSize, k.symbolSize, Qt::red);
        p.end();
        EXPECT_EQ(px(image, 100 + k.inside, 100), 0xFF0000u);
        EXPECT_EQ(px(image, 100 + k.outside, 100), White);
    }
}

TEST_F(ResultsDrawingTest, DirectionAndRingLabels) {
    QStringList texts;
    QList<QPoint> places;
    QPainter p(&image);
    DrawLabelledWheel(p, s, g, QColor(Black), QColor(White),
                      [&](QPainter&, const QString& t, QPoint at) {
                          texts << t;
                          places << at;
                      });
    p.end();
    EXPECT_EQ(texts, (QStringList{"2.0\u00b0", "4.0\u00b0", "6.0\u00b0", "8.0\u00b0", " 90\u00b0",
                                  "270\u00b0", "  0\u00b0"}));
    // Ring labels half-way between spokes 1 and 2; direction labels outside
    // the outermost ring.
    EXPECT_EQ(places[0], g.PolarToPixel(180.0 / 16, 2.0));
    EXPECT_EQ(places[4], g.PolarToPixel(90, 8 + 0.66));
    // The disc in the field colour, rings and spokes in silver.
    EXPECT_EQ(px(image, g.CX + 5, g.CY - 20), White);
    EXPECT_EQ(px(image, g.Node[5][3]), Silver);
    EXPECT_EQ(px(image, 2, 2), Black);

    s.NumSpokes = 8;
    ComputeWheelGeometry(s);
    g.ComputeScales(s);
    texts.clear();
    QPainter p2(&image);
    DrawLabelledWheel(p2, s, g, QColor(Black), QColor(White),
                      [&](QPainter&, const QString& t, QPoint) { texts << t; });
    EXPECT_EQ(texts.last(), "180\u00b0");
}

// A direction label lies wholly on the disc: one that would reach past the
// rim (180 degrees, written across the rim) comes inward, one that fits
// stays where it was.
TEST_F(ResultsDrawingTest, DirectionLabelsStayInsideTheDisc) {
    const struct {
        int spokes;
        QSize box;
    } cases[] = {{8, QSize(64, 22)}, {16, QSize(64, 22)}, {8, QSize(4, 4)}, {4, QSize(120, 40)}};
    for (const auto& c : cases) {
        s.NumSpokes = uint8_t(c.spokes);
        ComputeWheelGeometry(s);
        g.ComputeScales(s);
        QMap<QString, QPoint> places;
        QPainter p(&image);
        DrawLabelledWheel(
            p, s, g, QColor(Black), QColor(White),
            [&](QPainter&, const QString& t, QPoint at) { places[t] = at; },
            [&](const QString&) { return c.box; });
        p.end();
        for (auto it = places.begin(); it != places.end(); ++it) {
            if (!it.key().endsWith(QStringLiteral("0\u00b0")) || it.key().contains('.'))
                continue; // ring labels
            const QPoint at = it.value();
            for (int sx : {-1, 1})
                for (int sy : {-1, 1}) {
                    const double dx = at.x() + sx * c.box.width() / 2.0 - g.CX;
                    const double dy = at.y() + sy * c.box.height() / 2.0 - g.CY;
                    EXPECT_LE(std::hypot(dx, dy), g.R)
                        << qPrintable(it.key()) << " with " << c.spokes << " spokes";
                }
        }
        if (c.box.width() <= 4) {
            EXPECT_EQ(places.value("180\u00b0"), g.PolarToPixel(180, 8 + 0.66));
        }
    }
}

// The key to the symbols: a white box with black text; the misread symbol
// is half black in the Subject view and silver in the Specialist view.
TEST_F(ResultsDrawingTest, LegendShowsTheSymbolsOfEachView) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    const QRect without = ResultsLegendBox(QPoint(20, 20), 300, font, false);
    const QRect with = ResultsLegendBox(QPoint(20, 20), 300, font, true);
    EXPECT_EQ(with.width(), 300);
    EXPECT_GT(with.height(), without.height() + 14); // the score's lines below
    // Narrow room: never narrower than its rows.
    EXPECT_GT(ResultsLegendBox(QPoint(20, 20), 0, font, false).width(), 100);
    EXPECT_EQ(LegendRows[0].score, ScoreRight);
    EXPECT_STREQ(LegendRows[1].text, "Misread: half credit");
    EXPECT_TRUE(ScoreExplanation().contains(QStringLiteral("half")));

    const auto count = [](const QImage& img, const QRect& r, QRgb colour) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += px(img, x, y) == colour;
        return n;
    };
    for (ResultsView view : {ResultsView::Subject, ResultsView::Specialist}) {
        image.fill(Black);
        QPainter p(&image);
        const QRect box = DrawResultsLegend(p, view, QPoint(20, 20), 300, font, true);
        p.end();
        EXPECT_EQ(box, with);
        EXPECT_EQ(px(image, box.topLeft()), Black); // the outline
        EXPECT_EQ(px(image, box.right() - 3, box.top() + 3), White);
        EXPECT_EQ(px(image, box.right() + 2, box.top() + 3), Black); // nothing beyond
        EXPECT_GT(count(image, box, White), box.width() * box.height() / 2);
        // The symbols' column, left of the texts, over the three rows.
        const QRect symbols(box.left() + 1, box.top() + 1, 22, without.height() - 2);
        EXPECT_GT(count(image, symbols, Black), 60); // "not seen" and the outlines
        if (view == ResultsView::Specialist)
            EXPECT_GT(count(image, symbols, Silver), 20);
        else
            EXPECT_EQ(count(image, symbols, Silver), 0);
    }
}

TEST_F(ResultsDrawingTest, FloodFillStopsAtTheBorder) {
    const QRgb gray = 0x808080, red = 0xFF0000;
    image.fill(White);
    {
        QPainter p(&image);
        p.setPen(QColor(gray));
        p.drawRect(QRect(50, 50, 100, 100));
        p.drawLine(50, 50, 150, 150); // a one-pixel diagonal closes the lower half
        p.drawLine(60, 140, 90, 110); // a stroke not touching the outline
    }
    FloodFillToBorder(image, QPoint(60, 120), red, gray);
    EXPECT_EQ(px(image, 60, 120), red);
    EXPECT_EQ(px(image, 100, 145), red);  // round the loose stroke
    EXPECT_EQ(px(image, 120, 80), White); // across the diagonal
    EXPECT_EQ(px(image, 40, 40), White);  // outside
    EXPECT_EQ(px(image, 100, 150), gray);
}

TEST_F(ResultsDrawingTest, LocalRegionClearsPointersInsideOnly) {
    // On the field with its pointers, the region around every possible centre
    // is outlined and cleared without leaking into the rest of the window.
    const FieldColors colours{QColor(Black), QColor(White), false};
    for (int ring = 2; ring + 2 <= s.NumRings; ++ring) {
        for (int spoke = 1; spoke <= s.NumSpokes; ++spoke) {
            SCOPED_TRACE(testing::Message() << spoke << "," << ring);
            image.fill(Black);
            {
                QPainter p(&image);
                PaintField(p, g, colours);
            }
            const QImage before = image;
            drawRegion(s, g, {spoke, ring}, QColor(White));
            EXPECT_EQ(px(image, 1, 1), Black);
            EXPECT_EQ(px(image, 798, 798), Black);
            // The pixels changed lie within the region's bounding ring band.
            // The corner circles reach 3 pixels and their outline one more past a node.
            const double rMin = g.RingR[ring - 2] - 5, rMax = g.RingR[ring + 2] + 5;
            int changed = 0, stray = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) != before.pixel(x, y)) {
                        ++changed;
                        const double d = std::hypot(x - g.CX, y - g.CY);
                        if (d < rMin || d > rMax) {
                            ++stray;
                            ADD_FAILURE()
                                << x << "," << y << " d=" << d << " " << rMin << ".." << rMax;
                        }
                    }
            EXPECT_GT(changed, 0);
            EXPECT_EQ(stray, 0);
        }
    }
}

TEST_F(ResultsDrawingTest, LocalRegionErasesThePointerInside) {
    // Spoke 2 (22.5 degrees) lies under a pointer; the region around (3, 4)
    // spans spokes 1..5 and rings 2..6.
    const FieldColors colours{QColor(Black), QColor(White), false};
    {
        QPainter p(&image);
        PaintField(p, g, colours);
    }
    const QPoint inside = g.PolarToPixel(22.5, 4), opposite = g.PolarToPixel(202.5, 4);
    ASSERT_EQ(px(image, inside), Black);
    ASSERT_EQ(px(image, opposite), Black);
    drawRegion(s, g, {3, 4}, QColor(White));
    EXPECT_EQ(px(image, inside), White);
    EXPECT_EQ(px(image, opposite), Black);
    // A small gray circle about each corner, here (spoke 1, ring 2).
    int gray = 0;
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx)
            gray += px(image, g.Node[1][2] + QPoint(dx, dy)) == 0x808080u;
    EXPECT_GE(gray, 12);
    EXPECT_EQ(px(image, g.Node[1][2]), White);
}

TEST_F(ResultsDrawingTest, LocalRegionOffTheGridDrawsNothing) {
    image.fill(White);
    const QImage before = image;
    drawRegion(s, g, {3, 1}, QColor(White)); // ring -1 inside
    drawRegion(s, g, {3, 7}, QColor(White)); // ring 9 outside
    drawRegion(s, g, NoPoint, QColor(White));
    EXPECT_EQ(image, before);
}

} // namespace
} // namespace zeltran
