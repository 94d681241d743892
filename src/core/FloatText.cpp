#include "FloatText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace zeltran {

QString FloatText(float value) {
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // Fixed notation without a precision is the shortest round trip; the
    // largest float needs 39 digits before the point, the smallest
    // denormal 45 after it.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (r.ec != std::errc())
        return QString::number(double(value), 'g', 9);
    return QString::fromLatin1(buf, r.ptr - buf);
}

double FloatAsDecimal(float value) {
    if (!std::isfinite(value))
        return double(value);
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (r.ec != std::errc())
        return double(value);
    double d = 0;
    std::from_chars(buf, r.ptr, d);
    return d;
}

} // namespace zeltran
