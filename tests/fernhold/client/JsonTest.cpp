/*
 * Checks how response text turns into dates, records and pages, and what a caller is told when it
 * does not. JSON::decode and JSON::decodePage hand a JsonReader to the fromJson overload for
 * Thing, which pulls the members out one after another. Bodies that must be refused go through
 * decodingFailure, which turns the thrown error into its text, and the tests then look for
 * fragments of that text. Date tests call parseDate and format directly, since a record's date
 * member obeys the same rules.
 */
#include "fernhold/client/Json.h"

#include <gtest/gtest.h>

#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"

namespace fernhold {
namespace {

using namespace std::chrono_literals;

/// A small record read the way the provider's records are: keys in order, a date, an optional.
struct Thing {
    // A JSON number is required here; the string "7" is refused with "Wrong type".
    std::int64_t id = 0;
    std::string name;
    Instant created{};
    // Stays empty when the member is null or absent, but a value of another type, such as 3, still
    // fails the record.
    std::optional<std::string> note;
    friend bool operator==(const Thing&, const Thing&) = default;
};

// The members are read in this order and the first bad one ends the decoding, so the order decides
// which error is reported. For {"name": 5, "created": "x"} the missing id is named, although name
// and created are bad too. Moving a line here changes what the failure cases below must expect.
void fromJson(const JsonReader& reader, Thing& value) {
    value.id = reader.get<std::int64_t>("id");
    value.name = reader.get<std::string>("name");
    value.created = reader.get<Instant>("created");
    value.note = reader.getOptional<std::string>("note");
}

// Runs decode, which must throw a HetznerError, and returns the error's text for the caller to
// search. A wrong kind is recorded without stopping, so the text is still returned and shown. An
// exception of another type is not caught here and fails the calling test. If nothing is thrown,
// the failure is recorded at the end.
std::string decodingFailure(const std::function<void()>& decode) {
    try {
        decode();
    } catch (const HetznerError& error) {
        EXPECT_EQ(error.kind(), HetznerError::Kind::decoding);
        return error.text();
    }
    ADD_FAILURE() << "decoding succeeded";
    return "";
}

TEST(JsonTest, ParsesApiTimestamps) {
    const Instant base = JSON::parseDate("2026-03-01T10:00:00Z").value();
    struct Case {
        const char* text;
        std::optional<Instant> expected;
    };
    // An offset is subtracted to reach UTC: 11:00 at +01:00 and 04:30 at -05:30 are both 10:00.
    // Fraction digits count from the left, so .5 is 500 ms. Refused are a date without a time, a
    // time without a zone, a dot without digits, a day or hour that does not exist, and trailing
    // text.
    const Case cases[] = {
        {"2026-03-01T10:00:00+00:00", base},
        {"2026-03-01T11:00:00+01:00", base},
        {"2026-03-01T04:30:00-05:30", base},
        {"2026-03-01T10:00:00.123456+00:00", base + 123456us},
        {"2026-03-01T10:00:00.5Z", base + 500ms},
        {"2026-03-01", std::nullopt},
        {"", std::nullopt},
        {"2026-03-01T10:00:00", std::nullopt},
        {"2026-03-01T10:00:00.Z", std::nullopt},
        {"2026-02-30T10:00:00Z", std::nullopt},
        {"2026-03-01T24:00:00Z", std::nullopt},
        {"2026-03-01T10:00:00Zjunk", std::nullopt},
    };
    for (const auto& c : cases) {
        // Both sides are optionals, so a refused text matches only an expected nullopt, and the
        // text is printed to tell the cases apart.
        EXPECT_EQ(JSON::parseDate(c.text), c.expected) << c.text;
    }
}

TEST(JsonTest, FormatsWholeSecondsInUtc) {
    EXPECT_EQ(JSON::format(Instant{}), "1970-01-01T00:00:00Z");
    EXPECT_EQ(JSON::format(Instant{} + 500ms), "1970-01-01T00:00:00Z");
    // 08:05:09.999 at +02:00 is 06:05:09.999 in UTC. The fraction is cut off rather than rounded,
    // so the text ends in :09 and not :10.
    auto instant = JSON::parseDate("2026-12-14T08:05:09.999+02:00").value();
    EXPECT_EQ(JSON::format(instant), "2026-12-14T06:05:09Z");
}

TEST(JsonTest, WritesOnlyDatesThatReadBack) {
    using namespace std::chrono;
    // The first and last second of the four-digit years write and read back.
    for (const char* text : {"0000-01-01T00:00:00Z", "9999-12-31T23:59:59Z"}) {
        auto instant = JSON::parseDate(text);
        // Has to be fatal, because the next lines dereference the optional.
        ASSERT_TRUE(instant) << text;
        EXPECT_EQ(JSON::format(*instant), text);
        EXPECT_EQ(JSON::parseDate(JSON::format(*instant)), instant);
    }
    // A second beyond either end has no such text: writing it is refused.
    const Instant outside[] = {
        Instant(sys_days(year{10000} / January / 1)),
        Instant(sys_days(year{-1} / December / 31) + hours(23) + minutes(59) + seconds(59)),
        Instant(sys_days(year{-1} / January / 1)),
    };
    // The first two instants miss the writable range by a single second: year 10000 begins right
    // after 9999-12-31T23:59:59, and the last second of year -1 comes right before
    // 0000-01-01T00:00:00. The third lies a year below the range.
    for (Instant instant : outside) {
        EXPECT_THROW(JSON::format(instant), std::out_of_range);
        // Encoding with the iso8601 strategy has to refuse the same instants, so that no date is
        // sent that parseDate could not read.
        EXPECT_THROW(encodeDate(instant, DateStrategy::iso8601), std::out_of_range);
    }
}

TEST(JsonTest, DecodesRecordsAndNamesThePathOfAFailure) {
    // A member that fromJson never asks for, here extra, does not disturb the decoding.
    auto thing = JSON::decode<Thing>(R"({"id": 7, "name": "a", "created": "2026-03-01T10:00:00Z",
                                         "note": null, "extra": [1, 2]})");
    EXPECT_EQ(thing.id, 7);
    EXPECT_EQ(thing.note, std::nullopt);

    struct Case {
        const char* body;
        std::vector<std::string> fragments;
    };
    // An absent member and a null one give different texts, "Missing member" and "Missing value".
    // A date that is a string but cannot be parsed is an invalid value quoting the string, while a
    // number in its place is a wrong type. The last body breaks off and fails as JSON before any
    // member is read.
    const Case cases[] = {
        {R"({"id": 7, "name": "a", "created": "2026-03-01"})",
         {"Invalid value", "created", "Invalid date 2026-03-01"}},
        {R"({"id": 7, "name": "a", "created": ""})", {"Invalid date "}},
        {R"({"id": 7, "name": "a", "created": 1700000000})", {"Wrong type", "created"}},
        {R"({"name": 5, "created": "x"})", {"Missing member", "id"}},
        {R"({"id": 7, "name": null, "created": "x"})", {"Missing value", "name"}},
        {R"({"id": "7"})", {"Wrong type", "id"}},
        {R"({"id": 7, "name": "a", "created": "2026-03-01T10:00:00Z", "note": 3})",
         {"Wrong type", "note"}},
        {R"({"id": 7,)", {"Not valid JSON"}},
    };
    for (const auto& c : cases) {
        std::string description = decodingFailure([&] { JSON::decode<Thing>(c.body); });
        // Matching fragments leaves the rest of the wording free to change.
        for (const auto& fragment : c.fragments) {
            EXPECT_NE(description.find(fragment), std::string::npos)
                << c.body << " -> " << description << " lacks " << fragment;
        }
    }
}

TEST(JsonTest, ReadsPagesWithAndWithoutPaging) {
    const std::string item = R"({"id": 1, "name": "a", "created": "2026-03-01T10:00:00Z"})";
    // The first argument names the member that holds the items; the paging is read from
    // meta.pagination whatever that name is.
    auto full = JSON::decodePage<Thing>(
        "things", R"({"things": [)" + item + "," + item + R"(], "meta": {"pagination":
            {"page": 1, "per_page": 50, "next_page": 2, "last_page": 3, "total_entries": 120}}})");
    EXPECT_EQ(full.items.size(), 2u);
    // The values stand in the order page, per page, next page, last page and total entries.
    EXPECT_EQ(full.pagination, (Pagination{1, 50, 2, 3, 120}));

    const char* withoutPaging[] = {
        R"({"things": []})",
        R"({"things": [], "meta": {}})",
        R"({"things": [], "meta": {"pagination": null}})",
        R"({"things": [], "meta": null})",
    };
    // Paging may be missing at any level: no meta, an empty meta, a null pagination or a null
    // meta. Each reads as a page without pagination and not as an error.
    for (const char* body : withoutPaging) {
        auto page = JSON::decodePage<Thing>("things", body);
        EXPECT_TRUE(page.items.empty()) << body;
        EXPECT_EQ(page.pagination, std::nullopt) << body;
    }

    // Here the pagination exists but has no next page, which differs from having no pagination at
    // all. last_page and total_entries may be left out.
    auto last = JSON::decodePage<Thing>(
        "things", R"({"things": [], "meta": {"pagination": {"page": 3, "per_page": 50,
                     "next_page": null}}})");
    EXPECT_EQ(last.pagination->nextPage, std::nullopt);
}

TEST(JsonTest, PageFailuresFailTheWholePage) {
    struct Case {
        std::string body;
        std::vector<std::string> fragments;
    };
    // One bad item discards the good ones before it: the first thing is valid, yet the decoding
    // fails and names things[1].created, counting from 0. per_page is required once pagination is
    // present, whereas last_page may be absent but must be a number when given.
    const Case cases[] = {
        {R"({"meta": {"pagination": {"page": 1, "per_page": 50}}})", {"Missing member", "things"}},
        {R"({"things": null})", {"things"}},
        {R"({"things": {}})", {"Wrong type", "things"}},
        {R"({"things": [{"id": 1, "name": "a", "created": "2026-03-01T10:00:00Z"},
                        {"id": 2, "name": "b", "created": "yesterday"}]})",
         {"things[1].created", "Invalid date yesterday"}},
        {R"({"things": [], "meta": {"pagination": {"page": 1}}})",
         {"Missing member", "meta.pagination.per_page"}},
        {R"({"things": [], "meta": {"pagination": {"page": 1, "per_page": 50, "last_page": "3"}}})",
         {"Wrong type", "meta.pagination.last_page"}},
    };
    for (const auto& c : cases) {
        std::string description =
            decodingFailure([&] { JSON::decodePage<Thing>("things", c.body); });
        for (const auto& fragment : c.fragments) {
            EXPECT_NE(description.find(fragment), std::string::npos)
                << c.body << " -> " << description << " lacks " << fragment;
        }
    }
}

TEST(JsonTest, APageNeedsItsKey) {
    // Plain decode has no parameter for the items' key, so a Page cannot be read through it even
    // though the body has a fitting member. It fails as a decoding error, which decodingFailure
    // checks.
    std::string description =
        decodingFailure([] { JSON::decode<Page<Thing>>(R"({"things": []})"); });
    EXPECT_NE(description.find("Missing page key"), std::string::npos) << description;
}

}  // namespace
}  // namespace fernhold
