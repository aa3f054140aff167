/*
 * Checks Decimal as an exact number type: arithmetic without binary rounding, at least 38
 * significant digits, and division by zero that yields zero. Further tests cover comparison and
 * hashing by value and the texts that parsing accepts or refuses. Values are mostly built from
 * text, because a double literal would bring in the very rounding that is being ruled out.
 */
#include "fernhold/support/Decimal.h"

#include <gtest/gtest.h>

#include "support/Literals.h"

#include <string>
#include <vector>

namespace fernhold {
namespace {

using testing::dec;

TEST(DecimalTest, SumsOfDecimalTextsStayExact) {
    Decimal tenth = dec("0.1");
    Decimal sum;
    // Ten additions of a binary 0.1 would end just below 1, so repeated adding exposes any inexact
    // step.
    for (int i = 0; i < 10; ++i) {
        sum += tenth;
    }
    EXPECT_EQ(sum, Decimal(1));
    EXPECT_EQ(sum.toString(), "1");

    // The binary sum of the same amounts is not exact; the decimal one is.
    EXPECT_EQ(dec("0.1") + dec("0.2"), dec("0.3"));
    EXPECT_EQ(dec("8.9845000000") * Decimal(12), dec("107.814"));
}

TEST(DecimalTest, HoldsAtLeastThirtyEightSignificantDigits) {
    // Leading zeros after the point do not count as significant digits, so the second text has 50
    // decimal places but only 32 digits to hold.
    const std::vector<std::string> texts = {
        "12345678901234567890.123456789012345678",
        "0.00000000000000000012345678901234567890123456789012",
        "-99999999999999999999999999999999999999",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(dec(text).toString(), text);
    }
    // A one in the last of 38 places still changes the value and survives a sum.
    Decimal a = dec("1234567890123456789012345678901234567.8");
    Decimal b = dec("0.1");
    EXPECT_NE(a + b, a);
    EXPECT_EQ((a + b).toString(), "1234567890123456789012345678901234567.9");
}

TEST(DecimalTest, QuotientsThatEndWithinTheDigitsAreExact) {
    struct Case {
        const char* dividend;
        const char* divisor;
        const char* quotient;
    };
    // Endless quotients are rounded, not cut off: 2/3 ends in 7, while 1/3 ends in 3.
    const Case cases[] = {
        {"81.84", "744", "0.11"},
        {"7.44", "744", "0.01"},
        {"5.5365", "745", "0.00743154362416107382550335570469798657718120805369128"},
        {"19", "100", "0.19"},
        {"-3", "8", "-0.375"},
        {"1", "3", "0.333333333333333333333333333333333333333333333333333"},
        {"2", "3", "0.666666666666666666666666666666666666666666666666667"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dividend) + " / " + c.divisor);
        EXPECT_EQ(dec(c.dividend) / dec(c.divisor), dec(c.quotient));
    }
    // 7.44 * 11 is 81.84, and 81.84 / 744 is exactly 0.11, so multiplying by 744 again loses
    // nothing.
    EXPECT_EQ(dec("7.44") * Decimal(11) / Decimal(744) * Decimal(744), dec("81.84"));
    EXPECT_EQ(dec("5") / Decimal(0), Decimal(0));
    const Decimal third = Decimal(1) / Decimal(3);
    // The text carries every digit of a rounded quotient, so parsing it gives back the same value.
    EXPECT_EQ(dec(third.toString()), third);
}

TEST(DecimalTest, ComparesNumericallyAndHashesAlikeWhenEqual) {
    const std::vector<std::pair<std::string, std::string>> equal = {
        {"1.50", "1.5"}, {"0", "-0"}, {"0.000", "0"}, {"1e2", "100"}, {"+7", "7.0"}, {".5", "0.50"},
    };
    for (const auto& [a, b] : equal) {
        SCOPED_TRACE(a + " vs " + b);
        EXPECT_EQ(dec(a), dec(b));
        // Hashed containers need equal values to have equal hashes, so 1.50 and 1.5 must not be
        // hashed by their spelling.
        EXPECT_EQ(std::hash<Decimal>()(dec(a)), std::hash<Decimal>()(dec(b)));
    }
    // Compared as text, "10" would come before "2"; these pairs show that the order is numeric.
    EXPECT_LT(dec("2"), dec("10"));
    EXPECT_LT(dec("-10"), dec("-2"));
    EXPECT_GT(dec("0.10000000000000000000000000000000000001"), dec("0.1"));
    EXPECT_NE(dec("1.5"), dec("1.05"));
}

TEST(DecimalTest, ReadsOnlyThePosixForm) {
    const std::vector<std::pair<std::string, std::string>> accepted = {
        {"+1.5", "1.5"},   {"-0.25", "-0.25"},
        {".5", "0.5"},     {"5.", "5"},
        {"1E3", "1000"},   {"2.5e-2", "0.025"},
        {"007.10", "7.1"}, {"1e128", "1" + std::string(128, '0')},
    };
    for (const auto& [text, plain] : accepted) {
        SCOPED_TRACE(text);
        auto value = Decimal::parse(text);
        ASSERT_TRUE(value.has_value());
        // Output uses no exponent and drops needless zeros and signs: 1E3 becomes 1000 and 007.10
        // becomes 7.1.
        EXPECT_EQ(value->toString(), plain);
    }
    // The exponent limit shows here: 1e128 is accepted above, 1e129 is refused. Surrounding
    // spaces, a decimal comma and an exponent without digits also make the whole text fail instead
    // of being read in part.
    const std::vector<std::string> refused = {
        "",   " 1", "1 ", "1,5",   "abc", "inf", "nan",   "0x10",
        "1e", ".",  "-",  "1.2.3", "1e+", "12a", "1e129", "1e-999999",
    };
    for (const auto& text : refused) {
        EXPECT_FALSE(Decimal::parse(text).has_value()) << "\"" << text << "\"";
    }
}

}  // namespace
}  // namespace fernhold
