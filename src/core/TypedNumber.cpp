/*
 * Accepts one comma or one point as the decimal separator, refusing "1.000,5", then hands a
 * point-only text to ParseReal.
 */
#include "TypedNumber.h"

#include "TextFile.h"

namespace zeltran {

std::optional<double> ParseTypedReal(const QString& text) {
    QString t = text.trimmed();
    if (t.count(QLatin1Char(',')) + t.count(QLatin1Char('.')) > 1)
        return std::nullopt;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return ParseReal(t);
}

} // namespace zeltran
