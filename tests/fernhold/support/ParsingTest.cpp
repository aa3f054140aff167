#include <gtest/gtest.h>

#include "support/EnvironmentSkip.h"

#include <cmath>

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
    EXPECT_EQ(parseDouble("1.5"), 1.5);
    EXPECT_EQ(parseDouble("-2e3"), -2000.0);
    EXPECT_EQ(parseDouble("+7"), 7.0);
    EXPECT_TRUE(std::isinf(parseDouble("inf").value()));
    for (const char* bad : {"", " 1", "1 ", "1,5", "abc", "1.5x"}) {
        EXPECT_EQ(parseDouble(bad), std::nullopt) << '"' << bad << '"';
    }
}

TEST(ParsingTest, DoublesIgnoreTheUserLocale) {
    // A locale with a decimal comma must not change how numbers are read.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = previous ? previous : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
        CORVANE_SKIP_WITHOUT("no German locale on this machine");
    }
    EXPECT_EQ(parseDouble("1.5"), 1.5);
    EXPECT_EQ(parseDouble("1,5"), std::nullopt);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(PercentEncodingTest, QueryComponents) {
    EXPECT_EQ(percentEncodeQueryComponent("started:desc"), "started:desc");
    EXPECT_EQ(percentEncodeQueryComponent("a+b c&d=e#f,g/h"), "a%2Bb%20c%26d%3De%23f,g/h");
    EXPECT_EQ(percentEncodeQueryComponent("ü"), "%C3%BC");
    EXPECT_EQ(percentEncodeQueryComponent("web-1_a.b~c"), "web-1_a.b~c");
    EXPECT_EQ(percentEncodeQueryComponent("a b?\r\n"), "a%20b?%0D%0A");
}

TEST(HexTest, LowercaseTwoDigitsPerByte) {
    EXPECT_EQ(hex(std::string_view("\x00\x0f\xab\xff", 4)), "000fabff");
    EXPECT_EQ(hex(std::string_view()), "");
}

}  // namespace
}  // namespace fernhold
