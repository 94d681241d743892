/*
 * Paints test results with a QPainter: the wheel with ring and direction labels, one symbol per
 * trial of a phase at its recorded polar place, marks, and the region around a node. In the
 * Specialist view, symbols are outlined ellipses sized from the recorded letter size in
 * millimetres. Other views draw squares of one size. Trials whose eccentricity is under 0.01 are
 * drawn at the centre, spread over its four corners. DrawLocalRegion fills its region on a mask of
 * its own with FloodFillToBorder, then copies the filled pixels onto the target.
 */
#include "ResultsDrawing.h"

#include "SharedRoutines.h"
#include "WheelDrawing.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zeltran {

// Indexed by score 0..2: black, silver and white.
const std::array<QRgb, 3> ScoreColors = {qRgb(0, 0, 0), qRgb(0xC0, 0xC0, 0xC0),
                                         qRgb(0xFF, 0xFF, 0xFF)};

namespace {

const QColor Silver(0xC0, 0xC0, 0xC0);
const QColor Gray(0x80, 0x80, 0x80);

QColor scoreColour(int score) {
    // Clamped so that an unexpected score still picks one of the three colours.
    return QColor(ScoreColors[std::clamp(score, 0, 2)]);
}

// A circle of radius r about c, as a box of 2r + 1 pixels.
QRect circleBox(QPoint c, int r) {
    // Example: centre (10, 10) with r = 3 gives the box 7..13 on both axes, with the centre pixel
    // in the middle.
    return QRect(c.x() - r, c.y() - r, 2 * r + 1, 2 * r + 1);
}

bool isFoveal(float eccentric) {
    return double(eccentric) < 0.01;
}

int trimmedLength(const QString& shown) {
    return int(shown.trimmed().size());
}

} // namespace

namespace {
// Where a direction label at angle a is centred: just outside the outermost
// ring, or nearer the centre when its box would reach past the rim.
QPoint directionLabelPlace(const Session& s, const WheelGeometry& g, double a, const QString& text,
                           const LabelMeasure& measure) {
    // The nominal place lies in the margin beyond the outermost ring, two thirds of the way to the
    // rim.
    const double nominal = g.FieldSize + 0.66 * s.WheelMargin;
    // Without a measure, or without a laid-out wheel, the nominal place is used unchecked.
    if (!measure || g.R <= 0)
        return g.PolarToPixel(a, nominal);
    const QSize box = measure(text);
    const auto inside = [&](QPoint c) {
        // The label fits when each of the four corners of its box lies within R − 1 pixels of the
        // centre.
        for (int sx : {-1, 1})
            for (int sy : {-1, 1}) {
                const double dx = c.x() + sx * box.width() / 2.0 - g.CX;
                const double dy = c.y() + sy * box.height() / 2.0 - g.CY;
                if (std::hypot(dx, dy) > g.R - 1)
                    return false;
            }
        return true;
    };
    // Steps of 1/400 of the nominal eccentricity walk inward until the label fits. The floor keeps
    // the step above 0, and if no place fits, the label goes to the centre.
    const double step = std::max(nominal, 1e-3) / 400;
    for (double e = nominal; e > 0; e -= step) {
        const QPoint c = g.PolarToPixel(a, e);
        if (inside(c))
            return c;
    }
    return QPoint(g.CX, g.CY);
}
} // namespace

void DrawLabelledWheel(QPainter& p, const Session& s, const WheelGeometry& g,
                       const QColor& windowColour, const QColor& fieldColour,
                       const LabelPainter& label, const LabelMeasure& measure) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // The disc outlined in the window colour, as the test screen draws it.
    const QRect disc = circleBox(QPoint(g.CX, g.CY), g.R);
    // The disc is filled in the window colour, then one pixel smaller in the field colour, which
    // leaves a one-pixel rim in the window colour.
    FillEllipse(p, disc, windowColour);
    FillEllipse(p, disc.adjusted(1, 1, -1, -1), fieldColour);

    p.setPen(QPen(Silver, 1));
    p.setBrush(Qt::NoBrush);
    const QPoint centre(g.CX, g.CY);
    for (int r = 1; r <= g.NumRings; ++r)
        p.drawEllipse(circleBox(centre, RoundEven(g.RingR[r])));
    for (int sp = 1; sp <= g.NumSpokes; ++sp)
        p.drawLine(g.Node[sp][0], g.Node[sp][g.NumRings]);
    p.restore();

    if (!label)
        return;
    const double outer = g.RingR[g.NumRings];
    // Every second ring is labelled with an eccentricity in proportion to its radius. A ring of
    // 100 px, against an outer ring of 200 px and a FieldSize of 10, reads 5.0°. Each label sits
    // at half a spoke spacing.
    for (int r = 2; r <= g.NumRings; r += 2) {
        const double e = outer != 0 ? g.RingR[r] / outer * g.FieldSize : 0.0;
        label(p, QString::asprintf("%3.1f\u00b0", e), g.PolarToPixel(180.0 / g.NumSpokes, e));
    }
    for (int sp : {4, 12, 16}) {
        if (sp > g.NumSpokes)
            continue;
        // The label shows 360 × sp / NumSpokes, and the last spoke shows 0. With 16 spokes the
        // labels read 90°, 270° and 0°.
        const double a = sp == g.NumSpokes ? 0.0 : 360.0 * sp / g.NumSpokes;
        const QString text = QString::asprintf("%3.0f\u00b0", a);
        label(p, text, directionLabelPlace(s, g, a, text, measure));
    }
}

void DrawSymbol(QPainter& p, ResultsView view, int x, int y, int h, int size, int widthFactor,
                int score) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor ink(ScoreColors[0]);
    if (view == ResultsView::Specialist) {
        p.setPen(QPen(ink, 1));
        p.setBrush(scoreColour(score));
        // The half-width is h times the width factor. With h = 5 and a factor of 3 the ellipse
        // fills a box 30 by 10 pixels.
        const int hw = h * std::max(widthFactor, 1);
        p.drawEllipse(QRect(x - hw, y - h, 2 * hw, 2 * h));
    } else {
        p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        // A square of side 2 × (size − 2). The h argument plays no part outside the Specialist
        // view.
        const int a = size - 2;
        const QRect square(x - a, y - a, 2 * a, 2 * a);
        if (score == ScoreWrong) {
            // Half recognised: the lower left half of a white square is black.
            p.setBrush(QColor(ScoreColors[2]));
            p.drawRect(square);
            const int b = size - 4;
            p.setBrush(ink);
            p.drawPolygon(
                QPolygon({QPoint(x - b, y - b), QPoint(x + b, y + b), QPoint(x - b, y + b)}));
        } else {
            p.setBrush(scoreColour(score));
            p.drawRect(square);
        }
    }
    p.restore();
}

int SymbolHalfHeight(const Session& s, const WheelGeometry& g, double mm, int symbolSize) {
    // WheelDiam (cm) spans 2R pixels. Without a calibrated wheel the size on
    // the screen is unknown; half the Subject-view symbol keeps it visible.
    if (!(s.WheelDiam > 0))
        return std::max(symbolSize / 2, 1);
    // The wheel's WheelDiam centimetres span 2R pixels, so half of an mm-high letter is mm × R /
    // (10 × WheelDiam). An 8 mm letter with R = 500 and a 40 cm wheel gives 10 px.
    return RoundEven(0.1 * mm * g.R / double(s.WheelDiam));
}

void DrawPhaseSymbols(QPainter& p, const Session& s, const WheelGeometry& g, ResultsView view,
                      int phase, int score, int symbolSize) {
    if (phase < 0 || phase >= NumPhases)
        return;
    // Trials are 1-based and capped at MaxTrials.
    const int n = std::min<int>(s.rec.PhaseTrialCount[phase], MaxTrials);
    for (int i = 1; i <= n; ++i) {
        if (s.rec.TrialScore[phase][i] != score)
            continue;
        const TrialPosition& pos = s.rec.TrialPos[phase][i];
        // Central trials are left out here; DrawResults places them in the centre.
        if (!(double(pos.Eccentric) > 0.01))
            continue;
        const QPoint at = g.PolarToPixel(pos.Direction, pos.Eccentric);
        const int h = SymbolHalfHeight(s, g, s.rec.TrialLetSize[phase][i], symbolSize);
        const int m = trimmedLength(s.rec.TrialShown[phase][i]);
        // Several letters widen the ellipse. With 3 letters and a spacing of 5, the factor is 3 +
        // RoundEven(2 × 5 × 0.3) = 6.
        const int w = m + RoundEven((m - 1) * s.LetterSpacing * 0.3);
        DrawSymbol(p, view, at.x(), at.y(), h, symbolSize, w, score);
    }
}

QPoint FovealSymbolPlace(const WheelGeometry& g, int k, int nF, int symbolSize) {
    const int S = symbolSize;
    // A single central trial sits at the centre. Otherwise k = 1..3 take three corners, and k of 4
    // or more all share the lower-left corner.
    if (nF <= 1)
        return QPoint(g.CX, g.CY);
    switch (k) {
    case 1:
        return QPoint(g.CX - S, g.CY - S);
    case 2:
        return QPoint(g.CX + S, g.CY - S);
    case 3:
        return QPoint(g.CX + S, g.CY + S);
    default:
        return QPoint(g.CX - S, g.CY + S);
    }
}

int DrawResults(QPainter& p, const Session& s, const WheelGeometry& g, ResultsView view, int phase,
                const QRect& frame) {
    const int symbolSize = g.MaxLetterPx;
    if (phase < 0 || phase >= NumPhases)
        return symbolSize;
    // Grouped by score, so that recognised symbols lie over missed ones.
    for (int score = ScoreNone; score <= ScoreRight; ++score)
        DrawPhaseSymbols(p, s, g, view, phase, score, symbolSize);

    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Silver, 1));
    p.setBrush(Qt::NoBrush);
    // Drawn one pixel in from the right and bottom edges, so the outline stays inside frame.
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    p.restore();

    const int n = std::min<int>(s.rec.PhaseTrialCount[phase], MaxTrials);
    // Counted first, because FovealSymbolPlace needs the total before it can place any symbol.
    int nF = 0;
    for (int i = 1; i <= n; ++i)
        if (isFoveal(s.rec.TrialPos[phase][i].Eccentric))
            ++nF;
    int k = 0;
    for (int i = 1; i <= n; ++i) {
        if (!isFoveal(s.rec.TrialPos[phase][i].Eccentric))
            continue;
        ++k;
        const QPoint at = FovealSymbolPlace(g, k, nF, symbolSize);
        const int h = view == ResultsView::Specialist
                          ? SymbolHalfHeight(s, g, s.rec.TrialLetSize[phase][i], symbolSize)
                          : symbolSize;
        // Here the width factor is the letter count alone, without the spacing term that
        // DrawPhaseSymbols adds.
        DrawSymbol(p, view, at.x(), at.y(), h, symbolSize,
                   trimmedLength(s.rec.TrialShown[phase][i]), s.rec.TrialScore[phase][i]);
    }
    return symbolSize;
}

void DrawMark(QPainter& p, QPoint centre, int letterSize, int symbolSize, const QColor& colour) {
    // The radius is the smaller of symbolSize − 2 and 40% of the letter size. A negative radius
    // draws nothing.
    const int radius = std::min(symbolSize - 2, TruncInt(0.4 * letterSize));
    if (radius < 0)
        return;
    FillEllipse(p, circleBox(centre, radius), colour);
}

void DrawLocalRegion(QPainter& target, const Session& s, const WheelGeometry& g, TGridPoint centre,
                     const QColor& fieldColour) {
    const int sp = centre.Spoke;
    const int r = centre.Ring;
    if (sp < 1 || sp > g.NumSpokes)
        return;
    const int r1 = r - 2;
    const int r2 = r + 2;
    // The region reaches two rings inside and outside the node. A node too near the centre or the
    // rim draws nothing.
    if (r1 < 0 || r2 > g.NumRings)
        return;
    const int s1 = WrapSpoke(s, sp - 2);
    const int s2 = WrapSpoke(s, sp + 2);
    // The spokes two either side come from WrapSpoke and must both lie within the wheel.
    if (s1 < 1 || s1 > g.NumSpokes || s2 < 1 || s2 > g.NumSpokes)
        return;

    // Counter-clockwise from spoke s1 to spoke s2 on both rings.
    const double start = (s1 - 1) * 360.0 / g.NumSpokes;
    double span = (s2 - s1) * 360.0 / g.NumSpokes;
    // When s1 comes after s2 the span is negative, and adding 360 keeps the arc counter-clockwise.
    // With 16 spokes, s1 = 15 and s2 = 3 give −270 + 360 = 90 degrees.
    if (span <= 0)
        span += 360.0;
    const QPoint c(g.CX, g.CY);
    const QPoint corners[4] = {g.Node[s1][r1], g.Node[s1][r2], g.Node[s2][r1], g.Node[s2][r2]};
    const auto outline = [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(Gray, 1));
        p.drawLine(g.Node[s1][r1], g.Node[s1][r2]);
        p.drawLine(g.Node[s2][r1], g.Node[s2][r2]);
        p.setBrush(Qt::NoBrush);
        for (int ring : {r1, r2}) {
            const int rad = RoundEven(g.RingR[ring]);
            if (rad > 0)
                p.drawArc(circleBox(c, rad), RoundEven(start * 16), RoundEven(span * 16));
        }
        // The small circles close any gap an arc's rounded end leaves.
        p.setBrush(fieldColour);
        for (const QPoint& k : corners)
            p.drawEllipse(circleBox(k, 3));
    };

    // The outline is drawn and flood-filled on a mask of its own, so that the
    // fill works the same on the canvas and on a printer; the filled pixels
    // then go onto the target in the field colour, under the outline.
    // Its box: the two arcs, sampled, with room for the corner circles.
    QRect box;
    // The box joins 65 sampled points along each arc.
    for (int k = 0; k <= 64; ++k) {
        const double a = qDegreesToRadians(start + span * k / 64);
        for (int ring : {r1, r2}) {
            const double rad = g.RingR[ring];
            box |= QRect(
                QPoint(RoundEven(g.CX + std::cos(a) * rad), RoundEven(g.CY - std::sin(a) * rad)),
                QSize(1, 1));
        }
    }
    // The six-pixel margin leaves room for the corner circles of radius 3 and their pen.
    box = box.adjusted(-6, -6, 6, 6);
    QImage mask(box.size(), QImage::Format_RGB32);
    // A black mask with the outline drawn in Gray, which then serves as the fill's border colour.
    mask.fill(Qt::black);
    {
        QPainter m(&mask);
        m.translate(-box.topLeft());
        outline(m);
    }
    const QRgb filled = qRgb(0xFF, 0xFF, 0xFF);
    // The seed is the centre node, moved into mask coordinates. The fill stops at Gray pixels, so
    // only the inside of the outline turns white.
    FloodFillToBorder(mask, g.Node[sp][r] - box.topLeft(), filled, Gray.rgb());

    target.save();
    target.setRenderHint(QPainter::Antialiasing, false);
    // Each row's runs of white pixels go onto the target as one-pixel-high rectangles in the field
    // colour. The outline is then drawn over them.
    for (int y = 0; y < mask.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        int x = 0;
        while (x < mask.width()) {
            // Only the RGB bits are compared, so alpha differences between formats do not matter.
            if ((line[x] & 0xFFFFFF) != (filled & 0xFFFFFF)) {
                ++x;
                continue;
            }
            const int x0 = x;
            while (x < mask.width() && (line[x] & 0xFFFFFF) == (filled & 0xFFFFFF))
                ++x;
            target.fillRect(QRect(box.left() + x0, box.top() + y, x - x0, 1), fieldColour);
        }
    }
    outline(target);
    target.restore();
}

void FloodFillToBorder(QImage& image, QPoint seed, QRgb fill, QRgb border) {
    if (!image.rect().contains(seed))
        return;
    // Other formats are converted, which replaces the caller's image, so that each row can be read
    // and written as 32-bit pixels.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32 &&
        image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    const auto isBorder = [&](int x, int y) {
        return (reinterpret_cast<const QRgb*>(image.constScanLine(y))[x] & 0xFFFFFF) ==
               (border & 0xFFFFFF);
    };
    if (isBorder(seed.x(), seed.y()))
        return;
    // The fill colour may equal what is there already, so visited pixels are
    // tracked apart from their colour.
    std::vector<bool> done(size_t(w) * size_t(h), false);
    std::vector<QPoint> stack{seed};
    while (!stack.empty()) {
        const QPoint q = stack.back();
        stack.pop_back();
        const int y = q.y();
        // A point can be pushed more than once, so points already filled or on the border are
        // skipped when popped.
        if (done[size_t(y) * w + q.x()] || isBorder(q.x(), y))
            continue;
        int x0 = q.x();
        // The run is widened left and right until it meets a border pixel, a filled pixel or the
        // image edge.
        while (x0 > 0 && !isBorder(x0 - 1, y) && !done[size_t(y) * w + x0 - 1])
            --x0;
        int x1 = q.x();
        while (x1 + 1 < w && !isBorder(x1 + 1, y) && !done[size_t(y) * w + x1 + 1])
            ++x1;
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = x0; x <= x1; ++x) {
            line[x] = fill;
            done[size_t(y) * w + x] = true;
        }
        // In the rows above and below, one seed is pushed at the start of each open run, not one
        // for each pixel.
        for (int ny : {y - 1, y + 1}) {
            if (ny < 0 || ny >= h)
                continue;
            bool inRun = false;
            for (int x = x0; x <= x1; ++x) {
                const bool open = !done[size_t(ny) * w + x] && !isBorder(x, ny);
                if (open && !inRun)
                    stack.emplace_back(x, ny);
                inRun = open;
            }
        }
    }
}

} // namespace zeltran
