// Amount texts: the canonical machine form and the grouped display form,
// including texts that are not numbers, huge exponents and huge inputs.
#include "billing/payments/decimal_number.h"
#include "billing/payments/money_formats.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace tavin;

namespace {

// One row of a table. Both texts are UTF-8 literals, and the input is printed when a row fails.
struct Case {
    const char *input;
    const char *expected;
};

TEST(MoneyFormats, NormalizeCutsTowardZeroOnTheDigits)
{
    // Further digits are cut, not rounded: 12.349 gives 12.34 and -1.239 gives -1.23. One comma
    // may stand for the point, outer spaces are dropped, but a space inside makes the text no
    // number. Zero loses its minus sign. Exponents are applied first, so 0.000123e4 is 1.23.
    // Thirty integer digits are still accepted, 31 give 0.00.
    const Case cases[] = {
        {" 500 ", "500.00"},
        {"1,5", "1.50"},
        {"12.345", "12.34"},
        {"12.349", "12.34"},
        {"19.99", "19.99"},
        {"0.29", "0.29"},
        {"-1.239", "-1.23"},
        {"1e3", "1000.00"},
        {"", "0.00"},
        {"word", "0.00"},
        {"1,2,3", "0.00"},
        {"-0.001", "0.00"},
        {"-0", "0.00"},
        {"1e999999999", "0.00"},
        {"1e-999999999", "0.00"},
        {".5", "0.50"},
        {"5.", "5.00"},
        {"+7", "7.00"},
        {"Infinity", "0.00"},
        {"NaN", "0.00"},
        {"-Infinity", "0.00"},
        {"\u0661\u0662\u0663", "0.00"}, // Arabic-Indic 123
        {"1.5e-1", "0.15"},
        {"125E-2", "1.25"},
        {"0.000123e4", "1.23"},
        {".", "0.00"},
        {"e5", "0.00"},
        {"1e", "0.00"},
        {"00012.50", "12.50"},
        {"1 000", "0.00"},
        {"0x10", "0.00"},
        {"1e99999999999999999999999", "0.00"},
        {"123456789012345678901234567890.129", "123456789012345678901234567890.12"},
        {"1234567890123456789012345678901", "0.00"}, // 31 integer digits
    };
    for (const auto &c : cases)
        EXPECT_EQ(normalizeMoneyAmount(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(MoneyFormats, HugeInputsAreReadInLinearTime)
{
    // Each text has more than 102,400 characters. The sevens exceed the digit limit and the
    // fraction is cut to zero, while leading zeros do not count, so the last one still reads as
    // 42.5.
    const QString digits(100 * 1024, u'7');
    const QString fraction = QStringLiteral("0.") + QString(100 * 1024, u'0') + u'1';
    const QString manyZeros = QString(100 * 1024, u'0') + QStringLiteral("42.5");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(normalizeMoneyAmount(digits), "0.00");
    EXPECT_EQ(normalizeMoneyAmount(fraction), "0.00");
    EXPECT_EQ(normalizeMoneyAmount(manyZeros), "42.50");
    EXPECT_EQ(formatRubles(digits), "0,00");
    // The bound is generous for four linear passes, but work growing with the square of the length
    // would break it. The steady clock is not moved by changes of the system time.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(MoneyFormats, FormatRublesGroupsByThree)
{
    // The minus sign does not count as a digit when grouping, so -123 stays whole and -100000
    // becomes "-100 000,00". Kopecks are cut as in the normal form.
    const Case cases[] = {
        {"1234.5", "1 234,50"},   {"1000000.567", "1 000 000,56"},
        {"999", "999,00"},        {"0", "0,00"},
        {"100000", "100 000,00"}, {"-1234.5", "-1 234,50"},
        {"-123", "-123,00"},      {"-100000", "-100 000,00"},
        {"1,5", "1,50"},          {"word", "0,00"},
        {"-0.004", "0,00"},       {"12", "12,00"},
        {"1234", "1 234,00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatRubles(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(DecimalNumber, RoundsHalfAwayFromZeroWhenAsked)
{
    // Ties move away from zero on both sides: 2.345 becomes 2.35 and -2.345 becomes -2.35. In
    // 99.995 the carry runs through to the integer part and adds a digit.
    const Case cases[] = {
        {"2.345", "2.35"}, {"2.344", "2.34"},  {"-2.345", "-2.35"}, {"99.995", "100.00"},
        {"0.005", "0.01"}, {"0.0049", "0.00"}, {"-0.004", "0.00"},  {"2.5", "2.50"},
    };
    for (const auto &c : cases) {
        const auto number = DecimalNumber::read(QString::fromUtf8(c.input));
        // A text that cannot be read gives no number, so the test stops here instead of
        // dereferencing nothing.
        ASSERT_TRUE(number) << c.input;
        EXPECT_EQ(number->toFixed2(DecimalNumber::Rounding::halfAwayFromZero), QString::fromUtf8(c.expected))
            << c.input;
    }
    // A zero loses its sign on reading, whereas -0.0001 stays negative until it is printed with
    // two digits.
    EXPECT_FALSE(DecimalNumber::read("-0")->isNegative());
    EXPECT_TRUE(DecimalNumber::read("-0.0001")->isNegative());
}

} // namespace
