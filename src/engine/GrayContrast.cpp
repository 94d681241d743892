#include "GrayContrast.h"

#include "MessageBox.h"
#include "SessionFile.h"
#include "TextFile.h"
#include "TypedNumber.h"

#include <algorithm>
#include <cmath>

namespace zeltran {

std::optional<uint8_t> ParseGrayLevel(const QString& text) {
    const auto v = ParseInteger(text.trimmed());
    if (!v || *v < 0 || *v >= NumGrayLevels)
        return std::nullopt;
    return uint8_t(*v);
}

bool ReadLuminances(Session& s, const QStringList& cells) {
    for (int i = 0; i < NumGrayLevels && i < cells.size(); ++i) {
        const QString cell = cells[i].trimmed();
        if (cell.isEmpty())
            continue;
        const auto v = ParseTypedReal(cell);
        // A luminance beyond a float's range would be written as "inf" and
        // make the settings file unreadable.
        if (!v || !std::isfinite(float(*v))) {
            MessageBox::error(QStringLiteral("Wrong value in cell ") + QString::number(i));
            return false;
        }
        // As the settings file keeps it, so that the contrast computed now is
        // the one the next session computes.
        s.GrayLuminance[i] = AsSessionIniKeepsIt(float(*v), SessionIniLuminanceDecimals);
    }
    return true;
}

namespace {
// The measured luminance of a level, or nothing.
std::optional<double> measured(const Session& s, int level) {
    if (level < 0 || level >= NumGrayLevels || s.GrayLuminance[level] < 0)
        return std::nullopt;
    return s.GrayLuminance[level];
}
} // namespace

ContrastFigures ComputeContrast(const Session& s) {
    ContrastFigures c;
    const auto mf = measured(s, s.myForegrInd);
    const auto mb = measured(s, s.myBackgrInd);
    c.calibrated = mf && mb;
    const double lf = c.calibrated ? *mf : s.myForegrInd;
    const double lb = c.calibrated ? *mb : s.myBackgrInd;
    const double lmin = std::min(lf, lb), lmax = std::max(lf, lb);
    c.defined = lmax + lmin > 0;
    c.contrast = c.defined ? (lmax - lmin) / (lmax + lmin) : 0.0;
    if (lb > 0)
        c.weber = QString::asprintf("%.2f", (lmax - lmin) * 100 / lb);
    const QString michelson =
        c.defined ? QString::asprintf("Michelson: %.2f %% (stored)", c.contrast * 100)
                  : QStringLiteral("Michelson: undefined, both luminances are 0");
    c.caption = michelson + QStringLiteral("\r\nWeber: %1 %").arg(c.weber);
    if (!c.calibrated)
        c.caption.prepend(QStringLiteral("(non-calibrated)\r\n"));
    return c;
}

QString ApplyContrast(Session& s) {
    const ContrastFigures c = ComputeContrast(s);
    // An undefined contrast is stored as 0, the value for "not measured".
    s.Contrast = float(c.contrast);
    return c.caption;
}

} // namespace zeltran
