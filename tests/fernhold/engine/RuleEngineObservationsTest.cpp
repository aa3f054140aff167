// The rules of a server, the storage boxes and the budget: levels at their edges and titles.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "RuleEngineFixtures.h"
#include "fernhold/engine/RuleEngine.h"

namespace fernhold {
namespace {

using namespace fernhold::testing;
using Level = RuleEngine::Level;
using Observation = RuleEngine::Observation;

// Checks which observations the engine makes for a poll, at what level and with what title. Most
// tests are tables of Case rows: a builder makes a snapshot for one rule, and check() runs
// RuleEngine::observe() on it and compares the single observation the row names. The rows sit on
// and beside the thresholds, where a reading moves between below, band and above. Other tests call
// window(), stoppedByUser() and wholeNumber() directly, and one checks the order of a whole poll's
// observations.
struct Expected {
    Level level;
    Severity severity;
    std::string title;
};

// One table row. The id picks the observation to compare, written as the rule and the number of
// its server or box, such as "serverDown:42"; others made from the same snapshot are ignored.
struct Case {
    std::string name;
    AlertSettings settings;
    PollSnapshot snapshot;
    std::string id;
    std::optional<Expected> expected;  // absent: no observation with this identifier
};

// Returns a pointer into the given vector, or nullptr when no entry has the identifier. The vector
// must outlive the pointer, which is why check() keeps the observations in a local variable.
const Observation* findObservation(const std::vector<Observation>& observations,
                                   const std::string& id) {
    for (const auto& observation : observations) {
        if (observation.id == id) {
            return &observation;
        }
    }
    return nullptr;
}

void check(const Case& c) {
    SCOPED_TRACE(c.name);
    RuleEngine engine(c.settings, Calendar::utc());
    // The empty state means that no earlier poll influences a row.
    auto observations = engine.observe(c.snapshot, AlertState());
    const Observation* found = findObservation(observations, c.id);
    if (!c.expected) {
        // No observation is a different outcome from one at Level::below: a rule that lacks its
        // data must stay silent rather than report that all is well.
        EXPECT_EQ(found, nullptr);
        return;
    }
    // The assertion leaves check() before a null pointer is read. The caller's loop still goes on
    // to the next row.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->level, c.expected->level);
    EXPECT_EQ(found->severity, c.expected->severity);
    EXPECT_EQ(found->title, c.expected->title);
}

AlertSettings defaults() {
    return AlertSettings::defaults();
}

// Server 42 is off at noon, so only the actions decide whether the rule counts it as down.
PollSnapshot offWithActions(std::vector<ServerAction> actions) {
    PollSnapshot snapshot = poll(noon, {server(42, "web-1", ServerStatus::off)});
    snapshot.actions = std::move(actions);
    return snapshot;
}

TEST(RuleEngineObservationsTest, ServerDown) {
    // The failed start is newer than the shutdown it is listed with. It still counts as the newest
    // action, so the shutdown no longer excuses the server being off.
    ServerAction failedStart = action(2, "poweron", after(-60), 42);
    failedStart.status = "error";
    ServerAction runningStop = action(3, "stop_server", after(-30), 42);
    runningStop.status = "running";
    // A server that is not running is above unless the newest action on that same server is a stop
    // or shutdown. When two actions start at the same instant, the one listed first decides, which
    // the last two rows show in both orders. The title keeps naming the status even when the level
    // is below.
    const Case cases[] = {
        {"running", defaults(), poll(noon, {server(42, "web-1")}), "serverDown:42",
         Expected{Level::below, Severity::critical, "web-1 is running"}},
        {"off, no actions", defaults(), offWithActions({}), "serverDown:42",
         Expected{Level::above, Severity::critical, "web-1 is off"}},
        {"starting", defaults(), poll(noon, {server(-3, "db", ServerStatus::starting)}),
         "serverDown:-3", Expected{Level::above, Severity::critical, "db is starting"}},
        {"shut down by its user", defaults(),
         offWithActions({action(1, "shutdown_server", after(-60), 42)}), "serverDown:42",
         Expected{Level::below, Severity::critical, "web-1 is off"}},
        {"a stop still running counts", defaults(), offWithActions({runningStop}), "serverDown:42",
         Expected{Level::below, Severity::critical, "web-1 is off"}},
        {"newest is a failed start", defaults(),
         offWithActions({action(1, "shutdown_server", after(-120), 42), failedStart}),
         "serverDown:42", Expected{Level::above, Severity::critical, "web-1 is off"}},
        {"a stop of another server", defaults(),
         offWithActions({action(1, "stop_server", after(-60), 43)}), "serverDown:42",
         Expected{Level::above, Severity::critical, "web-1 is off"}},
        {"same start time, stop listed first", defaults(),
         offWithActions(
             {action(1, "stop_server", after(-60), 42), action(2, "poweron", after(-60), 42)}),
         "serverDown:42", Expected{Level::below, Severity::critical, "web-1 is off"}},
        {"same start time, start listed first", defaults(),
         offWithActions(
             {action(2, "poweron", after(-60), 42), action(1, "stop_server", after(-60), 42)}),
         "serverDown:42", Expected{Level::above, Severity::critical, "web-1 is off"}},
    };
    for (const auto& c : cases) {
        check(c);
    }
}

TEST(RuleEngineObservationsTest, StoppedByUserAgreesWithTheServerDownRule) {
    Server web = server(42, "web-1", ServerStatus::off);
    EXPECT_FALSE(RuleEngine::stoppedByUser(web, {}));
    // The newer action is listed last here, so the start time decides and not the position in the
    // list.
    EXPECT_TRUE(RuleEngine::stoppedByUser(
        web, {action(1, "poweron", after(-90), 42), action(2, "shutdown_server", after(-60), 42)}));
    // A reboot after the stop is the newest action and not a stop, so the server no longer counts
    // as stopped by its user.
    EXPECT_FALSE(RuleEngine::stoppedByUser(
        web, {action(1, "stop_server", after(-60), 42), action(2, "reboot", after(-30), 42)}));
    // With equal start times the stop wins only because it is listed first, as in the table above.
    EXPECT_TRUE(RuleEngine::stoppedByUser(
        web, {action(1, "stop_server", after(-60), 42), action(2, "poweron", after(-60), 42)}));
}

// CPU readings are summed over the cores, so the rule divides by their number: 360 on 4 cores is
// 90% of the server.
PollSnapshot cpuPoll(std::vector<MetricPoint> points, double cores = 1) {
    Server web = server(1, "web-1");
    web.serverType.cores = cores;
    PollSnapshot snapshot = poll(noon, {web});
    snapshot.metrics[1] = cpuMetrics(std::move(points));
    return snapshot;
}

// Nine readings still fill the ten-minute window, so a single dip in the middle settles the level.
std::vector<double> nineWith(double lowest) {
    std::vector<double> values(9, 90);
    values[3] = lowest;
    return values;
}

TEST(RuleEngineObservationsTest, SustainedCpuJudgesTheLowestReadingOfTheWindow) {
    const std::string id = "sustainedCPU:1";
    const std::string title = "web-1 CPU above 85% for 10 min";
    auto withOutside = steady(noon, 10, 90);
    withOutside.insert(withOutside.begin(), {after(-600), 0});  // exactly at now - 600: outside
    withOutside.push_back({after(30), 0});                      // after the poll: ignored
    // The title drops fractions: 85.9 is worded as 85%, and 119 seconds as 1 min.
    RuleConfig odd = defaultRule(RuleKind::sustainedCPU);
    odd.threshold = 85.9;
    odd.duration = 119;
    // The lowest reading has to exceed 85 to be above. From there down to just over 80 it is in
    // the band, and exactly 80 is below. Eight readings cover too little of the window, so no
    // observation is made at all.
    const Case cases[] = {
        {"nine readings at 90", defaults(), cpuPoll(steady(noon, 9, 90)), id,
         Expected{Level::above, Severity::warning, title}},
        {"lowest 84", defaults(), cpuPoll(readings(noon, nineWith(84))), id,
         Expected{Level::band, Severity::warning, title}},
        {"lowest exactly 85", defaults(), cpuPoll(readings(noon, nineWith(85))), id,
         Expected{Level::band, Severity::warning, title}},
        {"lowest exactly 80", defaults(), cpuPoll(readings(noon, nineWith(80))), id,
         Expected{Level::below, Severity::warning, title}},
        {"percent of the whole server", defaults(), cpuPoll(steady(noon, 10, 360), 4), id,
         Expected{Level::above, Severity::warning, title}},
        {"readings outside the window ignored", defaults(), cpuPoll(withOutside), id,
         Expected{Level::above, Severity::warning, title}},
        {"eight readings", defaults(), cpuPoll(steady(noon, 8, 90)), id, std::nullopt},
        {"no metrics", defaults(), poll(noon, {server(1, "web-1")}), id, std::nullopt},
        {"whole numbers truncated", withRule(defaults(), odd), cpuPoll(steady(noon, 3, 90)), id,
         Expected{Level::above, Severity::warning, "web-1 CPU above 85% for 1 min"}},
    };
    for (const auto& c : cases) {
        check(c);
    }
}

TEST(RuleEngineObservationsTest, WindowNeedsNinetyPercentCoverage) {
    // A row for window(): kept is the number of readings it should return, or absent when it
    // should reject the series.
    struct WindowCase {
        const char* name;
        std::vector<MetricPoint> points;
        std::optional<std::size_t> kept;
    };
    auto unordered = steady(noon, 10, 1);
    // The oldest and newest readings change places, so the last one in the list is 540 seconds
    // earlier than the first.
    std::swap(unordered[0], unordered[9]);  // span in list order is negative
    // The span from first to last kept reading plus one 60-second step must reach 540 of the 600
    // seconds. Nine readings give 480 + 60 = 540 and pass; eight give 420 + 60 = 480 and fail. A
    // reading exactly 600 seconds before noon is outside, so eleven readings shrink to ten, and
    // nine that end two minutes early shrink to eight and are rejected.
    const WindowCase cases[] = {
        {"ten readings", steady(noon, 10, 1), 10},
        {"nine readings", steady(noon, 9, 1), 9},
        {"eight readings", steady(noon, 8, 1), std::nullopt},
        {"eleven, the first at the window's start", steady(noon, 11, 1), 10},
        {"one reading", steady(noon, 1, 1), std::nullopt},
        {"nine readings ending a minute early", steady(after(-60), 9, 1), 9},
        {"nine readings ending two minutes early", steady(after(-120), 9, 1), std::nullopt},
        {"time order not kept", unordered, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = RuleEngine::window(c.points, 600, noon);
        // Both sides must agree on whether a window exists before the optional kept is read below.
        ASSERT_EQ(window.has_value(), c.kept.has_value());
        if (window) {
            EXPECT_EQ(window->size(), *c.kept);
        }
    }
    // A nine-reading window ending a minute early still covers 90 %: 480 + 60 = 540.
    auto kept = RuleEngine::window(steady(after(-60), 10, 1), 600, noon);
    ASSERT_TRUE(kept);
    // The ten readings start at noon - 600, and that first one lies on the excluded edge, so the
    // window begins one step later.
    EXPECT_EQ(kept->front().time, after(-540));
    EXPECT_EQ(kept->back().time, after(-60));
}

// Reads and writes are separate series with the same fifteen instants, so each pair can be added.
// Without a baseline the map gets no entry for the server, which is not the same as an entry of 0.
PollSnapshot iopsPoll(std::optional<double> baseline, double read, double write) {
    PollSnapshot snapshot = poll(noon, {server(5, "db-1")});
    ServerMetrics metrics;
    metrics.series[std::string(MetricSeries::diskIOPSRead)] = steady(noon, 15, read);
    metrics.series[std::string(MetricSeries::diskIOPSWrite)] = steady(noon, 15, write);
    snapshot.metrics[5] = metrics;
    if (baseline) {
        snapshot.iopsBaseline[5] = *baseline;
    }
    return snapshot;
}

TEST(RuleEngineObservationsTest, DiskIoAgainstTheBaseline) {
    RuleConfig on = defaultRule(RuleKind::diskIO);
    // The rule is disabled in the defaults, so without this no row could yield an observation.
    on.enabled = true;
    AlertSettings settings = withRule(defaults(), on);
    RuleConfig half = on;
    half.threshold = 2.5;
    const std::string id = "diskIO:5";
    const std::string title = "db-1 disk I/O above 3\u00D7 its 7-day median";
    // With a baseline of 100 and a multiple of 3, a sum of 301 is above and 280 is in the band,
    // while 270 is already below. A baseline that is missing, zero or not a number gives no usable
    // ratio, and the rule then makes no observation, however high the load.
    const Case cases[] = {
        {"reads and writes added", settings, iopsPoll(100, 200, 101), id,
         Expected{Level::above, Severity::warning, title}},
        {"in the band", settings, iopsPoll(100, 200, 80), id,
         Expected{Level::band, Severity::warning, title}},
        {"exactly at the band's foot", settings, iopsPoll(100, 200, 70), id,
         Expected{Level::below, Severity::warning, title}},
        {"a fractional multiple", withRule(defaults(), half), iopsPoll(100, 300, 0), id,
         Expected{Level::above, Severity::warning,
                  "db-1 disk I/O above 2.5\u00D7 its 7-day median"}},
        {"off by default", defaults(), iopsPoll(100, 900, 900), id, std::nullopt},
        {"no baseline", settings, iopsPoll(std::nullopt, 900, 900), id, std::nullopt},
        {"zero baseline", settings, iopsPoll(0, 900, 900), id, std::nullopt},
        {"undefined baseline", settings, iopsPoll(std::nan(""), 900, 900), id, std::nullopt},
    };
    for (const auto& c : cases) {
        check(c);
    }
}

TEST(RuleEngineObservationsTest, DiskIoMatchesWritesToReadsByInstant) {
    RuleConfig on = defaultRule(RuleKind::diskIO);
    on.enabled = true;
    const AlertSettings settings = withRule(defaults(), on);
    // Leaves a series out of the map altogether when it is absent, and fixes the baseline at 100
    // so that 300 is the limit.
    auto withSeries = [](std::optional<std::vector<MetricPoint>> read,
                         std::optional<std::vector<MetricPoint>> write) {
        PollSnapshot snapshot = poll(noon, {server(5, "db-1")});
        ServerMetrics metrics;
        if (read) {
            metrics.series[std::string(MetricSeries::diskIOPSRead)] = *read;
        }
        if (write) {
            metrics.series[std::string(MetricSeries::diskIOPSWrite)] = *write;
        }
        snapshot.metrics[5] = metrics;
        snapshot.iopsBaseline[5] = 100;
        return snapshot;
    };
    // A read instant given twice: both reads take the first write at that instant (101).
    auto repeatedReads = steady(noon, 15, 200);
    auto repeatedWrites = steady(noon, 15, 101);
    // Reading 7 moves to the instant of reading 6, where the writes hold 101 first and then 0.
    // With the first write both sums are 301 and above; had the second been used, the lowest would
    // be 200 and below.
    repeatedReads[7].time = repeatedReads[6].time;
    repeatedWrites[7] = {repeatedWrites[6].time, 0};
    const std::string id = "diskIO:5";
    const std::string title = "db-1 disk I/O above 3\u00D7 its 7-day median";
    // Reads drive the match. Without a write series the reads of 301 stand alone, but writes
    // without reads give no observation. Writes 30 seconds off match no read, so their 900 is not
    // added and the sum stays at 200. With fourteen writes the oldest read has no partner, and its
    // 200 is the lowest sum.
    const Case cases[] = {
        {"no write series", settings, withSeries(steady(noon, 15, 301), std::nullopt), id,
         Expected{Level::above, Severity::warning, title}},
        {"no read series", settings, withSeries(std::nullopt, steady(noon, 15, 900)), id,
         std::nullopt},
        {"writes at other instants count as 0", settings,
         withSeries(steady(noon, 15, 200), steady(after(-30), 15, 900)), id,
         Expected{Level::below, Severity::warning, title}},
        {"writes missing at some instants", settings,
         withSeries(steady(noon, 15, 200), steady(noon, 14, 101)), id,
         Expected{Level::below, Severity::warning, title}},
        {"repeated instant", settings, withSeries(repeatedReads, repeatedWrites), id,
         Expected{Level::above, Severity::warning, title}},
    };
    for (const auto& c : cases) {
        check(c);
    }
}

// With 10000 included, the outgoing amount reads as hundredths of a percent: 7801 is 78.01%.
PollSnapshot trafficPoll(std::int64_t outgoing, std::int64_t included = 10000) {
    Server web = server(2, "web-1");
    web.outgoingTraffic = outgoing;
    web.ingoingTraffic = 0;
    web.includedTraffic = included;
    return poll(noon, {web});
}

TEST(RuleEngineObservationsTest, TrafficQuota) {
    const std::string id = "trafficQuota:2";
    auto title = [](int percent) {
        return "web-1 used " + std::to_string(percent) + "% of its included traffic";
    };
    // The ratio must exceed 0.8 to be above, and exactly 0.78 is already below. The title cuts the
    // percentage to a whole number, so 78.01% is in the band but worded as 78%. Zero included
    // traffic gives no ratio and no observation.
    const Case cases[] = {
        {"82 %", defaults(), trafficPoll(8200), id,
         Expected{Level::above, Severity::warning, title(82)}},
        {"exactly 0.8", defaults(), trafficPoll(8000), id,
         Expected{Level::band, Severity::warning, title(80)}},
        {"0.7801", defaults(), trafficPoll(7801), id,
         Expected{Level::band, Severity::warning, title(78)}},
        {"0.78", defaults(), trafficPoll(7800), id,
         Expected{Level::below, Severity::warning, title(78)}},
        {"no included traffic", defaults(), trafficPoll(8200, 0), id, std::nullopt},
    };
    for (const auto& c : cases) {
        check(c);
    }
}

StorageBox box(std::int64_t id, std::string name, std::int64_t used, std::int64_t capacity) {
    StorageBox value;
    value.id = id;
    value.name = std::move(name);
    value.storageBoxType.size = capacity;
    value.stats.size = used;
    return value;
}

PollSnapshot boxPoll(StorageBox value, std::optional<double> daysUntilFull) {
    PollSnapshot snapshot = poll(noon, {});
    if (daysUntilFull) {
        // The forecast is stored under the box's number, so this must come before the box is moved
        // into the snapshot.
        snapshot.storageForecasts[value.id] = UsageForecast{1, *daysUntilFull};
    }
    snapshot.storageBoxes = std::vector<StorageBox>{std::move(value)};
    return snapshot;
}

TEST(RuleEngineObservationsTest, StorageBoxes) {
    const std::string id = "storageBox:9";
    PollSnapshot notRead = boxPoll(box(9, "backups", 95, 100), std::nullopt);
    // A box 95% full would be above, so only the list being unread can explain the missing
    // observation.
    notRead.storageBoxes.reset();
    // A forecast of less than 14 days is enough by itself: 13.2 days is above although the box is
    // only 10% full, and the title rounds up to 14. At exactly 14 days the forecast no longer
    // counts, and the level and title come from the fill percentage. A capacity of 0 is treated as
    // 0% full instead of being divided by.
    const Case cases[] = {
        {"forecast under the secondary threshold", defaults(),
         boxPoll(box(9, "backups", 10, 100), 13.2), id,
         Expected{Level::above, Severity::critical, "backups full in about 14 days"}},
        {"forecast past the secondary threshold", defaults(),
         boxPoll(box(9, "backups", 10, 100), 14), id,
         Expected{Level::below, Severity::critical, "backups is 10% full"}},
        {"91 % without forecast", defaults(), boxPoll(box(9, "backups", 91, 100), std::nullopt), id,
         Expected{Level::above, Severity::critical, "backups is 91% full"}},
        {"in the band", defaults(), boxPoll(box(9, "backups", 83, 100), std::nullopt), id,
         Expected{Level::band, Severity::critical, "backups is 83% full"}},
        {"no capacity", defaults(), boxPoll(box(9, "backups", 83, 0), std::nullopt), id,
         Expected{Level::below, Severity::critical, "backups is 0% full"}},
        {"not read", defaults(), notRead, id, std::nullopt},
    };
    for (const auto& c : cases) {
        check(c);
    }
}

TEST(RuleEngineObservationsTest, BudgetRatioOnExactDecimals) {
    auto settingsWith = [](std::optional<Decimal> budget) {
        AlertSettings settings = AlertSettings::defaults();
        settings.budget = budget;
        return settings;
    };
    auto forecastPoll = [](std::optional<const char*> forecast) {
        PollSnapshot snapshot = poll(noon, {});
        if (forecast) {
            // The amount is parsed from text, so it never passes through a binary fraction.
            snapshot.costForecast = Decimal::parse(*forecast).value();
        }
        return snapshot;
    };
    const std::string title = "Forecast is above your monthly budget";
    const Decimal budget = Decimal::parse("0.3").value();
    // The forecast divided by the budget must exceed 1 to be above. 0.3 over 0.3 is exactly 1 and
    // stays in the band, as does 0.98, while 0.97 is below. A budget of zero counts as no budget,
    // since no ratio can be formed.
    const Case cases[] = {
        {"exactly the budget", settingsWith(budget), forecastPoll("0.3"), "budget",
         Expected{Level::band, Severity::info, title}},
        {"1.01", settingsWith(Decimal(100)), forecastPoll("101"), "budget",
         Expected{Level::above, Severity::info, title}},
        {"0.98", settingsWith(Decimal(100)), forecastPoll("98"), "budget",
         Expected{Level::band, Severity::info, title}},
        {"0.97", settingsWith(Decimal(100)), forecastPoll("97"), "budget",
         Expected{Level::below, Severity::info, title}},
        {"no budget", settingsWith(std::nullopt), forecastPoll("101"), "budget", std::nullopt},
        {"budget zero", settingsWith(Decimal(0)), forecastPoll("101"), "budget", std::nullopt},
        {"no forecast", settingsWith(Decimal(100)), forecastPoll(std::nullopt), "budget",
         std::nullopt},
    };
    for (const auto& c : cases) {
        check(c);
    }
}

TEST(RuleEngineObservationsTest, ObservationOrderAndOverrides) {
    AlertSettings settings = AlertSettings::defaults();
    settings.budget = Decimal(10);
    // Server 2 follows its own rules: no server-down rule, everything else global.
    RuleConfig noDown = defaultRule(RuleKind::serverDown);
    noDown.enabled = false;
    // The custom list holds only the disabled server-down rule. Rules not listed fall back to the
    // global ones, so server 2 still gets its traffic and agent observations.
    settings.servers[2] = ServerAlertOverride{ServerAlertOverride::Mode::custom, {noDown}};
    RuleEngine engine(settings, Calendar::utc());

    Server b = server(2, "b");
    // Only this server has traffic figures, so no trafficQuota:1 is expected.
    b.outgoingTraffic = 1;
    b.ingoingTraffic = 1;
    b.includedTraffic = 10;
    PollSnapshot snapshot = poll(noon, {server(1, "a"), b});
    snapshot.metrics[1] = cpuMetrics(steady(noon, 10, 1));
    // Even with no failures counted, an agent without a snapshot yields agentUnreachable:2. The
    // memory, service and reboot rules need a snapshot and stay silent for it. Server 2 is also
    // entered before server 1, to show that insertion order does not matter.
    snapshot.agents[2] = silent(0);
    snapshot.agents[1] = answered(agentSnapshot());
    snapshot.agents[99] = answered(agentSnapshot());  // not a server of this poll
    snapshot.costForecast = Decimal(1);
    // Only server 1 is remembered, which makes server 2 a new one and adds a change at the end of
    // the list.
    auto previous = stateFromJson({{"inventory", {{"servers", {1, "a"}}}}});

    std::vector<std::string> ids;
    for (const auto& observation : engine.observe(snapshot, previous)) {
        ids.push_back(observation.id);
    }
    // The order is part of the result, so nothing is sorted here. Status, CPU and traffic come
    // first, then the agent rules server by server, then the budget and last the unexpected
    // changes. Observations are listed even when their level is below.
    EXPECT_EQ(ids, (Strings{"serverDown:1", "sustainedCPU:1", "trafficQuota:2",
                            "agentUnreachable:1", "memory:1", "failedService:1", "rebootRequired:1",
                            "agentUnreachable:2", "budget", "unexpectedChange:server+2"}));
}

TEST(RuleEngineObservationsTest, WholeNumbers) {
    // Fractions are cut toward zero, and -0.5 gives "0" without a minus sign. 0.29 * 100 is
    // slightly under 29 as a double, hence "28". Not-a-number becomes "0", and values beyond the
    // 64-bit range stop at its limits, because converting them directly would be undefined.
    const std::pair<double, const char*> cases[] = {
        {85, "85"},
        {9.99, "9"},
        {-2.5, "-2"},
        {-0.5, "0"},
        {0.29 * 100, "28"},  // truncation, as titles word it
        {std::nan(""), "0"},
        {1e30, "9223372036854775807"},
        {-1e30, "-9223372036854775808"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(RuleEngine::wholeNumber(value), text) << value;
    }
}

}  // namespace
}  // namespace fernhold
