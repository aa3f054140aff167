/*
 * Checks, against fixed expected results, how text is read into integers and doubles, how a query
 * component is percent-encoded, and how bytes are written as hex. The two number tests walk tables
 * in which an empty optional means that the text must be refused, so a refusal can't be confused
 * with a parsed zero. The tests share no data, but the locale test changes a process-wide setting
 * and puts it back at its end.
 */
#include <gtest/gtest.h>

#include "support/EnvironmentSkip.h"

#include <cmath>
#include <limits>
#include <string>

#include "fernhold/support/Hex.h"
#include "fernhold/support/Parsing.h"
#include "fernhold/support/PercentEncoding.h"

namespace fernhold {
namespace {

TEST(ParsingTest, StrictIntegers) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // The limits come in pairs: 9223372036854775807 is accepted and one more is refused rather
    // than clamped or wrapped, and likewise at the negative end.
    const Case cases[] = {
        {"0", 0},
        {"+42", 42},
        {"-42", -42},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseInt64(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(ParsingTest, WholeTextDoubles) {
    // What the C library's strtod reads in the C locale when the whole text is the number.
    const double inf = std::numeric_limits<double>::infinity();
    const double smallest = std::numeric_limits<double>::denorm_min();
    struct Case {
        const char* text;
        std::optional<double> value;  // absent: refused; NaN: any NaN
    };
    // Rounding is to nearest, ties to even: 9007199254740993 lies halfway between two doubles and
    // gives 9007199254740992, while the long 1.000... text is just above a halfway point and
    // rounds up. At the bottom, 0x1p-1075 is exactly half the smallest denormal and gives zero,
    // but 2.5e-324 is slightly more than half and gives the denormal.
    const Case cases[] = {
        {"1.5", 1.5},
        {"-2e3", -2000.0},
        {"+7", 7.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"-.5", -0.5},
        {"1E+5", 100000.0},
        {"0001", 1.0},
        {"-0", -0.0},
        {"9007199254740993", 9007199254740992.0},
        {"1.00000000000000011102230246251565404236316680908203126", 1.0000000000000002},
        // Hexadecimal, after an optional sign.
        {"0x1p4", 16.0},
        {"-0X1P+4", -16.0},
        {"+0x.8", 0.5},
        {"0x10", 16.0},
        {"0x1p-1074", smallest},
        // Words, in any case.
        {"inf", inf},
        {"-Infinity", -inf},
        {"+INF", inf},
        {"nan", std::numeric_limits<double>::quiet_NaN()},
        {"-NaN(7)", std::numeric_limits<double>::quiet_NaN()},
        // Beyond the range of a double: an infinity, zero or the smallest denormal.
        {"1e999", inf},
        {"-1.7976931348623159e308", -inf},
        {"0x1p1024", inf},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"2.5e-324", smallest},
        {"0x1p-1075", 0.0},
        // Refused.
        {"", std::nullopt},
        {" 1", std::nullopt},
        {"\t1", std::nullopt},
        {"1 ", std::nullopt},
        {"1,5", std::nullopt},
        {"abc", std::nullopt},
        {"1.5x", std::nullopt},
        {".", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"-+1", std::nullopt},
        {"++1", std::nullopt},
        {"--1", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"0x", std::nullopt},
        {"0xp3", std::nullopt},
        {"0x1p", std::nullopt},
        {"0x-1", std::nullopt},
        {"0xinf", std::nullopt},
        {"0x0x1", std::nullopt},
        {"infin", std::nullopt},
        {"nan(", std::nullopt},
        {"nan(a b)", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const auto parsed = parseDouble(c.text);
        // Fatal on a mismatch, because the checks below dereference both optionals.
        ASSERT_EQ(parsed.has_value(), c.value.has_value());
        if (!c.value) {
            continue;
        }
        // NaN compares unequal even to itself, so it needs its own test. The table holds the same
        // NaN for both signs, so the expected sign is taken from the text.
        if (std::isnan(*c.value)) {
            EXPECT_TRUE(std::isnan(*parsed));
            EXPECT_EQ(std::signbit(*parsed), c.text[0] == '-');
        } else {
            EXPECT_EQ(*parsed, *c.value);
            // -0.0 == 0.0 holds, so only the sign bit tells "-0" from "0".
            EXPECT_EQ(std::signbit(*parsed), std::signbit(*c.value));
        }
    }
    // A number may end where the view ends, inside a longer text.
    EXPECT_EQ(parseDouble(std::string_view("2.5e1x", 5)), 25.0);
    // The view stops after "0x1p", so the 4 that follows in memory must not complete the exponent.
    EXPECT_EQ(parseDouble(std::string_view("0x1p4", 4)), std::nullopt);
    EXPECT_EQ(parseDouble(std::string_view("1\0", 2)), std::nullopt);
}

TEST(ParsingTest, DoublesIgnoreTheUserLocale) {
    // A locale with a decimal comma must not change how numbers are read.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, since a later setlocale call may overwrite the string that the pointer refers to.
    std::string saved = previous ? previous : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
        CORVANE_SKIP_WITHOUT("no German locale on this machine");
    }
    // Non-fatal checks, so that a failure still reaches the line that restores the locale.
    EXPECT_EQ(parseDouble("1.5"), 1.5);
    EXPECT_EQ(parseDouble("1,5"), std::nullopt);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(PercentEncodingTest, QueryComponents) {
    EXPECT_EQ(percentEncodeQueryComponent("started:desc"), "started:desc");
    EXPECT_EQ(percentEncodeQueryComponent("a+b c&d=e#f,g/h"), "a%2Bb%20c%26d%3De%23f,g/h");
    // Encoding works on UTF-8 bytes: one character of two bytes becomes two escapes.
    EXPECT_EQ(percentEncodeQueryComponent("ü"), "%C3%BC");
    EXPECT_EQ(percentEncodeQueryComponent("web-1_a.b~c"), "web-1_a.b~c");
    EXPECT_EQ(percentEncodeQueryComponent("a b?\r\n"), "a%20b?%0D%0A");
}

TEST(HexTest, LowercaseTwoDigitsPerByte) {
    // The explicit length keeps the leading zero byte, which would otherwise end the string at
    // once.
    EXPECT_EQ(hex(std::string_view("\x00\x0f\xab\xff", 4)), "000fabff");
    EXPECT_EQ(hex(std::string_view()), "");
}

}  // namespace
}  // namespace fernhold
