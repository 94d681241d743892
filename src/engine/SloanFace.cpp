#include "SloanFace.h"

#include <QFontDatabase>
#include <QLineF>
#include <QPolygonF>
#include <QTransform>

#include <array>
#include <cmath>
#include <initializer_list>

namespace zeltran {

namespace {

// Shapes are built at 100 points per grid unit, so that the boolean path
// operations flatten curves finely, and scaled down to grid units at the end.
constexpr double S = 100;

QPainterPath rect(double x0, double y0, double x1, double y1) {
    QPainterPath p;
    p.addRect(QRectF(QPointF(x0 * S, y0 * S), QPointF(x1 * S, y1 * S)));
    return p;
}

QPainterPath disc(double cx, double cy, double r) {
    QPainterPath p;
    p.addEllipse(QPointF(cx * S, cy * S), r * S, r * S);
    return p;
}

QPainterPath poly(std::initializer_list<QPointF> pts) {
    QPolygonF pg;
    for (const QPointF& q : pts)
        pg << q * S;
    pg << pg.first();
    QPainterPath p;
    p.addPolygon(pg);
    p.closeSubpath();
    return p;
}

// A straight stroke of the given width along p–q, lengthened at its ends
// so that a clip to the grid cuts them.
QPainterPath band(QPointF p, QPointF q, double width = 1, double extendStart = 1,
                  double extendEnd = 1) {
    QLineF l(p, q);
    const double len = l.length();
    const QPointF d = (q - p) / len;
    const QPointF n(-d.y() * width / 2, d.x() * width / 2);
    const QPointF a = p - d * extendStart;
    const QPointF b = q + d * extendEnd;
    return poly({a + n, b + n, b - n, a - n});
}

const QPainterPath& grid() {
    static const QPainterPath g = rect(0, 0, 5, 5);
    return g;
}

QPainterPath clip(const QPainterPath& p) {
    return p.intersected(grid());
}

QPainterPath ring() {
    return disc(2.5, 2.5, 2.5).subtracted(disc(2.5, 2.5, 1.5));
}

// A stadium (a bar with round ends) from x 0 to 5, between y0 and y0 + 3,
// with a stroke of one unit: the two loops of S and B's kin.
QPainterPath stadiumRing(double y0) {
    const QPainterPath outer = rect(1.5, y0, 3.5, y0 + 3)
                                   .united(disc(1.5, y0 + 1.5, 1.5))
                                   .united(disc(3.5, y0 + 1.5, 1.5));
    const QPainterPath inner = rect(1.5, y0 + 1, 3.5, y0 + 2)
                                   .united(disc(1.5, y0 + 1.5, 0.5))
                                   .united(disc(3.5, y0 + 1.5, 0.5));
    return outer.subtracted(inner);
}

// A bowl three units high on a stem: the top of P and R, the halves of B.
QPainterPath bowl(double y0, double cx = 3.5) {
    const QPainterPath outer = rect(0, y0, cx, y0 + 3).united(disc(cx, y0 + 1.5, 1.5));
    const QPainterPath inner = rect(1, y0 + 1, cx, y0 + 2).united(disc(cx, y0 + 1.5, 0.5));
    return outer.subtracted(inner);
}

QPainterPath stem() {
    return rect(0, 0, 1, 5);
}

QPainterPath lowerHalfRing() {
    return ring().intersected(rect(-0.1, 2.5, 5.1, 5.1));
}

QPainterPath buildGlyph(char c) {
    switch (c) {
    // The Sloan letters.
    case 'C': // a ring with a gap one stroke high on the right, as the Landolt ring
        return ring().subtracted(rect(2.5, 2, 5.1, 3));
    case 'D': {
        const QPainterPath outer = rect(0, 0, 2.5, 5).united(disc(2.5, 2.5, 2.5));
        const QPainterPath inner = rect(1, 1, 2.5, 4).united(disc(2.5, 2.5, 1.5));
        return outer.subtracted(inner);
    }
    case 'H':
        return stem().united(rect(4, 0, 5, 5)).united(rect(1, 2, 4, 3));
    case 'K': {
        // The arm runs from the stem's middle to the top right corner; the leg
        // leaves the arm and ends in the bottom right corner.
        const QPainterPath arm = band({0.67, 3.12}, {4.67, -0.38});
        const QPainterPath leg = band({2.2, 2.25}, {4.45, 5.0}, 1, 0); // starts inside the arm
        return clip(stem().united(arm).united(leg));
    }
    case 'N': // the diagonal, one stroke wide across its direction, joins the stems' far ends
        return stem().united(rect(4, 0, 5, 5)).united(poly({{0, 0}, {1.25, 0}, {5, 5}, {3.75, 5}}));
    case 'O':
        return ring();
    case 'R': {
        const QPainterPath leg = band({2.6, 2.5}, {4.45, 5.0}, 1, 0); // starts in the middle bar
        return clip(stem().united(bowl(0)).united(leg));
    }
    case 'S': {
        // Two stacked loops sharing the middle bar; each opens towards one end.
        const QPainterPath upper = stadiumRing(0).subtracted(rect(3.5, 1.5, 5.1, 3.1));
        const QPainterPath lower = stadiumRing(2).subtracted(rect(-0.1, 1.9, 1.5, 3.5));
        return upper.united(lower);
    }
    case 'V': // strokes one unit wide across their direction, meeting in a flat point
        return poly({{0, 0}, {1.077, 0}, {2.5, 3.557}, {3.923, 0}, {5, 0}, {3, 5}, {2, 5}});
    case 'Z':
        return rect(0, 0, 5, 1)
            .united(rect(0, 4, 5, 5))
            .united(poly({{3.47, 1}, {5, 1}, {1.53, 4}, {0, 4}}));

    // The other letters, for words, in the same style.
    case 'A': {
        const QPainterPath hull = poly({{0, 5}, {2, 0}, {3, 0}, {5, 5}});
        const QPainterPath counter = poly({{1.077, 5}, {2.5, 1.443}, {3.923, 5}});
        return hull.subtracted(counter).united(rect(1, 3, 4, 4).intersected(hull));
    }
    case 'B':
        return stem().united(bowl(0, 3.3)).united(bowl(2));
    case 'E':
        return stem().united(rect(0, 0, 5, 1)).united(rect(0, 2, 4.5, 3)).united(rect(0, 4, 5, 5));
    case 'F':
        return stem().united(rect(0, 0, 5, 1)).united(rect(0, 2, 4.5, 3));
    case 'G':
        return ring().subtracted(rect(2.5, 1.0, 5.1, 2.0)).united(rect(2.5, 2, 5, 3));
    case 'I':
        return rect(2, 0, 3, 5).united(rect(1, 0, 4, 1)).united(rect(1, 4, 4, 5));
    case 'J':
        return rect(4, 0, 5, 2.5).united(lowerHalfRing()).subtracted(rect(-0.1, 2.4, 2.5, 3.5));
    case 'L':
        return stem().united(rect(0, 4, 5, 5));
    case 'M': // the middle strokes as a V reaching 3.6 units down
        return stem()
            .united(rect(4, 0, 5, 5))
            .united(
                poly({{0, 0}, {1.144, 0}, {2.5, 2.44}, {3.856, 0}, {5, 0}, {3, 3.6}, {2, 3.6}}));
    case 'P':
        return stem().united(bowl(0));
    case 'Q':
        return ring().united(clip(band({3.1, 3.1}, {5, 5})));
    case 'T':
        return rect(0, 0, 5, 1).united(rect(2, 0, 3, 5));
    case 'U':
        return rect(0, 0, 1, 2.5).united(rect(4, 0, 5, 2.5)).united(lowerHalfRing());
    case 'W':
        return stem()
            .united(rect(4, 0, 5, 5))
            .united(
                poly({{0, 5}, {1.144, 5}, {2.5, 2.56}, {3.856, 5}, {5, 5}, {3, 1.4}, {2, 1.4}}));
    case 'X':
        return clip(band({0.3, 0}, {4.7, 5}, 1.1).united(band({4.7, 0}, {0.3, 5}, 1.1)));
    case 'Y':
        return poly(
            {{0, 0}, {1.2, 0}, {2.5, 1.95}, {3.8, 0}, {5, 0}, {3, 3}, {3, 5}, {2, 5}, {2, 3}});
    default:
        return {};
    }
}

std::array<QPainterPath, 26> buildAll() {
    std::array<QPainterPath, 26> glyphs;
    const QTransform toUnits = QTransform::fromScale(1 / S, 1 / S);
    for (int i = 0; i < 26; ++i) {
        // The boolean operations leave disjoint outlines with holes as
        // separate contours: the odd-even rule fills them right.
        QPainterPath p = toUnits.map(buildGlyph(char('A' + i)));
        p.setFillRule(Qt::OddEvenFill);
        glyphs[i] = p;
    }
    return glyphs;
}

} // namespace

bool IsBuiltInFace(const QString& family) {
    return family.compare(QLatin1String(BuiltInFaceName), Qt::CaseInsensitive) == 0;
}

const QPainterPath& SloanGlyph(QChar c) {
    static const std::array<QPainterPath, 26> glyphs = buildAll();
    static const QPainterPath none;
    const QChar u = c.toUpper();
    if (u >= u'A' && u <= u'Z')
        return glyphs[u.unicode() - u'A'];
    return none;
}

QStringList InstalledFontFaces() {
    QStringList faces = QFontDatabase::families();
    faces.append(QLatin1String(BuiltInFaceName));
    faces.sort(Qt::CaseInsensitive);
    return faces;
}

bool FontFaceInstalled(const QString& family) {
    return InstalledFontFaces().contains(family.trimmed(), Qt::CaseInsensitive);
}

} // namespace zeltran
