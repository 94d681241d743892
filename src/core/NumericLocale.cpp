/*
 * Resets only the C library's numeric category to the "C" locale.
 */
#include "NumericLocale.h"

#include <clocale>

namespace zeltran {

void UsePointAsDecimalSeparator() {
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace zeltran
