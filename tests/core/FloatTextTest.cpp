/*
 * Checks that FloatText writes a float as the decimal it was typed as, with no exponent and
 * reading back to the same float. It also checks that FloatAsDecimal gives the double that this
 * text stands for. Last, it checks that the DateTimeValue functions turn day counts into dates and
 * back, with day 0 being 30 December 1899 and the fraction of a day being the time of day.
 */
#include "FloatText.h"
#include "DateTimeValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace zeltran;

TEST(FloatText, ShowsTheValueAsTyped) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {63.1f, "63.1"},           {57.3f, "57.3"},   {0.25f, "0.25"},
        {1.59459f, "1.59459"},     {-1.25f, "-1.25"}, {0.1f, "0.1"},
        {1e-5f, "0.00001"},        {100.0f, "100"},   {0.0f, "0"},
        {12.5f, "12.5"},           {8.0f, "8"},       {3.3333333f, "3.3333333"},
        {16777216.0f, "16777216"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FloatText(c.value), QString::fromLatin1(c.text)) << c.text;
        // FloatAsDecimal must equal the double read from the same text, so 63.1f gives exactly
        // 63.1 rather than the float's wider binary value.
        EXPECT_EQ(FloatAsDecimal(c.value), QString::fromLatin1(c.text).toDouble()) << c.text;
    }
}

TEST(FloatText, NeverAnExponentAndAlwaysTheSameFloatBack) {
    // A fixed seed gives every run the same 20000 bit patterns; the NaN and infinity patterns
    // among them are skipped.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<uint32_t> bits;
    for (int i = 0; i < 20000; ++i) {
        const uint32_t b = bits(rng);
        float f;
        std::memcpy(&f, &b, sizeof f);
        if (!std::isfinite(f))
            continue;
        const QString t = FloatText(f);
        ASSERT_FALSE(t.contains(QLatin1Char('e'))) << qPrintable(t);
        bool ok = false;
        ASSERT_EQ(t.toFloat(&ok), f) << qPrintable(t);
        ASSERT_TRUE(ok) << qPrintable(t);
        // The 64-bit value it stands for narrows back to the same float.
        ASSERT_EQ(float(FloatAsDecimal(f)), f) << qPrintable(t);
    }
    // The largest float, written without an exponent, takes 39 characters.
    EXPECT_EQ(FloatText(std::numeric_limits<float>::max()).size(), 39);
    EXPECT_EQ(FloatText(std::numeric_limits<float>::quiet_NaN()), QStringLiteral("nan"));
    EXPECT_EQ(FloatText(-std::numeric_limits<float>::infinity()), QStringLiteral("-inf"));
}

TEST(DateTimeValue, DaysSinceTheEpoch) {
    EXPECT_EQ(DateFromDays(0), QDate(1899, 12, 30));
    EXPECT_EQ(DateFromDays(36526), QDate(2000, 1, 1));
    // The fraction .75 of a day is 18:00, and DateFromDays drops it.
    EXPECT_EQ(DateFromDays(45658.75), QDate(2025, 1, 1));
    EXPECT_EQ(DateTimeFromDays(45658.75), QDateTime(QDate(2025, 1, 1), QTime(18, 0)));
    // Below the epoch the fraction is still the time of day.
    EXPECT_EQ(DateTimeFromDays(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_DOUBLE_EQ(DaysFromDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    EXPECT_DOUBLE_EQ(DaysFromDate(QDate(2000, 1, 1)), 36526);
    EXPECT_DOUBLE_EQ(DaysFromDate(QDate()), 0);
    // NaN, and a day count far beyond any date, both give an invalid date.
    EXPECT_FALSE(DateFromDays(std::nan("")).isValid());
    EXPECT_FALSE(DateFromDays(1e300).isValid());
    const QDateTime t(QDate(1987, 6, 5), QTime(4, 3, 2));
    EXPECT_EQ(DateTimeFromDays(DaysFromDateTime(t)), t);
}
