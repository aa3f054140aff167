// The rules that read a server's agent report: levels, severities and titles.

#include <gtest/gtest.h>

#include "RuleEngineFixtures.h"
#include "fernhold/engine/RuleEngine.h"

namespace fernhold {
namespace {

using namespace fernhold::testing;
using Level = RuleEngine::Level;
using Observation = RuleEngine::Observation;

/// An observation written as one line: "id level severity: title".
std::string line(const Observation& observation) {
    // Indexed by the numeric value of the level, so the names must stay in the order in which the
    // enum declares its values. A level added there needs a name here, or the lookup runs past the
    // array.
    const char* levels[] = {"above", "band", "below"};
    return observation.id + " " + levels[static_cast<int>(observation.level)] + " " +
           std::string(rawValue(observation.severity)) + ": " + observation.title;
}

// Builds a new engine for each call, so nothing carries over from one report to the next, and
// passes noon as the current time. The engine's order is kept, which lets the tests compare whole
// lists and pick lines by position.
Strings observeAgent(const AgentReport& report, const Server& server,
                     const AlertSettings& settings = AlertSettings::defaults()) {
    RuleEngine engine(settings, Calendar::utc());
    Strings lines;
    for (const auto& observation : engine.observeAgent(report, server, noon)) {
        lines.push_back(line(observation));
    }
    return lines;
}

// The last two lines for a snapshot with no failed services and no pending reboot. Both rules
// still report in that case, at level below, so the lists compared here have to include them.
const std::string quietSystem[] = {
    "failedService:1 below warning: web-1: 0 services failed",
    "rebootRequired:1 below info: web-1 needs a reboot to finish updates"};

TEST(RuleEngineAgentRulesTest, UnreachableAgentSpeaksAloneWhenThereIsNoSnapshot) {
    struct Case {
        const char* name;
        AgentReport report;
        ServerStatus status;
        const char* level;
    };
    // The third failure reaches the threshold of 3. A server that is off stays below even with
    // five failures, since its silence is expected.
    const Case cases[] = {
        {"three failures, threshold 3", silent(3), ServerStatus::running, "above"},
        {"two failures", silent(2), ServerStatus::running, "below"},
        {"server stopped", silent(5), ServerStatus::off, "below"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing with a list of one line also proves that no other rule reports without a
        // snapshot.
        EXPECT_EQ(observeAgent(c.report, server(1, "web-1", c.status)),
                  Strings{std::string("agentUnreachable:1 ") + c.level +
                          " warning: web-1 is running, but its agent does not answer"});
    }
    // With a snapshot the agent answered: below, whatever the failure count says.
    AgentReport answeredButCounted{agentSnapshot(), 9};
    // Looks at the first line because a snapshot makes the other rules report after it. The count
    // of 9 would be well past the threshold of 3.
    EXPECT_EQ(observeAgent(answeredButCounted, server(1, "web-1")).front(),
              "agentUnreachable:1 below warning: web-1 is running, but its agent does not answer");
}

TEST(RuleEngineAgentRulesTest, DisksAndMemory) {
    // Space is 50% used but inodes are 60 of 100, so the fuller of the two has to supply the
    // title.
    AgentSnapshot::Disk inodes = disk("/var", 50, 50);
    inodes.inodesTotal = 100;
    inodes.inodesUsed = 60;
    struct Case {
        const char* name;
        AgentSnapshot snapshot;
        Strings expected;  // the observations between agentUnreachable and failedService
    };
    // Disk titles cut the percentage: 969 of 1000 is 96.9%, shown as 96% and still a warning,
    // while 97% is critical. Being read-only is critical at any fill level, here 10%. The bands
    // differ: 88% is below for a disk but in the band for memory, where 87% is below.
    const Case cases[] = {
        {"read-only and nearly empty",
         agentSnapshot(40, {disk("/data", 10, 90, true)}),
         {"diskSpace:/data:1 above critical: web-1: /data is read-only",
          "memory:1 below warning: web-1 memory above 90% for 10 min"}},
        {"97 % is critical",
         agentSnapshot(40, {disk("/", 97, 3)}),
         {"diskSpace:/:1 above critical: web-1: / is 97% full",
          "memory:1 below warning: web-1 memory above 90% for 10 min"}},
        {"96.9 % is a warning",
         agentSnapshot(40, {disk("/", 969, 31)}),
         {"diskSpace:/:1 above warning: web-1: / is 96% full",
          "memory:1 below warning: web-1 memory above 90% for 10 min"}},
        {"band and below, in list order",
         agentSnapshot(88, {disk("/b", 89, 11), disk("/a", 88, 12)}),
         {"diskSpace:/b:1 band warning: web-1: /b is 89% full",
          "diskSpace:/a:1 below warning: web-1: /a is 88% full",
          "memory:1 band warning: web-1 memory above 90% for 10 min"}},
        {"inodes fuller than space",
         agentSnapshot(91, {inodes}),
         {"diskSpace:/var:1 below warning: web-1: /var used 60% of its inodes",
          "memory:1 above warning: web-1 memory above 90% for 10 min"}},
        {"memory exactly at the band's foot",
         agentSnapshot(87),
         {"memory:1 below warning: web-1 memory above 90% for 10 min"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Joins the full list in the engine's order: the agent line first, then the disks and
        // memory of the case, then services and reboot.
        Strings expected{
            "agentUnreachable:1 below warning: web-1 is running, but its agent does not answer"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        expected.insert(expected.end(), std::begin(quietSystem), std::end(quietSystem));
        EXPECT_EQ(observeAgent(answered(c.snapshot), server(1, "web-1")), expected);
    }
}

TEST(RuleEngineAgentRulesTest, MemoryTitleRoundsTheThresholdAndTruncatesTheMinutes) {
    RuleConfig memory = defaultRule(RuleKind::memory);
    // 0.855 is 85.5%, shown as 86%. The 179 seconds below are 2.98 minutes, shown as 2.
    memory.threshold = 0.855;
    memory.duration = 179;
    auto lines = observeAgent(answered(agentSnapshot(86)), server(1, "web-1"),
                              withRule(AlertSettings::defaults(), memory));
    // This snapshot has no disks, so memory comes right after the agent line at index 0.
    EXPECT_EQ(lines.at(1), "memory:1 above warning: web-1 memory above 86% for 2 min");
}

TEST(RuleEngineAgentRulesTest, ContainersInTrouble) {
    // These helpers take the container by value and return the changed copy, so they can be
    // nested, as in the case that is both unhealthy and restarting.
    auto withHealth = [](AgentSnapshot::Container value, const char* health) {
        value.health = health;
        return value;
    };
    auto restarts = [](AgentSnapshot::Container value, std::int64_t count) {
        value.restartsLastHour = count;
        return value;
    };
    auto exited = [](const char* name, std::int64_t code, double secondsAgo) {
        auto value = container(name, "exited");
        value.exitCode = code;
        // Counts back from the same noon that the engine receives, so the age of the exit is
        // exact.
        value.finishedAt = noon - TimeInterval(secondsAgo);
        return value;
    };
    struct Case {
        const char* name;
        AgentSnapshot::Container container;
        std::optional<std::string> title;
    };
    // Poor health wins over the restart count: 14 restarts still give the unhealthy title. The
    // restarting state is enough by itself, even with a count of 0. An exit code of 1 counts after
    // 60 seconds but no longer after 3601, and code 137 is ignored even when recent.
    const Case cases[] = {
        {"restarting without restarts", container("app", "restarting"),
         "web-1: app restarted 0 times in the last hour"},
        {"two restarts under threshold 3", restarts(container("app"), 2), std::nullopt},
        {"three restarts", restarts(container("app-worker"), 3),
         "web-1: app-worker restarted 3 times in the last hour"},
        {"unhealthy and restarting", withHealth(restarts(container("app"), 14), "unhealthy"),
         "web-1: app is unhealthy"},
        {"healthy", withHealth(container("app"), "healthy"), std::nullopt},
        {"killed a minute ago", exited("job", 137, 60), std::nullopt},
        {"failed a minute ago", exited("job", 1, 60), "web-1: job stopped with exit code 1"},
        {"failed an hour and a second ago", exited("job", 1, 3601), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AgentSnapshot snapshot = agentSnapshot();
        // The docker part is optional and must hold a value before the next line reaches into it.
        snapshot.docker = Docker{};
        snapshot.docker->containers = {c.container};
        RuleEngine engine(AlertSettings::defaults(), Calendar::utc());
        // Stays empty when the engine reports nothing for the container. Unlike memory or disks, a
        // container without trouble gives no observation at all, not even one at level below.
        std::optional<std::string> title;
        for (const auto& observation :
             engine.observeAgent(answered(snapshot), server(1, "web-1"), noon)) {
            // Passes over the lines of the other rules, which come with every snapshot here.
            if (observation.kind == RuleKind::container) {
                EXPECT_EQ(observation.id, "container:" + c.container.name + ":1");
                EXPECT_EQ(observation.level, Level::above);
                EXPECT_EQ(observation.severity, Severity::warning);
                title = observation.title;
            }
        }
        EXPECT_EQ(title, c.title);
    }
}

TEST(RuleEngineAgentRulesTest, FailedServicesAndReboot) {
    AgentSnapshot one = agentSnapshot();
    // A single failed unit is named in the title; with several, the title gives their number
    // instead.
    one.system.failedUnits = {"nginx.service"};
    one.system.rebootRequired = true;
    AgentSnapshot three = agentSnapshot();
    three.system.failedUnits = {"a.service", "b.service", "c.service"};
    EXPECT_EQ(
        observeAgent(answered(one), server(1, "web-1")),
        (Strings{
            "agentUnreachable:1 below warning: web-1 is running, but its agent does not answer",
            "memory:1 below warning: web-1 memory above 90% for 10 min",
            "failedService:1 above warning: web-1: nginx.service failed",
            "rebootRequired:1 above info: web-1 needs a reboot to finish updates"}));
    // Index 2, after the agent and memory lines, because this snapshot has no disks either.
    EXPECT_EQ(observeAgent(answered(three), server(1, "web-1")).at(2),
              "failedService:1 above warning: web-1: 3 services failed");
}

TEST(RuleEngineAgentRulesTest, RulesOffForTheServerMakeNoObservations) {
    AlertSettings settings = AlertSettings::defaults();
    // The override is stored under the server's id, so it applies to server 1 alone.
    settings.servers[1] = ServerAlertOverride{ServerAlertOverride::Mode::off, {}};
    // Memory and disk at 99% and a pending reboot would each raise an alert under the default
    // rules. The empty list therefore shows that the override also removes the lines at level
    // below.
    AgentSnapshot busy = agentSnapshot(99, {disk("/", 99, 1)});
    busy.system.rebootRequired = true;
    EXPECT_EQ(observeAgent(answered(busy), server(1, "web-1"), settings), Strings{});
    EXPECT_EQ(observeAgent(silent(9), server(1, "web-1"), settings), Strings{});
    // Another server keeps the global rules.
    EXPECT_EQ(observeAgent(silent(9), server(2, "web-2"), settings).size(), 1u);
}

}  // namespace
}  // namespace fernhold
