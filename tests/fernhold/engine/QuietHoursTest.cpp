/*
 * Checks how a daily quiet window, held as a start and an end minute of the day, decides whether
 * an instant falls inside it. Each instant is parsed from UTC text and turned into a time of day
 * by the calendar passed in, so one instant can be inside for one time zone and outside for
 * another. The JSON form is covered too: its exact text, the way back, and the refusal of
 * incomplete input.
 */
#include "fernhold/engine/QuietHours.h"

#include <gtest/gtest.h>

#include "support/Literals.h"

#include "fernhold/support/Iso8601.h"
#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"

namespace fernhold {
namespace {

using testing::at;

TEST(QuietHoursTest, WindowBoundariesInUtc) {
    struct Case {
        int start;
        int end;
        const char* time;
        bool inside;
    };
    // Minutes count from midnight, so 1320 is 22 * 60 and 420 is 7 * 60. The start belongs to the
    // window and the end does not.
    const Case cases[] = {
        // 22:00 to 07:00 runs past midnight.
        {1320, 420, "2026-05-01T23:30:00Z", true},
        {1320, 420, "2026-05-01T06:59:00Z", true},
        {1320, 420, "2026-05-01T00:00:00Z", true},
        {1320, 420, "2026-05-01T22:00:00Z", true},
        {1320, 420, "2026-05-01T07:00:00Z", false},
        {1320, 420, "2026-05-01T21:59:59Z", false},
        {1320, 420, "2026-05-01T12:00:00Z", false},
        // 09:00 to 17:00 within one day.
        {540, 1020, "2026-05-01T09:00:00Z", true},
        {540, 1020, "2026-05-01T16:59:59Z", true},
        {540, 1020, "2026-05-01T17:00:00Z", false},
        {540, 1020, "2026-05-01T08:59:00Z", false},
        // Equal bounds: empty.
        {600, 600, "2026-05-01T10:00:00Z", false},
        {600, 600, "2026-05-01T03:00:00Z", false},
        {0, 0, "2026-05-01T00:00:00Z", false},
    };
    for (const auto& c : cases) {
        QuietHours hours{c.start, c.end};
        EXPECT_EQ(hours.contains(at(c.time), Calendar::utc()), c.inside)
            << c.start << "-" << c.end << " at " << c.time;
    }
}

TEST(QuietHoursTest, ReadsTheTimeOfDayInTheGivenCalendar) {
    QuietHours night{1320, 420};
    // 21:30 UTC is 23:30 in Berlin in summer.
    EXPECT_TRUE(night.contains(at("2026-07-01T21:30:00Z"), Calendar("Europe/Berlin")));
    // In UTC the same instant is minute 1290, 30 short of the start.
    EXPECT_FALSE(night.contains(at("2026-07-01T21:30:00Z"), Calendar::utc()));
}

TEST(QuietHoursTest, JsonRoundTripAndRequiredKeys) {
    QuietHours hours{1320, 420};
    nlohmann::ordered_json json = toJson(hours);
    // Ordered JSON keeps insertion order, so comparing the text fixes the key order too.
    EXPECT_EQ(json.dump(), R"({"startMinute":1320,"endMinute":420})");
    auto plain = nlohmann::json::parse(json.dump());
    EXPECT_EQ(JsonReader(plain).value<QuietHours>(), hours);
    // A window without its end gets no default.
    auto missing = nlohmann::json::parse(R"({"startMinute":1320})");
    EXPECT_THROW(JsonReader(missing).value<QuietHours>(), DecodingError);
}

}  // namespace
}  // namespace fernhold
