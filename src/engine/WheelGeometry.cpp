/*
 * Converts between degrees of visual angle and pixels for one wheel window and derives the ring
 * radii, node pixels, pointer angles and fixation-mark radii from them. ComputeGeometry centres
 * and sizes the disc from the client area and then calls ComputeScales, which turns R and the
 * session's wheel angle into a pixel scale and fills RingR and Node. The conversions and pointer
 * tests afterwards read only these fields, so R, CX, CY and the pointers must be set before
 * ComputeScales runs.
 */
#include "WheelGeometry.h"

#include "SharedRoutines.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zeltran {

namespace {
constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 2 * Pi;

// A double outside the int range makes the cast undefined, so it is clamped to the bounds first;
// NaN, which clamp cannot order, returns 0.
int clampToInt(double x) {
    if (std::isnan(x))
        return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(x, lo, hi));
}
} // namespace

int RoundEven(double x) {
    // nearbyint follows the default rounding mode: to nearest, ties to even.
    return clampToInt(std::nearbyint(x));
}

int TruncInt(double x) {
    return clampToInt(std::trunc(x));
}

WheelGeometry::WheelGeometry() {
    SetPointers(8, Pi / 8);
}

void WheelGeometry::ComputeGeometry(Session& s, int clientWidth, int clientHeight) {
    ComputeWheelGeometry(s);
    // Negative client sizes give a side of 0, and MinSide is capped to fit its 16 bits.
    const int side = std::max(0, std::min(clientWidth, clientHeight));
    MinSide = static_cast<uint16_t>(std::min(side, 65535));
    CX = clientWidth / 2;
    CY = clientHeight / 2;
    // The disc stays just inside the window, so that the pointer bases fall outside it.
    R = TruncInt(MinSide / 2.0 * s.CosEighthStep);
    SetPointers(8, Pi / 8);
    // These session fields are written before ComputeScales, which reads them back.
    s.FieldSize = s.MaxEccent;
    s.WheelSize = s.WheelAngl;
    ComputeScales(s);
}

void WheelGeometry::ComputeScales(const Session& s) {
    FieldSize = s.FieldSize;
    WheelSize = s.WheelSize;
    // Clamping to at least one spoke keeps the default SpokeStep finite; with 8 spokes and no
    // session angles, SpokeStep is π/4, EighthStep π/32 and PointerHalfAngle 3π/64.
    NumSpokes = std::clamp<int>(s.NumSpokes, 1, MaxSpokes);
    NumRings = std::clamp<int>(s.NumRings, 1, MaxRings);
    SpokeStep = s.SpokeStep > 0 ? s.SpokeStep : TwoPi / NumSpokes;
    EighthStep = s.EighthStep > 0 ? s.EighthStep : SpokeStep / 8;
    PointerHalfAngle = s.PointerHalfAngle > 0 ? s.PointerHalfAngle : EighthStep * 1.5;
    CosEighthStep = s.CosEighthStep > 0 ? s.CosEighthStep : std::cos(EighthStep);

    // Derived from R, so R must be final before this call.
    PointerApex = 0.3 * R;
    MaxLetterArcmin = 2.0 * FieldSize + 5;
    // A zero wheel size has no scale; keep every derived pixel at 0 rather than infinite.
    PxPerArcmin = WheelSize > 0 ? R / (double(WheelSize) * 60) : 0.0;
    // Example: R 300 and WheelSize 10 give 0.5 pixels per minute, and 5 minutes gives
    // RoundEven(2.5) = 2.
    BaseLetterPx = static_cast<uint16_t>(std::clamp(RoundEven(5 * PxPerArcmin), 0, 65535));
    MaxLetterPx =
        static_cast<uint16_t>(std::clamp(RoundEven(MaxLetterArcmin * PxPerArcmin), 0, 65535));

    // Ring 0 and every ring beyond NumRings stay at radius 0.
    RingR.fill(0);
    // The outer ring sits at FieldSize degrees; inner rings scale by their relative radii over the
    // outer one, or stay 0 when that is 0.
    RingR[NumRings] = static_cast<float>(FieldSize * 60 * PxPerArcmin);
    const double outerRel = s.RingRadius[NumRings];
    for (int i = 1; i < NumRings; ++i)
        RingR[i] =
            outerRel != 0 ? static_cast<float>(RingR[NumRings] * s.RingRadius[i] / outerRel) : 0.0f;

    // Spoke 0 and unused spokes keep the centre.
    for (auto& spoke : Node)
        spoke.fill(QPoint(CX, CY));
    for (int sp = 1; sp <= NumSpokes; ++sp) {
        // Spoke 1 lies at angle 0, and y is subtracted, so spokes advance counter-clockwise on
        // screen.
        const double a = (sp - 1) * SpokeStep;
        for (int r = 0; r <= NumRings; ++r)
            Node[sp][r] = QPoint(RoundEven(CX + std::cos(a) * RingR[r]),
                                 RoundEven(CY - std::sin(a) * RingR[r]));
    }
    LabelSize = TruncInt(std::sin(SpokeStep / 2) * RingR[1]);
    // Horizontal offsets of half a degree and of a twelfth of a degree along direction 0.
    FixOuter = PolarToPixel(0, 0.5).x() - CX;
    FixInner = PolarToPixel(0, 1.0 / 12).x() - CX;
}

void WheelGeometry::SetPointers(uint8_t count, double start) {
    // A count of 0 becomes 1, so PointerSpacing never divides by zero.
    PointerCount = std::max<uint8_t>(count, 1);
    PointerStart = start;
    PointerSpacing = TwoPi / PointerCount;
}

double WheelGeometry::outerRing() const {
    return RingR[std::clamp(NumRings, 0, MaxRings)];
}

int WheelGeometry::LetterSize(const Session& s, QPoint p) const {
    if (s.ConstLetSize)
        return RoundEven(BaseLetterPx * double(s.SizeAdjust));
    const double d = std::hypot(double(p.x() - CX), double(p.y() - CY));
    // Off-centre letters grow by one pixel for every 30 pixels from the centre.
    return RoundEven(d / 30 + BaseLetterPx * double(s.SizeAdjust));
}

QPoint WheelGeometry::PolarToPixel(double direction, double eccentricity) const {
    // The outer ring radius per FieldSize degrees scales the eccentricity; y is flipped so
    // directions run counter-clockwise.
    const double rho = FieldSize != 0 ? outerRing() * eccentricity / FieldSize : 0.0;
    const double a = direction * Pi / 180;
    return QPoint(CX + RoundEven(std::cos(a) * rho), CY - RoundEven(std::sin(a) * rho));
}

PolarPos WheelGeometry::PixelToPolar(QPoint p) const {
    PolarPos pos;
    pos.Direction = static_cast<float>(PolarAngle(CY - p.y(), p.x() - CX) * 180 / Pi);
    // A float may round 359.99999 up to 360; keep the range half open.
    if (pos.Direction >= 360.0f)
        pos.Direction = 0.0f;
    const double d = std::hypot(double(p.x() - CX), double(p.y() - CY));
    const double outer = outerRing();
    // The inverse of PolarToPixel's scale.
    pos.Eccentric = outer != 0 ? static_cast<float>(d * FieldSize / outer) : 0.0f;
    return pos;
}

PolarPos WheelGeometry::NodeToPolar(int spoke, int ring) const {
    PolarPos pos;
    if (NumSpokes > 0)
        pos.Direction = static_cast<float>((spoke - 1) * 360.0 / NumSpokes);
    const double outer = outerRing();
    const int r = std::clamp(ring, 0, MaxRings);
    pos.Eccentric = outer != 0 ? static_cast<float>(FieldSize * RingR[r] / outer) : 0.0f;
    return pos;
}

TGridPoint WheelGeometry::PixelToNode(QPoint p) const {
    TGridPoint node{1, 0};
    const double dx = p.x() - CX;
    const double dy = CY - p.y();
    if (dx == 0 && dy == 0)
        return node;
    const double theta = PolarAngle(dy, dx);
    const int spokes = std::max(NumSpokes, 1);
    // The modulo folds the nearest multiple of SpokeStep back onto spoke 1: with 8 spokes, 6.1
    // radians gives RoundEven(7.77) = 8, and 8 % 8 + 1 = 1.
    node.Spoke = (RoundEven(theta / SpokeStep) % spokes) + 1;
    const double d = std::hypot(dx, dy);
    node.Ring = NumRings;
    // At the first ring reaching d, the nearer of it and the ring inside is taken, ties going
    // outward; beyond the outer ring NumRings stays.
    for (int r = 1; r <= NumRings; ++r) {
        if (d <= RingR[r]) {
            node.Ring = (d - RingR[r - 1] >= RingR[r] - d) ? r : r - 1;
            break;
        }
    }
    // Ring 0 is the centre, shared by all spokes, so its spoke is fixed at 1.
    if (node.Ring == 0)
        node.Spoke = 1;
    return node;
}

QPoint WheelGeometry::RotatePoint(int x, int y, double angle) const {
    const double dx = x - CX;
    const double dy = y - CY;
    const double c = std::cos(angle);
    const double sn = std::sin(angle);
    return QPoint(CX + RoundEven(dx * c + dy * sn), CY + RoundEven(-dx * sn + dy * c));
}

WheelGeometry::PointerAngle WheelGeometry::pointerAngle(QPoint p) const {
    const double dx = p.x() - CX;
    const double dy = p.y() - CY;
    PointerAngle pa;
    pa.d = std::hypot(dx, dy);
    // A screen angle (y down), as the pointers use.
    const double theta = PolarAngle(dy, dx);
    // t is the angle past the first pointer; f is its remainder within one spacing, and off is the
    // nearer gap either side. Example: spacing π/4 and t 0.7 give off 0.085.
    double t = theta - PointerStart;
    while (t < 0)
        t += TwoPi;
    const double q = t / PointerSpacing;
    const double f = (q - std::trunc(q)) * PointerSpacing;
    pa.off = std::min(PointerSpacing - f, f);
    // The floor keeps the divisions by c finite near a right angle.
    pa.c = std::max(0.01, std::cos(pa.off));
    return pa;
}

bool WheelGeometry::PointerOverlap(const Session& s, QPoint p) const {
    const PointerAngle pa = pointerAngle(p);
    double dist;
    // Points whose distance is within PointerApex / c are measured to the tip by the law of
    // cosines; beyond that, to the pointer's edge line.
    if (PointerApex / pa.c >= pa.d)
        dist = std::sqrt(
            std::max(0.0, PointerApex * PointerApex + pa.d * pa.d - 2 * pa.d * PointerApex * pa.c));
    else
        dist = std::sin(pa.off - PointerHalfAngle) * pa.d;
    return LetterSize(s, p) * 0.5 > dist;
}

double WheelGeometry::PointerDistance(QPoint p) const {
    const PointerAngle pa = pointerAngle(p);
    if (PointerApex / pa.c >= pa.d)
        return std::sqrt(
            std::max(0.0, PointerApex * PointerApex + pa.d * pa.d - 2 * pa.d * PointerApex * pa.c));
    // Outside the disc or within a pointer's half angle, the free distance is 0.
    if (R > pa.d && pa.off > PointerHalfAngle)
        return std::min(R - pa.d, std::sin(pa.off - PointerHalfAngle) * pa.d);
    return 0;
}

void WheelGeometry::ComputeMinSizeAdjust(Session& s) const {
    // Without a scale there is no smallest size; leave the adjustment alone.
    if (!(PxPerArcmin > 0))
        return;
    // The factor that makes a 5-minute letter 10 pixels: at 0.5 pixels per minute it is 10 / 2.5 =
    // 4; if no ladder step reaches it, the raw value and the old MinSizeStep stay.
    s.MinSizeAdjust = static_cast<float>(10 / (5 * PxPerArcmin));
    for (int k = 1; k <= NumSizeSteps; ++k) {
        if (s.SizeSteps[k - 1] >= s.MinSizeAdjust) {
            s.MinSizeAdjust = s.SizeSteps[k - 1];
            s.MinSizeStep = static_cast<uint8_t>(k);
            break;
        }
    }
    s.SizeAdjust = s.MinSizeAdjust;
    s.SizeStep = s.MinSizeStep;
    // A test stores the factor its letters are drawn with.
    s.TestSizeAdjust = s.SizeAdjust;
}

QPoint WheelGeometry::NodePixel(int spoke, int ring) const {
    // Out-of-range indices return the centre instead of reading past Node.
    if (spoke < 1 || spoke > MaxSpokes || ring < 0 || ring > MaxRings)
        return QPoint(CX, CY);
    return Node[spoke][ring];
}

} // namespace zeltran
