/*
 * Converts a letter height and a viewing distance into an angle; LetterLogMAR builds on
 * LetterArcmin and fails exactly when it does.
 */
#include "VisualAngle.h"

#include <QtMath>

#include <cmath>

namespace zeltran {

std::optional<double> LetterArcmin(double letterMM, double distanceCm) {
    if (!(distanceCm > 0) || !(letterMM > 0) || !std::isfinite(letterMM) ||
        !std::isfinite(distanceCm))
        return std::nullopt;
    // For example, 7.3 mm at 500 cm gives atan(0.00146) ≈ 0.0837°, which is about 5.0 arcmin.
    return qRadiansToDegrees(std::atan(0.1 * letterMM / distanceCm)) * 60.0;
}

std::optional<double> LetterLogMAR(double letterMM, double distanceCm) {
    const std::optional<double> arcmin = LetterArcmin(letterMM, distanceCm);
    if (!arcmin)
        return std::nullopt;
    return std::log10(*arcmin / 5.0);
}

} // namespace zeltran
