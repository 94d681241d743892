#include "WheelDrawing.h"

#include "StimulusFont.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace zeltran {

namespace {

QPoint polarScreen(const WheelGeometry& g, double angle, double radius) {
    // Screen angle: clockwise, as y grows downward.
    return QPoint(RoundEven(g.CX + std::cos(angle) * radius),
                  RoundEven(g.CY + std::sin(angle) * radius));
}

QRect circleBox(int cx, int cy, int r) {
    return BoxRect(cx - r, cy - r, cx + r, cy + r);
}

// A filled polygon with a one-pixel outline, both in one colour.
void fillPolygon(QPainter& p, const QPolygon& poly, const QColor& colour) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(colour, 1));
    p.setBrush(colour);
    p.drawPolygon(poly);
    p.restore();
}

} // namespace

void FillEllipse(QPainter& p, const QRect& box, const QColor& colour) {
    if (box.width() <= 0 || box.height() <= 0)
        return;
    // Row by row, so that the shape is exactly symmetric and the same on
    // every paint device: a pixel is inked when its centre lies inside.
    const double a = box.width() / 2.0;
    const double b = box.height() / 2.0;
    const double cx = box.left() + a;
    const double cy = box.top() + b;
    for (int y = box.top(); y < box.top() + box.height(); ++y) {
        const double dy = (y + 0.5 - cy) / b;
        const double q = 1 - dy * dy;
        if (q <= 0)
            continue;
        const double half = a * std::sqrt(q);
        const int x0 = static_cast<int>(std::ceil(cx - half - 0.5));
        const int x1 = static_cast<int>(std::floor(cx + half - 0.5));
        if (x1 >= x0)
            p.fillRect(QRect(x0, y, x1 - x0 + 1, 1), colour);
    }
}

QRect FieldRect(const WheelGeometry& g) {
    // The pointer bases reach R / cos(EighthStep) from the centre; the
    // rim redrawn by RotatePointers reaches R + 3.
    const double cosE = g.CosEighthStep > 0.01 ? g.CosEighthStep : 0.01;
    const int reach = static_cast<int>(std::ceil(std::max(g.R / cosE, g.R + 3.0))) + 2;
    return circleBox(g.CX, g.CY, reach);
}

QRect FixationRect(const WheelGeometry& g) {
    return circleBox(g.CX, g.CY, std::max(g.FixOuter, g.FixInner));
}

void PaintField(QPainter& p, const WheelGeometry& g, const FieldColors& c) {
    // The disc in the field colour with a one-pixel outline in the window colour.
    const QRect disc = circleBox(g.CX, g.CY, g.R);
    FillEllipse(p, disc, c.Window);
    FillEllipse(p, disc.adjusted(1, 1, -1, -1), c.Back);
    DrawPointers(p, g, c);
}

void ClearField(QPainter& p, const WheelGeometry& g, const FieldColors& c) {
    const QRect disc = circleBox(g.CX, g.CY, g.R);
    FillEllipse(p, disc, c.Window);
    FillEllipse(p, disc.adjusted(1, 1, -1, -1), c.Back);
    if (c.CentFix)
        DrawFixation(p, g, true, c);
}

void DrawPointers(QPainter& p, const WheelGeometry& g, const FieldColors& c) {
    const double cosE = g.CosEighthStep > 0.01 ? g.CosEighthStep : 0.01;
    const double rOut = g.R / cosE;
    for (int i = 0; i < g.PointerCount; ++i) {
        const double a = i * g.PointerSpacing + g.PointerStart;
        QPolygon tri;
        tri << polarScreen(g, a - g.EighthStep, rOut) << polarScreen(g, a, g.PointerApex)
            << polarScreen(g, a + g.EighthStep, rOut);
        fillPolygon(p, tri, c.Window);
    }
    if (c.CentFix)
        DrawFixation(p, g, true, c);
}

void RotatePointers(QPainter& p, WheelGeometry& g, double step, const FieldColors& c) {
    const QPoint centre(g.CX, g.CY);
    const double h = g.PointerHalfAngle;
    for (int i = 0; i < g.PointerCount; ++i) {
        const double a = i * g.PointerSpacing + g.PointerStart;
        QPolygon erase;
        erase << polarScreen(g, a - h, g.R);
        if (2 * h <= step)
            erase << polarScreen(g, a + h, g.R) << centre << centre; // the whole old sector
        else // only what the moved pointer will not cover
            erase << polarScreen(g, a - h + step, g.R) << polarScreen(g, a + step, g.PointerApex)
                  << centre;
        fillPolygon(p, erase, c.Back);
    }
    // The rim, as a 4-pixel pen on the circle of radius R + 1 would draw it.
    QPainterPath rim;
    rim.setFillRule(Qt::OddEvenFill);
    const QPointF cf(g.CX, g.CY);
    rim.addEllipse(cf, g.R + 3, g.R + 3);
    rim.addEllipse(cf, g.R - 1, g.R - 1);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillPath(rim, c.Window);
    p.restore();

    g.PointerStart += step;
    DrawPointers(p, g, c);
    constexpr double twoPi = 2 * 3.14159265358979323846;
    if (std::isfinite(g.PointerStart)) {
        while (g.PointerStart < 0)
            g.PointerStart += twoPi;
        while (g.PointerStart > twoPi)
            g.PointerStart -= twoPi;
    } else {
        g.PointerStart = 0;
    }
}

void DrawFixation(QPainter& p, const WheelGeometry& g, bool on, const FieldColors& c) {
    const QRect outer = circleBox(g.CX, g.CY, g.FixOuter);
    if (on) {
        FillEllipse(p, outer, c.Window);
        FillEllipse(p, circleBox(g.CX, g.CY, g.FixInner), c.Back);
    } else {
        FillEllipse(p, outer, c.Back);
    }
}

namespace {
// The edges of the E's five bars and gaps: k fifths of the letter size,
// each rounded on its own, so that the E is exactly as high and as wide as
// the letter size (a fifth rounded first and taken five times would be up
// to two pixels off) and every bar and gap is a fifth within a pixel.
int fifthEdge(double size, int k) {
    return RoundEven(k * size / 5);
}
} // namespace

QRect TumblingERect(QPoint centre, double size) {
    const int a = RoundEven(size / 2);
    const int n = fifthEdge(size, 5);
    return QRect(centre.x() - a, centre.y() - a, n, n);
}

void DrawTumblingE(QPainter& p, const QString& text, QPoint centre, const QColor& colour,
                   const QColor& back, double size) {
    const int a = RoundEven(size / 2);
    const int x0 = centre.x() - a;
    const int y0 = centre.y() - a;
    int e[6];
    for (int k = 0; k <= 5; ++k)
        e[k] = fifthEdge(size, k);
    p.fillRect(BoxRect(x0, y0, x0 + e[5], y0 + e[5]), colour);
    const QChar o = text.isEmpty() ? QChar() : text.at(0);
    QRect gap1, gap2;
    if (o == u'D') {
        gap1 = BoxRect(x0 + e[1], y0 + e[1], x0 + e[2], y0 + e[5]);
        gap2 = BoxRect(x0 + e[3], y0 + e[1], x0 + e[4], y0 + e[5]);
    } else if (o == u'L') {
        gap1 = BoxRect(x0, y0 + e[1], x0 + e[4], y0 + e[2]);
        gap2 = BoxRect(x0, y0 + e[3], x0 + e[4], y0 + e[4]);
    } else if (o == u'R') {
        gap1 = BoxRect(x0 + e[1], y0 + e[1], x0 + e[5], y0 + e[2]);
        gap2 = BoxRect(x0 + e[1], y0 + e[3], x0 + e[5], y0 + e[4]);
    } else if (o == u'U') {
        gap1 = BoxRect(x0 + e[1], y0, x0 + e[2], y0 + e[4]);
        gap2 = BoxRect(x0 + e[3], y0, x0 + e[4], y0 + e[4]);
    } else {
        return; // a filled square
    }
    p.fillRect(gap1, back);
    p.fillRect(gap2, back);
}

namespace {
struct LandoltBoxes {
    QRect outer, inner, gap;
    bool valid = false;
};

LandoltBoxes landoltBoxes(QChar o, QPoint P, double size) {
    LandoltBoxes lb;
    int b = RoundEven(size / 2);
    const int d = RoundEven(size) - b;
    const int c = RoundEven(size / 5); // stroke and gap width
    const int e = RoundEven(size / 10);
    const int f = c - e;
    lb.outer = BoxRect(P.x() - b, P.y() - b, P.x() + d, P.y() + d);
    lb.inner = lb.outer.adjusted(c, c, -c, -c);
    b += 1;
    lb.valid = true;
    if (o == u'U')
        lb.gap = BoxRect(P.x() - e, P.y() - b, P.x() + f, P.y());
    else if (o == u'L')
        lb.gap = BoxRect(P.x() - b, P.y() - e, P.x(), P.y() + f);
    else if (o == u'D')
        lb.gap = BoxRect(P.x() - e, P.y(), P.x() + f, P.y() + b);
    else if (o == u'R')
        lb.gap = BoxRect(P.x(), P.y() - e, P.x() + b, P.y() + f);
    else
        lb.valid = false;
    return lb;
}
} // namespace

QRect LandoltCRect(QPoint centre, double size) {
    QRect r;
    for (QChar o : {u'U', u'L', u'D', u'R'}) {
        const LandoltBoxes lb = landoltBoxes(o, centre, size);
        r |= lb.outer | lb.gap;
    }
    return r;
}

void DrawLandoltC(QPainter& p, const QString& text, QPoint centre, const QColor& colour,
                  const QColor& back, double size) {
    const LandoltBoxes lb = landoltBoxes(text.isEmpty() ? QChar() : text.at(0), centre, size);
    if (!lb.valid)
        return;
    FillEllipse(p, lb.outer, colour);
    FillEllipse(p, lb.inner, back);
    p.fillRect(lb.gap, back);
}

QString SpaceLetters(const QString& text, int spacing) {
    if (text.size() < 2 || spacing <= 0)
        return text;
    const QString blanks(spacing, QLatin1Char(' '));
    QString out;
    out.reserve(text.size() * (spacing + 1));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i > 0)
            out += blanks;
        out += text.at(i);
    }
    return out;
}

StimulusLayout LayoutStimulus(const StimulusFont& font, const QString& text, QPoint centre,
                              int baseLetterPx) {
    StimulusLayout l;
    l.W = font.textWidth(text);
    l.H = font.textHeight();
    // An ellipse through the corners of the text box, at least 20 minutes of arc.
    l.BW = std::max(4 * baseLetterPx, RoundEven(l.W * 1.4142135));
    l.BH = std::max(4 * baseLetterPx, RoundEven(l.H * 1.4142135));
    l.T = QPoint(centre.x() - l.W / 2, centre.y() - l.H / 2);
    l.B = QPoint(centre.x() - l.BW / 2, centre.y() - l.BH / 2);
    return l;
}

void DrawStimulusShape(QPainter& p, StimulusShape shape, const QString& text, QPoint centre,
                       const QColor& colour, const QColor& back, double size,
                       const StimulusFont& font, const StimulusLayout& layout) {
    switch (shape) {
    case StimulusShape::TumblingE:
        DrawTumblingE(p, text, centre, colour, back, size);
        break;
    case StimulusShape::LandoltC:
        DrawLandoltC(p, text, centre, colour, back, size);
        break;
    case StimulusShape::Text:
        // The text box comes in the field colour as a whole, like a copied bitmap.
        p.fillRect(layout.TextRect(), back);
        font.draw(p, layout.T, text, colour);
        break;
    }
}

QRect StimulusRect(StimulusShape shape, QPoint centre, double size, const StimulusLayout& layout) {
    QRect r = layout.BoxRect() | layout.TextRect();
    // A narrow face can make the cleared box smaller than an E or C of the
    // letter size; the area saved and restored must still hold all of it.
    if (shape == StimulusShape::TumblingE)
        r |= TumblingERect(centre, size);
    else if (shape == StimulusShape::LandoltC)
        r |= LandoltCRect(centre, size);
    return r;
}

} // namespace zeltran
