/*
 * Checks how price records decode from JSON text, how decoding fails, and how they are looked up
 * by location name. Most tests start from one well-formed location price, apply edits at JSON
 * pointers, dump the result to text and decode that, so the real parser runs each time. Failure
 * tests compare the start of the error description, which holds the kind of fault and the path to
 * it. The remaining tests cover the raw texts of the price kind and the plain location record,
 * which builds on the same helpers.
 */
#include "fernhold/models/Price.h"

#include <gtest/gtest.h>

#include "support/Literals.h"

#include "ModelFixtures.h"
#include "fernhold/models/Location.h"
#include "fernhold/support/JsonWriter.h"

namespace fernhold {
namespace {

using testing::edited;
using testing::remove;
using testing::set;

using testing::dec;

// Builds a new value on every call, so an edit made for one case cannot leak into the next.
nlohmann::json locationPrice() {
    return nlohmann::json::parse(R"({
        "location": "fsn1",
        "price_hourly": {"net": "0.0121000000", "gross": "0.0143990000"},
        "price_monthly": {"net": "7.5500000000", "gross": "8.9845000000"},
        "included_traffic": 21990232555520,
        "price_per_tb_traffic": {"net": "1.0000000000", "gross": "1.1900000000"}
    })");
}

TEST(PriceTest, DecodesALocationPriceWithExactAmounts) {
    auto value = JSON::decode<LocationPrice>(locationPrice().dump());
    // The fixture writes amounts with ten decimals and the expected values drop the trailing
    // zeros, so equality has to compare amounts by value: "0.0121000000" must equal 0.0121.
    LocationPrice expected{"fsn1", Price{dec("0.0121"), dec("0.014399")},
                           Price{dec("7.55"), dec("8.9845")}, 21990232555520};
    EXPECT_EQ(value, expected);
    EXPECT_EQ(value.priceMonthly.value(PriceKind::gross), dec("8.9845"));
    EXPECT_EQ(value.priceMonthly.value(PriceKind::net), dec("7.55"));
}

TEST(PriceTest, AmountFailuresTellTypeErrorsFromMalformedTexts) {
    // Rows with two edits plant two faults at once, and the expected path tells which member is
    // read first: net before gross, and location before the hourly price. Null and absent are told
    // apart as well, "Missing value" against "Missing member".
    const std::vector<testing::FailureCase> cases = {
        {"net as a number",
         {set("/price_monthly/net", 7.55)},
         "Wrong type at \"price_monthly.net\""},
        {"gross not a number",
         {set("/price_monthly/gross", "seven")},
         "Invalid value at \"price_monthly.gross\": Invalid decimal seven"},
        {"empty gross text",
         {set("/price_monthly/gross", "")},
         "Invalid value at \"price_monthly.gross\": Invalid decimal "},
        {"decimal comma",
         {set("/price_monthly/net", "7,55")},
         "Invalid value at \"price_monthly.net\": Invalid decimal 7,55"},
        {"missing net read before malformed gross",
         {remove("/price_monthly/net"), set("/price_monthly/gross", "x")},
         "Missing member at \"price_monthly.net\""},
        {"null net",
         {set("/price_monthly/net", nullptr)},
         "Missing value at \"price_monthly.net\""},
        {"no monthly price", {remove("/price_monthly")}, "Missing member at \"price_monthly\""},
        {"location before amounts",
         {remove("/location"), set("/price_hourly/net", "x")},
         "Missing member at \"location\""},
        {"hourly price of the wrong type",
         {set("/price_hourly", "0.01")},
         "Wrong type at \"price_hourly\""},
        {"included traffic as text",
         {set("/included_traffic", "1")},
         "Wrong type at \"included_traffic\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string description =
            testing::decodeFailure<LocationPrice>(edited(locationPrice(), c.edits));
        // Searching backwards from position 0 can only match at the very start, so a result of 0
        // means the description begins with the expected text.
        EXPECT_EQ(description.rfind(c.expected, 0), 0u) << description;
    }
    // The empty text gives the description alone, with nothing after it.
    std::string empty = testing::decodeFailure<LocationPrice>(
        edited(locationPrice(), {set("/price_monthly/gross", "")}));
    // The table row for the empty text matches a prefix only and would also pass with more text
    // behind it; this pins the end.
    EXPECT_TRUE(empty.ends_with("Invalid decimal ")) << empty;
}

TEST(PriceTest, OptionalFieldsAreAbsentWhenMissingOrNull) {
    // Both forms of absence must give an empty optional. The monthly price has no such leniency:
    // removing it is a failure in the table above.
    for (const auto& edit : {remove("/price_hourly"), set("/price_hourly", nullptr)}) {
        auto value = JSON::decode<LocationPrice>(edited(locationPrice(), {edit}).dump());
        EXPECT_FALSE(value.priceHourly);
    }
    auto noTraffic =
        JSON::decode<LocationPrice>(edited(locationPrice(), {remove("/included_traffic")}).dump());
    EXPECT_FALSE(noTraffic.includedTraffic);
}

TEST(PriceTest, PriceAtFindsTheFirstExactName) {
    Price one{dec("1"), dec("1.19")};
    Price two{dec("2"), dec("2.38")};
    // The two fsn1 entries carry different amounts, so a lookup that took the last match would
    // return 2 instead of 1 and fail.
    std::vector<LocationPrice> prices = {
        {"fsn1", std::nullopt, one, std::nullopt},
        {"nbg1", std::nullopt, one, std::nullopt},
        {"fsn1", std::nullopt, two, std::nullopt},
    };
    struct Case {
        std::string name;
        std::optional<Price> expected;
    };
    // A name has to match in full and in case: "FSN1", the prefix "fsn" and the empty text find
    // nothing.
    const std::vector<Case> cases = {
        {"fsn1", one},         {"nbg1", one},      {"FSN1", std::nullopt},
        {"fsn", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto found = price(prices, c.name);
        // Stops the test on a mismatch, because the expected price is dereferenced below whenever
        // something was found.
        ASSERT_EQ(found.has_value(), c.expected.has_value());
        if (found) {
            EXPECT_EQ(found->priceMonthly, *c.expected);
            EXPECT_EQ(found->location, c.name);
        }
    }
    EXPECT_FALSE(price({}, "fsn1"));
}

TEST(PriceTest, PriceKindReadsAndWritesItsRawText) {
    for (PriceKind kind : allPriceKinds) {
        EXPECT_EQ(JSON::decode<PriceKind>(nlohmann::json(std::string(rawValue(kind))).dump()),
                  kind);
        nlohmann::ordered_json json = toJson(kind);
        EXPECT_EQ(json, std::string(rawValue(kind)));
    }
    EXPECT_EQ(rawValue(PriceKind::gross), "gross");
    // Decoding an unknown text throws a decoding error, while parsing it directly, as with "tax"
    // below, just gives an empty result.
    std::string description = testing::decodeFailure<PriceKind>("Gross");
    EXPECT_EQ(description.rfind("Invalid value", 0), 0u) << description;
    EXPECT_FALSE(parsePriceKind("tax"));
}

TEST(PriceTest, LocationNeedsAllFiveFieldsAndIgnoresOthers) {
    nlohmann::json json = nlohmann::json::parse(R"({"id": 2, "name": "nbg1",
        "description": "Nuremberg DC Park 1", "country": "DE", "city": "Nuremberg",
        "latitude": 49.452102, "network_zone": "eu-central"})");
    // City comes before country in the record although the JSON lists country first. Both are
    // texts, so swapping them here would still compile.
    EXPECT_EQ(JSON::decode<Location>(json.dump()),
              (Location{2, "nbg1", "Nuremberg DC Park 1", "Nuremberg", "DE"}));
    // Removes one key at a time, so each of the five is shown to be required on its own.
    for (const char* key : {"id", "name", "description", "city", "country"}) {
        SCOPED_TRACE(key);
        std::string description =
            testing::decodeFailure<Location>(edited(json, {remove(std::string("/") + key)}));
        EXPECT_EQ(description.rfind("Missing member at \"" + std::string(key) + "\"", 0), 0u)
            << description;
    }
}

}  // namespace
}  // namespace fernhold
