#pragma once
// Ties the wheel's measured size on the glass to the viewing distance.

#include "Session.h"

#include <QString>

namespace zeltran {

// Below this the subject would sit with the nose on the screen: such a
// calibration is refused.
inline constexpr double MinViewerDist = 5.0; // cm

// The distance at which a disc of diameter wheelDiam (cm) has an angular
// radius of wheelAngl degrees: (wheelDiam / 2) / tan(wheelAngl).
double ViewingDistance(double wheelDiam, double wheelAngl);

// Takes the diameter typed in the calibration window (a decimal comma as
// well as a point), kept with one decimal. A number sets
// WheelDiam, ViewerDist and SessionChanged and returns true; any other
// text, or a number too large to keep, changes nothing and returns false
// (the box is then emptied).
bool AcceptMeasuredDiameter(Session& s, const QString& text);

// The calibration window may close only with a usable viewing distance.
inline bool CalibrationUsable(const Session& s) {
    return s.ViewerDist >= MinViewerDist;
}

// The diameter as the calibration window shows it: one decimal, four wide.
QString FormatDiameter(double wheelDiam);

} // namespace zeltran
