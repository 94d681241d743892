#pragma once
// The layout of one wheel window: degrees of visual angle to pixels and back,
// the ring and node pixels, the fixation pointers and the fixation mark.
// A plain value: the test screen, the results map, the printed page and the
// simulated screen each keep their own.

#include "Session.h"

#include <QPoint>

#include <array>
#include <cstdint>

namespace zeltran {

// Nearest integer, halves to the even neighbour (the rounding used for every
// pixel of the wheel). NaN gives 0 and values beyond the int range the
// nearest bound, so that a degenerate layout never overflows.
int RoundEven(double x);
// Toward zero, with the same guards.
int TruncInt(double x);

// A direction (degrees counter-clockwise from the right, [0, 360)) and an
// eccentricity (degrees from fixation).
struct PolarPos {
    float Direction = 0;
    float Eccentric = 0;
};

class WheelGeometry {
public:
    WheelGeometry();

    // Layout for a client area: derives the shared angles (ComputeWheelGeometry),
    // centres the wheel, resets the pointers, takes the test field of the
    // settings in force (FieldSize := MaxEccent, WheelSize := WheelAngl) and
    // computes the scales.
    void ComputeGeometry(Session& s, int clientWidth, int clientHeight);
    // The scale part of the layout, for windows that set MinSide, CX, CY, R
    // and the pointers themselves. Reads the test field and grid from s.
    void ComputeScales(const Session& s);
    void SetPointers(uint8_t count, double start);

    // Letter height in pixels for a stimulus centred at p (reads SizeAdjust
    // and ConstLetSize, which change between layouts).
    int LetterSize(const Session& s, QPoint p) const;
    QPoint PolarToPixel(double direction, double eccentricity) const;
    PolarPos PixelToPolar(QPoint p) const;
    PolarPos NodeToPolar(int spoke, int ring) const;
    // The node nearest to a pixel: spoke by the nearest spoke angle, ring by
    // the nearest ring radius (a tie goes outward); the centre is (1, 0).
    TGridPoint PixelToNode(QPoint p) const;
    // Rotates (x, y) about the centre by a screen angle in radians.
    QPoint RotatePoint(int x, int y, double angle) const;
    // Would a stimulus at p touch a pointer (with a margin around each).
    bool PointerOverlap(const Session& s, QPoint p) const;
    // Free distance from p to the nearest pointer or to the rim; 0 when p
    // lies on a pointer, in its margin or outside the disc.
    double PointerDistance(QPoint p) const;
    // Smallest size adjustment that keeps a 5-minute letter at 10 pixels,
    // snapped up onto the size ladder; becomes the adjustment in force.
    void ComputeMinSizeAdjust(Session& s) const;
    // Node pixel with bounds checks: spoke 1..16, ring 0..10; the centre otherwise.
    QPoint NodePixel(int spoke, int ring) const;

    // The layout. Names follow the rest of the program.
    uint16_t MinSide = 0;
    int32_t CX = 0;
    int32_t CY = 0;
    int32_t R = 0;
    double PxPerArcmin = 0;
    uint16_t BaseLetterPx = 0; // a letter of 5 minutes of arc
    uint16_t MaxLetterPx = 0;  // the letter at the outermost ring
    double MaxLetterArcmin = 0;
    int32_t LabelSize = 0;
    uint8_t PointerCount = 8;
    double PointerStart = 0;                 // radians, screen angle (clockwise), kept in [0, 2π]
    double PointerSpacing = 0;               // 2π / PointerCount
    double PointerApex = 0;                  // distance of each pointer tip from the centre
    std::array<float, MaxRings + 1> RingR{}; // pixels, 0..NumRings
    std::array<std::array<QPoint, MaxRings + 1>, MaxSpokes + 1> Node{}; // [spoke 1..][ring 0..]
    int32_t FixOuter = 0;                                               // half a degree
    int32_t FixInner = 0;                                               // 5 minutes of arc

    // The session values the scales were computed from.
    float FieldSize = 0;
    float WheelSize = 0;
    int NumSpokes = 0;
    int NumRings = 0;
    double SpokeStep = 0;
    double EighthStep = 0;
    double PointerHalfAngle = 0;
    double CosEighthStep = 1;

private:
    // Steps shared by PointerOverlap and PointerDistance.
    struct PointerAngle {
        double d;   // distance from the centre
        double off; // angle to the nearest pointer axis
        double c;   // max(0.01, cos off)
    };
    PointerAngle pointerAngle(QPoint p) const;
    double outerRing() const;
};

} // namespace zeltran
