/*
 * Converts between Qt dates and the real-number day count. The date comes from truncating toward
 * zero, and the time of day comes from the magnitude of the fraction, so negative values mirror
 * positive ones around each whole day.
 */
#include "DateTimeValue.h"

#include <algorithm>
#include <cmath>

namespace zeltran {

namespace {
const QDate Epoch(1899, 12, 30);
constexpr double MaxDays = 2958465.0; // 31/12/9999
} // namespace

QDate DateFromDays(double days) {
    if (!std::isfinite(days) || std::fabs(days) > MaxDays + 1)
        return {};
    // The integer part counts days, also below the epoch; the fraction is the
    // time of day whatever the sign.
    return Epoch.addDays(static_cast<qint64>(std::trunc(days)));
}

QDateTime DateTimeFromDays(double days) {
    const QDate d = DateFromDays(days);
    if (!d.isValid())
        return {};
    const double frac = std::fabs(days - std::trunc(days));
    // Example: -1.25 truncates to -1, giving 29 Dec 1899, and the fraction 0.25 gives 21600000 ms,
    // which is 06:00. The cap at the last millisecond keeps a fraction that rounds up to a full
    // day on the same date.
    const qint64 ms = std::min<qint64>(std::llround(frac * 86400000.0), 86399999);
    return QDateTime(d, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

double DaysFromDate(const QDate& date) {
    if (!date.isValid())
        return NoDateValue;
    return double(Epoch.daysTo(date));
}

double DaysFromDateTime(const QDateTime& value) {
    if (!value.isValid())
        return NoDateValue;
    const double day = DaysFromDate(value.date());
    const double frac = value.time().msecsSinceStartOfDay() / 86400000.0;
    return day < 0 ? day - frac : day + frac;
}

} // namespace zeltran
