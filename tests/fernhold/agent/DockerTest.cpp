/*
 * Covers the Docker report from the agent: decoding it, writing it back, and the judgements drawn
 * from its containers, volumes and disk usage. Most JSON tests turn on the difference between
 * absent and empty, which the report's own lists drop and a container's lists keep. The judgement
 * tests run tables of cases against containers built in memory, with the current time passed in,
 * so that results at a window's edge do not depend on the clock.
 */
#include "fernhold/agent/Docker.h"
#include "fernhold/support/JsonWriter.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "AgentFixtures.h"

namespace fernhold {
namespace {

using testing::atSeconds;
using testing::decodeWire;
using testing::throughText;

/// A container as the agent sends it, with only the required keys.
nlohmann::json minimalContainer() {
    return {{"id", "c1"},    {"name", "worker"},  {"image", "worker:1"},  {"state", "running"},
            {"exitCode", 0}, {"restartCount", 0}, {"restartsLastHour", 0}};
}

TEST(DockerTest, MissingOrNullListsAreEmptyAndTheRestAbsent) {
    auto empty = decodeWire<Docker>(nlohmann::json::object());
    EXPECT_FALSE(empty.error.has_value());
    EXPECT_TRUE(empty.containers.empty());
    EXPECT_TRUE(empty.volumes.empty());
    EXPECT_FALSE(empty.volumesTime.has_value());
    EXPECT_FALSE(empty.disk.has_value());

    // Null has to mean the same as a missing key for each of these fields, hence the comparison
    // with a default Docker.
    auto nulls = decodeWire<Docker>({{"error", nullptr},
                                     {"containers", nullptr},
                                     {"volumes", nullptr},
                                     {"volumesTime", nullptr},
                                     {"disk", nullptr}});
    EXPECT_EQ(nulls, Docker{});

    auto failed = decodeWire<Docker>({{"error", "Cannot connect to the Docker daemon"}});
    EXPECT_EQ(failed.error, "Cannot connect to the Docker daemon");
}

// Unlike the lists of Docker itself, those of a container are optional: a missing key gives
// nullopt and an empty array gives an empty vector. Folding the two together would lose whether
// the agent sent the list at all.
TEST(DockerTest, ContainerListsStayAbsentUnlessSent) {
    auto json = minimalContainer();
    auto bare = decodeWire<Docker::Container>(json);
    EXPECT_FALSE(bare.ports.has_value());
    EXPECT_FALSE(bare.mounts.has_value());
    EXPECT_FALSE(bare.networks.has_value());

    json["ports"] = nlohmann::json::array();
    json["mounts"] = nlohmann::json::array();
    json["networks"] = nlohmann::json::array();
    auto sent = decodeWire<Docker::Container>(json);
    ASSERT_TRUE(sent.ports.has_value());
    EXPECT_TRUE(sent.ports->empty());
    ASSERT_TRUE(sent.mounts.has_value());
    ASSERT_TRUE(sent.networks.has_value());

    // And they are written back the same way: absent stays absent, empty stays empty.
    EXPECT_FALSE(throughText(bare, DateStrategy::secondsSince1970).contains("ports"));
    EXPECT_EQ(throughText(sent, DateStrategy::secondsSince1970)["ports"], nlohmann::json::array());
}

TEST(DockerTest, EncodingWritesTheListsAlwaysAndOptionalsOnlyWhenPresent) {
    // Comparing the dumped text also fixes the order of the keys, which ordered_json keeps as they
    // were inserted.
    nlohmann::ordered_json empty = toJson(Docker{});
    EXPECT_EQ(empty.dump(), R"({"containers":[],"volumes":[]})");

    // The containers stay empty here, so the round trip also passes an empty list next to filled
    // optionals.
    Docker full{"engine gone",
                {},
                {{"data", 5, 2}},
                atSeconds(1765690000),
                Docker::DiskUsage{10, 1, 20, 2, 30, 3, 40}};
    auto json = throughText(full, DateStrategy::secondsSince1970);
    EXPECT_EQ(json["volumesTime"].get<double>(), 1765690000.0);
    EXPECT_EQ(decodeWire<Docker>(json), full);
}

struct CrashCase {
    std::string state;
    std::int64_t exitCode;
    // Counted back from now, so a negative value puts the finish in the future; nullopt leaves
    // finishedAt unset.
    std::optional<double> finishedSecondsAgo;
    double within;
    bool crashed;
};

// A crash needs the state "exited" or "dead" in lower case, an exit code outside stopSignals, and
// a known finish less than the window ago. With a window of 3600 s, an age of 3600 fails and
// 3599.999999, one microsecond less, passes.
TEST(DockerTest, CrashedNeedsAFailedExitInsideTheWindow) {
    const std::vector<CrashCase> cases = {
        {"exited", 137, 10, 3600, false},  // killed: an ordinary stop
        {"exited", 0, 10, 3600, false},
        {"exited", 130, 10, 3600, false},
        {"exited", 143, 10, 3600, false},
        {"exited", 1, 10, 3600, true},
        {"exited", 139, 10, 3600, true},
        {"exited", 1, 3600, 3600, false},  // exactly at the window's edge: outside
        {"exited", 1, 3599.999999, 3600, true},
        {"exited", 1, std::nullopt, 3600, false},
        {"exited", 1, -60, 3600, true},  // finished "after" now: a negative age passes
        {"dead", 1, 10, 3600, true},
        {"Exited", 1, 10, 3600, false},
        {"running", 1, 10, 3600, false},
        {"restarting", 1, 10, 3600, false},
        {"exited", 1, 7200, 86400, true},
    };
    const Instant now = testing::instantAt(1765700000'000000);
    for (const auto& c : cases) {
        Docker::Container container;
        container.state = c.state;
        container.exitCode = c.exitCode;
        if (c.finishedSecondsAgo) {
            container.finishedAt = now - TimeInterval(*c.finishedSecondsAgo);
        }
        EXPECT_EQ(container.crashed(TimeInterval(c.within), now), c.crashed)
            << c.state << " " << c.exitCode << " " << c.finishedSecondsAgo.value_or(-1) << " "
            << c.within;
    }
    // Pins the whole set, so adding or removing a code fails here even if no case above uses it.
    EXPECT_EQ(Docker::Container::stopSignals, (std::set<std::int64_t>{0, 130, 137, 143}));
}

struct StateCase {
    std::string state;
    std::optional<std::string> health;
    std::int64_t restartsLastHour;
    bool running;
    bool unhealthy;
    bool restartLoop;
};

// The state and health words are matched with their exact case. A restart loop is either the state
// "restarting" or at least 3 restarts in the last hour, whatever the state: 2 is not enough, 3 is,
// and an exited container with 100 still counts.
TEST(DockerTest, StateAndHealthTests) {
    const std::vector<StateCase> cases = {
        {"running", std::nullopt, 2, true, false, false},
        {"running", "healthy", 3, true, false, true},
        {"running", "unhealthy", 0, true, true, false},
        {"running", "Unhealthy", 0, true, false, false},
        {"restarting", std::nullopt, 0, false, false, true},
        {"Running", std::nullopt, 0, false, false, false},
        {"exited", "starting", 100, false, false, true},
    };
    for (const auto& c : cases) {
        Docker::Container container;
        container.state = c.state;
        container.health = c.health;
        container.restartsLastHour = c.restartsLastHour;
        // Names the failing row, since the three checks below share their line numbers across all
        // cases.
        SCOPED_TRACE(c.state + " " + c.health.value_or("-") + " " +
                     std::to_string(c.restartsLastHour));
        EXPECT_EQ(container.isRunning(), c.running);
        EXPECT_EQ(container.isUnhealthy(), c.unhealthy);
        EXPECT_EQ(container.isRestartLoop(), c.restartLoop);
    }
}

TEST(DockerTest, DiskUsageTotalsSaturateInsteadOfWrapping) {
    // The first six values are pairs of a size and its reclaimable part, and the seventh is a size
    // alone: 10 + 20 + 30 + 40 = 100 and 1 + 2 + 3 = 6.
    Docker::DiskUsage usage{10, 1, 20, 2, 30, 3, 40};
    EXPECT_EQ(usage.total(), 100);
    EXPECT_EQ(usage.reclaimable(), 6);  // the containers' layers have no reclaimable part

    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    // Adding 1 to the largest value must stay at the largest. Plain signed addition would overflow
    // here, which is undefined behaviour in C++; the negative case does the same at the lower end.
    Docker::DiskUsage huge{max, max, 1, 1, 0, 0, 0};
    EXPECT_EQ(huge.total(), max);
    EXPECT_EQ(huge.reclaimable(), max);
    Docker::DiskUsage negative{min, min, -1, -1, 0, 0, 0};
    EXPECT_EQ(negative.total(), min);
    EXPECT_EQ(negative.reclaimable(), min);
}

TEST(DockerTest, VolumeAndContainerIdentity) {
    Docker::Volume volume{"pgdata", 1, 1};
    EXPECT_EQ(volume.id(), "pgdata");

    auto a = decodeWire<Docker::Container>(minimalContainer());
    auto b = a;
    // Equal containers must hash alike. Once the ports differ, only inequality is checked, because
    // unequal values may still share a hash.
    EXPECT_EQ(std::hash<Docker::Container>{}(a), std::hash<Docker::Container>{}(b));
    b.ports = std::vector<Docker::Container::Port>{};
    EXPECT_NE(a, b);  // an empty list is not an absent one
}

}  // namespace
}  // namespace fernhold
