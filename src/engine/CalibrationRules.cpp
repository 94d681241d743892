#include "CalibrationRules.h"

#include "SessionFile.h"
#include "TypedNumber.h"

#include <QtMath>

#include <cmath>

namespace zeltran {

double ViewingDistance(double wheelDiam, double wheelAngl) {
    const double a = qDegreesToRadians(wheelAngl);
    return wheelDiam * 0.5 * std::cos(a) / std::sin(a);
}

bool AcceptMeasuredDiameter(Session& s, const QString& text) {
    const auto diam = ParseTypedReal(text);
    if (!diam)
        return false;
    // A value that does not fit the settings file's numbers would make the
    // next start-up fail: it counts as no number at all. Diameter and
    // distance are kept with the one decimal the settings file has, so that
    // the next session starts with the calibration in force now.
    const float diameter = AsSessionIniKeepsIt(float(*diam), SessionIniGeometryDecimals);
    const float distance = AsSessionIniKeepsIt(float(ViewingDistance(diameter, s.WheelAngl)),
                                               SessionIniGeometryDecimals);
    if (!std::isfinite(diameter) || !std::isfinite(distance))
        return false;
    s.WheelDiam = diameter;
    s.ViewerDist = distance;
    s.SessionChanged = true;
    return true;
}

QString FormatDiameter(double wheelDiam) {
    return QString::asprintf("%4.1f", wheelDiam);
}

} // namespace zeltran
