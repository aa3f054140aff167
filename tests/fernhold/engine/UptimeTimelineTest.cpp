/*
 * Checks how an uptime timeline is merged from three kinds of knowledge: minutes counted by an
 * agent, states recorded locally, and the provider's list of server actions. A Scene holds the
 * inputs with plain defaults, a test changes what matters to it, and build() makes the timeline
 * from which single hours, hour lists or days are read. The agent decides an hour it covers well
 * enough, then the local record, then the actions if their list is complete. Entries compare equal
 * without regard to their minutes, so the tests check minutes separately.
 */
#include "fernhold/engine/UptimeTimeline.h"

#include <gtest/gtest.h>

#include "support/Literals.h"

#include <string>
#include <unordered_set>

#include "fernhold/support/Iso8601.h"

namespace fernhold {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;
using Minutes = UptimeEntry::Minutes;

using testing::at;

const Instant day = at("2026-12-10T00:00:00Z");
const Instant longAgo = at("2026-01-01T00:00:00Z");

/// An instant on the test day.
Instant t(int hour, int minute = 0) {
    return day + hours(hour) + minutes(minute);
}

std::int64_t hourOf(int hour) {
    return hourIndex(t(hour));
}

ServerAction action(std::string command, Instant started, std::optional<Instant> finished = {},
                    std::string status = "success") {
    // The counter is shared by all tests in the process, so ids are unique but their values depend
    // on which tests ran before.
    static std::int64_t next = 1;
    return ServerAction{next++, std::move(command), std::move(status), started, finished, {}, {}};
}

AgentUptime agent(std::map<std::int64_t, std::int64_t> running, Instant asOf,
                  Instant coverageStart = longAgo) {
    return AgentUptime{coverageStart, std::move(running), asOf};
}

/// The agent's running minutes for one hour of the test day.
std::map<std::int64_t, std::int64_t> ran(int hour, std::int64_t minutes) {
    // The agent's minutes are keyed by the second at which the hour starts, while local states are
    // keyed by the hour index, hence the factor 3600.
    return {{hourOf(hour) * 3600, minutes}};
}

// The defaults describe a running server, created long before the test day, with a complete but
// empty action list. The provider then reports it as up, so a test that wants empty hours has to
// clear actionsComplete.
struct Scene {
    Instant created = longAgo;
    ServerStatus status = ServerStatus::running;
    UptimeHistory::Hours local;
    std::optional<AgentUptime> agent;
    std::vector<ServerAction> actions;
    bool actionsComplete = true;
    Instant now = t(15);

    UptimeTimeline build() const {
        return UptimeTimeline(created, status, local, agent, actions, actionsComplete, now);
    }
};

std::optional<UptimeEntry> entryAt(const UptimeTimeline& timeline, int hour) {
    auto found = timeline.hours.find(hourOf(hour));
    // A missing hour becomes an empty optional, which keeps "nothing known" apart from any state.
    if (found == timeline.hours.end()) {
        return std::nullopt;
    }
    return found->second;
}

TEST(UptimeEntryTest, EqualityLeavesOutTheMinutes) {
    UptimeEntry a(UptimeState::up, UptimeSource::agent, Minutes{58, 60});
    UptimeEntry b(UptimeState::up, UptimeSource::agent, Minutes{60, 60});
    UptimeEntry c(UptimeState::up, UptimeSource::agent);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    // Equal entries must hash alike, so the hash has to leave out the minutes as well; otherwise
    // the set below could hold more than one of the three.
    EXPECT_EQ(std::hash<UptimeEntry>()(a), std::hash<UptimeEntry>()(c));
    EXPECT_NE(a, UptimeEntry(UptimeState::up, UptimeSource::corvane));
    EXPECT_NE(a, UptimeEntry(UptimeState::down, UptimeSource::agent));
    EXPECT_EQ((std::unordered_set<UptimeEntry>{a, b, c}.size()), 1u);

    // This order ranks the sources, and the daily view uses it to name the best one of a day.
    EXPECT_LT(UptimeSource::hetzner, UptimeSource::corvane);
    EXPECT_LT(UptimeSource::corvane, UptimeSource::agent);
    for (auto source : allUptimeSources) {
        EXPECT_EQ(parseUptimeSource(rawValue(source)), source);
    }
    // Source names are matched with regard to case.
    EXPECT_EQ(parseUptimeSource("Agent"), std::nullopt);
}

// One row describes hour 10 of the test day. An empty local state means nothing was recorded for
// it, and empty minutes mean the entry is expected to carry none.
struct AgentHourCase {
    const char* what;
    std::int64_t running;
    Instant asOf;
    Instant coverageStart;
    std::vector<ServerAction> actions;
    std::optional<UptimeState> local;
    std::optional<UptimeEntry> expected;
    std::optional<Minutes> minutes;
};

TEST(UptimeTimelineTest, AgentHourThresholds) {
    // Set as asOf, this means the agent knows hour 10 to its end. An asOf inside the hour shortens
    // the time it is measured against.
    const Instant afterHour = t(15);
    const UptimeEntry agentUp(UptimeState::up, UptimeSource::agent);
    const UptimeEntry agentDown(UptimeState::down, UptimeSource::agent);
    const UptimeEntry agentOff(UptimeState::off, UptimeSource::agent);
    // A fully known hour may miss two minutes: 58 of 60 is up, 57 is down. A restart in that hour,
    // even a failed one, widens this to fifteen, so 45 passes and 44 does not. If knowledge ends
    // inside the hour, three may be missing: 27 of 30 passes there, while 27 of 30 in a complete
    // hour with a stop is down. Counts above the expected minutes are capped, so 61 becomes 60.
    // Below 300 seconds of coverage the agent is not used.
    const AgentHourCase cases[] = {
        {"full hour, 58 minutes", 58, afterHour, longAgo, {}, {}, agentUp, Minutes{58, 60}},
        {"full hour, 57 minutes", 57, afterHour, longAgo, {}, {}, agentDown, Minutes{57, 60}},
        {"more minutes than expected", 61, afterHour, longAgo, {}, {}, agentUp, Minutes{60, 60}},
        {"planned restart, 45 minutes",
         45,
         afterHour,
         longAgo,
         {action("change_server_type", t(10, 5), t(10, 9))},
         {},
         agentUp,
         Minutes{45, 60}},
        {"planned restart, 44 minutes",
         44,
         afterHour,
         longAgo,
         {action("change_server_type", t(10, 5), t(10, 9))},
         {},
         agentDown,
         Minutes{44, 60}},
        {"successful reboot as the only action",
         45,
         afterHour,
         longAgo,
         {action("reboot_server", t(10, 5), t(10, 6))},
         {},
         agentUp,
         Minutes{45, 60}},
        {"failed restart still widens the tolerance",
         45,
         afterHour,
         longAgo,
         {action("reboot_server", t(10, 5), t(10, 6), "error")},
         {},
         agentUp,
         Minutes{45, 60}},
        {"restart in another hour",
         45,
         afterHour,
         longAgo,
         {action("change_server_type", t(11, 5), t(11, 9))},
         {},
         agentDown,
         Minutes{45, 60}},
        {"knowledge ends at minute 30, 27 minutes",
         27,
         t(10, 30),
         longAgo,
         {},
         {},
         agentUp,
         Minutes{27, 30}},
        {"knowledge ends at minute 30, 26 minutes",
         26,
         t(10, 30),
         longAgo,
         {},
         {},
         agentDown,
         Minutes{26, 30}},
        {"coverage starts at minute 30",
         28,
         afterHour,
         t(10, 30),
         {},
         {},
         agentUp,
         Minutes{28, 30}},
        {"coverage of exactly 300 seconds",
         0,
         afterHour,
         t(10, 55),
         {},
         {},
         agentDown,
         Minutes{0, 5}},
        {"coverage of 299 seconds falls back to local",
         0,
         afterHour,
         t(10, 55) + seconds(1),
         {},
         UptimeState::down,
         UptimeEntry(UptimeState::down, UptimeSource::corvane),
         {}},
        {"coverage of 299 seconds falls back to the provider",
         0,
         afterHour,
         t(10, 55) + seconds(1),
         {},
         {},
         UptimeEntry(UptimeState::up, UptimeSource::hetzner),
         {}},
        {"local alert carried into an agent hour",
         60,
         afterHour,
         longAgo,
         {},
         UptimeState::alert,
         UptimeEntry(UptimeState::alert, UptimeSource::agent),
         Minutes{60, 60}},
        {"local alert gives way to down",
         10,
         afterHour,
         longAgo,
         {},
         UptimeState::alert,
         agentDown,
         Minutes{10, 60}},
        {"local down does not override the agent",
         60,
         afterHour,
         longAgo,
         {},
         UptimeState::down,
         agentUp,
         Minutes{60, 60}},
        {"local off does not override the agent",
         60,
         afterHour,
         longAgo,
         {},
         UptimeState::off,
         agentUp,
         Minutes{60, 60}},
        {"stopped 10:20 to 10:50, 30 running minutes",
         30,
         afterHour,
         longAgo,
         {action("stop_server", t(10, 19), t(10, 20)), action("start_server", t(10, 50))},
         {},
         agentOff,
         Minutes{30, 30}},
        {"stopped 10:20 to 10:50, 27 running minutes",
         27,
         afterHour,
         longAgo,
         {action("stop_server", t(10, 19), t(10, 20)), action("start_server", t(10, 50))},
         {},
         agentDown,
         Minutes{27, 30}},
        // Stopped time outside the agent's knowledge marks the hour off but takes nothing from
        // the minutes the agent should have counted.
        {"knowledge ends at minute 30, stopped from minute 40",
         30,
         t(10, 30),
         longAgo,
         {action("stop_server", t(10, 39), t(10, 40))},
         {},
         agentOff,
         Minutes{30, 30}},
        {"knowledge ends at minute 30 with 20 running, stopped from minute 35",
         20,
         t(10, 30),
         longAgo,
         {action("stop_server", t(10, 34), t(10, 35))},
         {},
         agentDown,
         Minutes{20, 30}},
        {"coverage starts at minute 30, stopped until minute 20",
         30,
         afterHour,
         t(10, 30),
         {action("stop_server", t(9, 50), t(10, 0)), action("start_server", t(10, 20))},
         {},
         agentOff,
         Minutes{30, 30}},
        {"stopped through the whole hour",
         0,
         afterHour,
         longAgo,
         {action("shutdown_server", t(9, 0), t(9, 1)), action("start_server", t(12))},
         {},
         agentOff,
         {}},
    };
    for (const auto& c : cases) {
        Scene setup;
        setup.agent = agent(ran(10, c.running), c.asOf, c.coverageStart);
        setup.actions = c.actions;
        if (c.local) {
            // A local alert survives in an hour the agent finds up, but local down or off does not
            // override the agent.
            setup.local[hourOf(10)] = *c.local;
        }
        auto entry = entryAt(setup.build(), 10);
        EXPECT_EQ(entry, c.expected) << c.what;
        // The check keeps a missing entry from being dereferenced, since the EXPECT before it does
        // not stop the loop. The minutes need their own comparison because equality ignores them.
        if (entry && c.expected) {
            EXPECT_EQ(entry->minutes, c.minutes) << c.what;
        }
    }
}

TEST(UptimeTimelineTest, FirstHourIsMeasuredFromCreation) {
    Scene setup;
    // The agent's coverage starts long before, so it is the creation at 10:30 that halves the
    // first hour: 30 minutes expected, 30 counted, up. Without that cut, 30 of 60 would be down.
    setup.created = t(10, 30);
    setup.now = t(13, 30);
    std::map<std::int64_t, std::int64_t> running;
    running[hourOf(10) * 3600] = 30;
    running[hourOf(11) * 3600] = 60;
    running[hourOf(12) * 3600] = 60;
    running[hourOf(13) * 3600] = 30;
    setup.agent = agent(running, setup.now);
    auto timeline = setup.build();

    ASSERT_EQ(timeline.hours.size(), 4u);
    EXPECT_EQ(timeline.hours.begin()->first, hourOf(10));
    EXPECT_EQ(entryAt(timeline, 10)->minutes, (Minutes{30, 30}));
    EXPECT_EQ(entryAt(timeline, 10)->state, UptimeState::up);
    EXPECT_EQ(entryAt(timeline, 11)->minutes, (Minutes{60, 60}));
    EXPECT_EQ(entryAt(timeline, 13)->minutes, (Minutes{30, 30}));
    EXPECT_EQ(timeline.sources(), std::set<UptimeSource>{UptimeSource::agent});
}

TEST(UptimeTimelineTest, CurrentHourIsMeasuredUpToNow) {
    Scene setup;
    // Hour 14 is 20 minutes old, so 20 counted minutes are a full score and not a loss of 40.
    setup.now = t(14, 20);
    setup.agent = agent(ran(14, 20), setup.now);
    auto timeline = setup.build();
    auto current = timeline.hourly(setup.now, 1).at(0);
    ASSERT_TRUE(current);
    EXPECT_EQ(*current, UptimeEntry(UptimeState::up, UptimeSource::agent));
    EXPECT_EQ(current->minutes, (Minutes{20, 20}));
}

TEST(UptimeTimelineTest, CreationAfterNowGivesAnEmptyTimeline) {
    Scene setup;
    // The default now is 15:00, an hour before this creation.
    setup.created = t(16);
    EXPECT_TRUE(setup.build().hours.empty());
    EXPECT_TRUE(setup.build().sources().empty());
}

TEST(UptimeTimelineTest, ProviderHistoryFillsHoursWithoutBetterKnowledge) {
    Scene setup;
    setup.now = t(15, 30);
    setup.local[hourOf(12)] = UptimeState::alert;
    // A stop takes effect when it finishes and a start when it begins, so the first pair means off
    // from 10:20 to 10:50. The failed stop at 13:00 changes nothing. The shutdown at 14:40 has no
    // end yet, and nothing starts the server again, so hours 14 and 15 are both off.
    setup.actions = {action("stop_server", t(10, 19), t(10, 20)), action("start_server", t(10, 50)),
                     action("stop_server", t(13, 0), t(13, 0) + seconds(59), "error"),
                     action("shutdown_server", t(14, 40), std::nullopt)};
    auto timeline = setup.build();
    EXPECT_EQ(entryAt(timeline, 9), UptimeEntry(UptimeState::up, UptimeSource::hetzner));
    EXPECT_EQ(entryAt(timeline, 10), UptimeEntry(UptimeState::off, UptimeSource::hetzner));
    EXPECT_EQ(entryAt(timeline, 11), UptimeEntry(UptimeState::up, UptimeSource::hetzner));
    EXPECT_EQ(entryAt(timeline, 12), UptimeEntry(UptimeState::alert, UptimeSource::corvane));
    EXPECT_EQ(entryAt(timeline, 13), UptimeEntry(UptimeState::up, UptimeSource::hetzner));
    // A running shutdown counts from its start.
    EXPECT_EQ(entryAt(timeline, 14), UptimeEntry(UptimeState::off, UptimeSource::hetzner));
    EXPECT_EQ(entryAt(timeline, 15), UptimeEntry(UptimeState::off, UptimeSource::hetzner));
    EXPECT_EQ(timeline.sources(),
              (std::set<UptimeSource>{UptimeSource::hetzner, UptimeSource::corvane}));

    // An incomplete list cannot prove that the server was up, so the provider no longer fills any
    // hour and the local record at 12 is all that remains.
    setup.actionsComplete = false;
    auto partial = setup.build();
    EXPECT_EQ(partial.hours.size(), 1u);
    EXPECT_EQ(entryAt(partial, 12), UptimeEntry(UptimeState::alert, UptimeSource::corvane));
}

TEST(UptimeTimelineTest, LessThanAnOffMinuteIsNoOffHour) {
    Scene setup;
    // The server is off from 10:59:30 to 11:00:29, which is 30 seconds of hour 10 and 29 of hour
    // 11. The minute is counted for each hour alone, and neither reaches it.
    setup.actions = {action("stop_server", t(10, 0), t(10, 59) + seconds(30)),
                     action("start_server", t(11, 0) + seconds(29))};
    auto timeline = setup.build();
    EXPECT_EQ(entryAt(timeline, 10), UptimeEntry(UptimeState::up, UptimeSource::hetzner));
    EXPECT_EQ(entryAt(timeline, 11), UptimeEntry(UptimeState::up, UptimeSource::hetzner));
    // With the start moved to 11:01, hour 11 has exactly 60 seconds off, which is enough.
    setup.actions[1].started = t(11, 1);
    EXPECT_EQ(entryAt(setup.build(), 11), UptimeEntry(UptimeState::off, UptimeSource::hetzner));
}

TEST(UptimeTimelineTest, StateAtTheWindowStart) {
    const Instant now = t(15, 30);
    const Instant windowStart = now - seconds(UptimeTimeline::window);
    struct Case {
        const char* what;
        ServerStatus status;
        std::vector<ServerAction> actions;
        bool offBeforeNoon;
    };
    // The state at the window's start comes from the last successful stop or start before it.
    // Without one, the first in the window implies the opposite: a start at 12:00 means the server
    // was off until then. If neither exists, the current status applies to the whole window.
    // Failed actions and restarts are passed over, so the last two cases fall back to the status.
    const Case cases[] = {
        {"no actions, running", ServerStatus::running, {}, false},
        {"no actions, off", ServerStatus::off, {}, true},
        {"last action before the window stopped it",
         ServerStatus::running,
         {action("start_server", windowStart - hours(5)),
          action("stop_server", windowStart - hours(2), windowStart - hours(2)),
          action("start_server", t(12))},
         true},
        {"last action before the window started it",
         ServerStatus::running,
         {action("stop_server", windowStart - hours(5), windowStart - hours(5)),
          action("start_server", windowStart - hours(2)), action("start_server", t(12))},
         false},
        {"first action in the window starts it",
         ServerStatus::running,
         {action("start_server", t(12))},
         true},
        {"first action in the window stops it",
         ServerStatus::off,
         {action("stop_server", t(12), t(12))},
         false},
        {"failed start is no evidence",
         ServerStatus::off,
         {action("start_server", t(12), std::nullopt, "error")},
         true},
        {"a restart is no evidence of a stopped server",
         ServerStatus::running,
         {action("reboot_server", t(12), t(12))},
         false},
    };
    for (const auto& c : cases) {
        Scene setup;
        setup.status = c.status;
        setup.actions = c.actions;
        setup.now = now;
        auto timeline = setup.build();
        const UptimeState early = c.offBeforeNoon ? UptimeState::off : UptimeState::up;
        // A window of 744 hours that begins and ends at half past touches 745 clock hours, as both
        // halves at its ends count. Hour 11 is the last one before the actions at 12:00 take
        // effect.
        EXPECT_EQ(timeline.hours.size(), 745u) << c.what;
        EXPECT_EQ(timeline.hours.begin()->second.state, early) << c.what;
        EXPECT_EQ(entryAt(timeline, 11)->state, early) << c.what;
    }
}

TEST(UptimeTimelineTest, DailyTakesTheWorstStateAndTheBestSource) {
    Scene setup;
    setup.now = t(15, 30);
    // This keeps the provider from filling the gaps, so the first day stays without any entry.
    setup.actionsComplete = false;
    setup.local[hourOf(3)] = UptimeState::alert;
    // Twenty hours before midnight is 04:00 on the day before.
    setup.local[hourOf(-20)] = UptimeState::off;  // the day before
    setup.agent = agent(ran(8, 60), t(9), t(8));
    auto timeline = setup.build();

    auto days = timeline.daily(setup.now, 3, Calendar::utc());
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(days[0], std::nullopt);
    EXPECT_EQ(days[1], UptimeEntry(UptimeState::off, UptimeSource::corvane));
    // State and source may come from different hours: the alert was recorded locally at 03:00,
    // while the agent reported hour 8 as up. The merged day carries no minutes, as they belong to
    // single hours.
    EXPECT_EQ(days[2], UptimeEntry(UptimeState::alert, UptimeSource::agent));
    EXPECT_EQ(days[2]->minutes, std::nullopt);
    EXPECT_TRUE(timeline.daily(setup.now, 0, Calendar::utc()).empty());

    // The list covers hours 7, 8 and 9. The agent's knowledge runs from 8:00 to 9:00, so it fills
    // the middle one alone and has no time at all in hour 9.
    auto hoursList = timeline.hourly(t(9), 3);
    ASSERT_EQ(hoursList.size(), 3u);
    EXPECT_EQ(hoursList[0], std::nullopt);
    EXPECT_EQ(hoursList[1], UptimeEntry(UptimeState::up, UptimeSource::agent));
    EXPECT_EQ(hoursList[1]->minutes, (Minutes{60, 60}));
    EXPECT_EQ(hoursList[2], std::nullopt);
    EXPECT_TRUE(timeline.hourly(t(9), 0).empty());
}

}  // namespace
}  // namespace fernhold
