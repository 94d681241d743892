// The general number text of stored values.

#include "NumberText.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

using namespace zeltran;

TEST(NumberText, GeneralTextIsShortestWithFifteenDigits) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {57.3, "57.3"},
        {-1.25, "-1.25"},
        {0.25, "0.25"},
        {36526, "36526"},
        {63.099998474121094, "63.0999984741211"}, // a float widened: 15 digits
        {0.1 + 0.2, "0.3"},
        {1e14, "100000000000000"},
        {1e15, "1E15"},
        {123456789012345678.0, "1.23456789012346E17"},
        {0.00001, "0.00001"},
        {0.000001, "1E-6"},
        {-1.5e-7, "-1.5E-7"},
        {9.9999999999999999, "10"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GeneralText(c.value), QString::fromLatin1(c.text)) << c.text;
    // The same texts on a desktop whose language writes a decimal comma.
    zeltran::test::CommaLocale comma;
    ASSERT_TRUE(comma.ok()) << "de_DE.UTF-8 is not installed: run scripts/setup";
    for (const auto& c : cases)
        EXPECT_EQ(GeneralText(c.value), QString::fromLatin1(c.text)) << c.text << ", comma locale";
}

// The application object takes the desktop's locale; the process puts the
// number format back, so that whatever uses the C library's conversions
// writes and reads a point (run also under de_DE.UTF-8 by CTest).
TEST(NumericLocale, TheProcessWritesAndReadsAPoint) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", 4.5);
    EXPECT_STREQ(buf, "4.50");
    EXPECT_DOUBLE_EQ(std::strtod("4.5", nullptr), 4.5);
}
