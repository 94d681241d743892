#pragma once
// Decimal text of the values the session keeps as 32-bit floats.

#include <QString>

namespace zeltran {

// The shortest plain decimal (no exponent) that reads back as the same 32-bit
// value: 63.1f gives "63.1", never "63.0999984741211". NaN and infinities give
// "nan", "inf" and "-inf".
QString FloatText(float value);

// The 64-bit value nearest to FloatText(value): what a store or a file should
// hold for a 32-bit session value, so that it shows as typed.
double FloatAsDecimal(float value);

} // namespace zeltran
