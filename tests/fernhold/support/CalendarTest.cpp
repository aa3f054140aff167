/*
 * Checks that Calendar turns instants into local times, days and months of a named zone. Instants
 * are written in UTC throughout, so each expectation shows the zone's offset, including the change
 * to summer time and dates that differ between UTC and Berlin.
 */
#include "fernhold/support/Calendar.h"

#include <gtest/gtest.h>

#include "support/Literals.h"

#include "fernhold/support/Iso8601.h"

namespace fernhold {
namespace {

using testing::at;

TEST(CalendarTest, ReadsLocalTimeOfDayInItsZone) {
    Calendar berlin("Europe/Berlin");
    // Berlin is one hour ahead of UTC in winter and two in summer, so 22:30Z reads as 23:30 in
    // January but as 00:30 of the next day in July.
    auto winter = berlin.timeOfDay(at("2026-01-15T22:30:00Z"));
    EXPECT_EQ(winter.hour, 23);
    EXPECT_EQ(winter.minute, 30);
    auto summer = berlin.timeOfDay(at("2026-07-15T22:30:00Z"));
    EXPECT_EQ(summer.hour, 0);
    EXPECT_EQ(summer.minute, 30);
    EXPECT_EQ(Calendar::utc().timeOfDay(at("2026-07-15T22:30:00Z")).hour, 22);
}

TEST(CalendarTest, DayStartsAndDayStepsFollowTheZone) {
    Calendar berlin("Europe/Berlin");
    // The instant is 00:30 on 16 July in Berlin, so the day began at local midnight, 22:00Z on the
    // 15th.
    EXPECT_EQ(berlin.startOfDay(at("2026-07-15T22:30:00Z")), at("2026-07-15T22:00:00Z"));
    // The spring-forward day has 23 hours: one local day later keeps the wall-clock time.
    EXPECT_EQ(berlin.addingDays(at("2026-03-28T11:00:00Z"), 1), at("2026-03-29T10:00:00Z"));
    EXPECT_EQ(berlin.addingDays(at("2026-03-29T10:00:00Z"), -1), at("2026-03-28T11:00:00Z"));
}

TEST(CalendarTest, MonthIntervalCoversTheLocalMonth) {
    struct Case {
        const char* zone;
        const char* now;
        const char* start;
        const char* end;
    };
    const Case cases[] = {
        {"UTC", "2026-01-31T23:59:59Z", "2026-01-01T00:00:00Z", "2026-02-01T00:00:00Z"},
        {"UTC", "2024-02-10T12:00:00Z", "2024-02-01T00:00:00Z", "2024-03-01T00:00:00Z"},
        {"UTC", "2026-12-05T00:00:00Z", "2026-12-01T00:00:00Z", "2027-01-01T00:00:00Z"},
        // 23:30 UTC on 31 March is already April in Berlin.
        {"Europe/Berlin", "2026-03-31T23:30:00Z", "2026-03-31T22:00:00Z", "2026-04-30T22:00:00Z"},
    };
    for (const auto& c : cases) {
        // The end is the first instant of the next month: December in UTC ends at
        // 2027-01-01T00:00:00Z, and a leap February on 1 March.
        auto interval = Calendar(c.zone).monthInterval(at(c.now));
        EXPECT_EQ(interval.start, at(c.start)) << c.zone << " " << c.now;
        EXPECT_EQ(interval.end, at(c.end)) << c.zone << " " << c.now;
    }
}

TEST(CalendarTest, UnknownZoneIsRefused) {
    EXPECT_THROW(Calendar("Nowhere/Atlantis"), std::runtime_error);
    EXPECT_EQ(Calendar::utc(), Calendar("UTC"));
}

}  // namespace
}  // namespace fernhold
