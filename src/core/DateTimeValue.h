#pragma once
// The date-time value used by the settings and exchange files: days since
// 30 December 1899 as a real number, its fraction the time of day.

#include <QDate>
#include <QDateTime>

namespace zeltran {

inline constexpr double NoDateValue = 0; // how an empty date is written

QDateTime DateTimeFromDays(double days);
double DaysFromDateTime(const QDateTime& value);
// The date part only; an invalid date for a value that is not finite or is
// out of the calendar's range.
QDate DateFromDays(double days);
double DaysFromDate(const QDate& date); // 0 for an invalid date

} // namespace zeltran
