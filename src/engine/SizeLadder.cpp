/*
 * Lists the ladder of size-adjustment steps and applies the examiner's choice, keeping
 * TestSizeAdjust equal to SizeAdjust.
 */
#include "SizeLadder.h"

#include "SharedRoutines.h"

namespace zeltran {

QStringList SizeLadderTexts(const Session& s) {
    QStringList out;
    for (float step : s.SizeSteps)
        out << FormatFixed2(step);
    return out;
}

QString MinSizeWarningText(float minSizeAdjust) {
    return QStringLiteral(
               "For the current video mode resolution, the Size Adjustment\n\rmust be ") +
           FormatFixed2(minSizeAdjust) + QStringLiteral(" or more to see sharp letters in fovea");
}

bool AcceptSizeChoice(Session& s, int row) {
    // Any other row, such as −1, leaves the factor in force. SizeStep is 1-based.
    if (row >= 0 && row < NumSizeSteps) {
        s.SizeStep = uint8_t(row + 1);
        s.SizeAdjust = s.SizeSteps[row];
    }
    s.TestSizeAdjust = s.SizeAdjust;
    // The factor is kept even when below the minimum.
    return s.SizeAdjust < s.MinSizeAdjust;
}

} // namespace zeltran
