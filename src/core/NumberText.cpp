/*
 * Turns a double into its general-format text. NaN, infinities and zero get fixed texts. Any other
 * magnitude is printed once in scientific notation, and its mantissa digits and exponent are taken
 * from that text. Trailing zeros are dropped and the digits are laid out in fixed or E notation
 * depending on the exponent's range.
 */
#include "NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace zeltran {

QString GeneralText(double value) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");
    // Fifteen significant digits as d.dddddddddddddde±x; printf rounds once,
    // so the digits and the exponent agree (9.99999999999999951 gives 1e+01).
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    const std::string text(buf);
    const auto e = text.find('e');
    // For 63.1 the text is "6.31000000000000e+01", so digits is "631000000000000" and the exponent
    // is 1; trimmed to "631", it splits after exponent+1 digits into "63.1".
    std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
    const int exponent = std::atoi(text.c_str() + e + 1);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = value < 0 ? "-" : "";
    if (exponent >= -5 && exponent <= 14) {
        if (exponent < 0) {
            // 0.00001 gives exponent -5 and digits "1": four zeros after the point, then the
            // digit.
            out += "0." + std::string(size_t(-exponent - 1), '0') + digits;
        } else if (size_t(exponent) + 1 >= digits.size()) {
            // 1500 gives digits "15" and exponent 3, so two zeros are padded to "1500" with no
            // point.
            out += digits + std::string(size_t(exponent) + 1 - digits.size(), '0');
        } else {
            out +=
                digits.substr(0, size_t(exponent) + 1) + "." + digits.substr(size_t(exponent) + 1);
        }
    } else {
        out += digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        out += "E" + std::to_string(exponent);
    }
    return QString::fromLatin1(out.c_str());
}

} // namespace zeltran
