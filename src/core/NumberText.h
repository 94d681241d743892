#pragma once
// Texts of stored numbers as the program shows and exchanges them: always
// with a point, whatever the locale.

#include <QString>

namespace zeltran {

// The general number format: the shortest text of the value rounded to 15
// significant digits, in fixed notation ("63.1", "1", "-0.25", "0.00001")
// unless its decimal exponent is below -5 or above 14, then scientific
// ("1.5E-7", "2E20"). "NAN", "INF" and "-INF" for values that are not finite.
QString GeneralText(double value);

} // namespace zeltran
