/*
 * Runs hand-built containers through the functions that turn one into a status, a sort rank, a
 * short image name and a memory share, and draws the badge that shows a health word. Describe and
 * rank are checked on the same container and instant, so the colour and text a user sees must
 * agree with the sort position. Times are offsets from one constant instant, which keeps texts
 * such as "Stopped 5 min ago" independent of the real clock.
 */
#include "corvane/agentui/ContainerJudging.h"

#include <gtest/gtest.h>

#include <chrono>

#include "corvane/agentui/HealthBadge.h"
#include "support/ui/DrawnTexts.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using Container = fernhold::Docker::Container;

const fernhold::Instant judgingNow = fernhold::instantFromSecondsSince1970(1765706400);

Container containerIn(std::string state) {
    Container container;
    container.name = "web";
    container.state = std::move(state);
    return container;
}

struct JudgingCase {
    const char* name;
    Container container;
    ContainerStatus status;
    int rank;
};

// In these cases rank 0 is trouble, 1 is running and 2 is stopped.
TEST(ContainerJudging, DescribeAndRankFollowTheFirstRuleThatApplies) {
    auto restarting = containerIn("restarting");
    auto busy = containerIn("running");
    // Three restarts outrank the start time: the text is "Restarted 3× in 1 h", not "Up 10 min".
    // Two restarts still read as "Running".
    busy.restartsLastHour = 3;
    busy.startedAt = judgingNow - 10min;
    auto sick = containerIn("running");
    sick.health = "unhealthy";
    auto killed = containerIn("exited");
    // Code 137 counts as a normal stop: code 1 at the same age is red with rank 0, this one is off
    // with rank 2.
    killed.exitCode = 137;
    killed.finishedAt = judgingNow - 5min;
    auto crashed = killed;
    crashed.exitCode = 1;
    auto crashedLongAgo = crashed;
    // At 48 h the crash has aged out, so code 1 reads like a plain stop.
    crashedLongAgo.finishedAt = judgingNow - 48h;
    auto dead = containerIn("dead");
    auto starting = containerIn("running");
    starting.health = "starting";
    // A health of "starting" does not displace the uptime; without a start time the text falls
    // back to "Running".
    starting.startedAt = judgingNow - 3h;
    auto noStart = containerIn("running");
    auto created = containerIn("created");
    auto twoRestarts = containerIn("running");
    twoRestarts.restartsLastHour = 2;

    const JudgingCase cases[] = {
        {"restarting, no restarts",
         restarting,
         {ThemeColor::orange, "Restarted 0\u00D7 in 1 h"},
         0},
        {"running, 3 restarts", busy, {ThemeColor::orange, "Restarted 3\u00D7 in 1 h"}, 0},
        {"running, 2 restarts", twoRestarts, {ThemeColor::green, "Running"}, 1},
        {"unhealthy", sick, {ThemeColor::red, "Unhealthy"}, 0},
        {"killed 5 min ago", killed, {ThemeColor::off, "Stopped 5 min ago"}, 2},
        {"exit 1 5 min ago", crashed, {ThemeColor::red, "Exited with code 1 5 min ago"}, 0},
        {"exit 1 2 days ago", crashedLongAgo, {ThemeColor::off, "Stopped 2 days ago"}, 2},
        {"dead", dead, {ThemeColor::off, "Dead"}, 2},
        {"starting", starting, {ThemeColor::green, "Up 3 h"}, 1},
        {"running without start", noStart, {ThemeColor::green, "Running"}, 1},
        {"created", created, {ThemeColor::off, "Created"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto status = containerjudging::describe(c.container, judgingNow);
        EXPECT_EQ(status.text, c.status.text);
        EXPECT_EQ(status.color, c.status.color);
        EXPECT_EQ(containerjudging::rank(c.container, judgingNow), c.rank);
    }
}

TEST(ContainerJudging, ShortImageKeepsTheLastPathPiece) {
    // The cut is at the last slash, so the colon of a registry port goes and a tag or digest
    // stays. "/" has nothing after its slash and comes back whole.
    const std::pair<const char*, const char*> cases[] = {
        {"nginx", "nginx"},
        {"registry.example:5000/team/app:1.2", "app:1.2"},
        {"ghcr.io/org/tool@sha256:abc", "tool@sha256:abc"},
        {"/", "/"},
        {"", ""},
    };
    for (const auto& [image, expected] : cases) {
        EXPECT_EQ(containerjudging::shortImage(QString::fromUtf8(image)),
                  QString::fromUtf8(expected))
            << image;
    }
}

TEST(ContainerJudging, MemoryShareMeasuresAgainstTheLimitOrTheServer) {
    constexpr std::int64_t mib = 1024 * 1024;
    auto container = containerIn("running");
    container.memory = 512 * mib;

    auto share = containerjudging::memoryShare(container, 2048 * mib);
    ASSERT_TRUE(share);
    EXPECT_DOUBLE_EQ(share->fraction, 0.25);
    EXPECT_EQ(share->of, "of 2.0 GB server");

    // A limit replaces the server's memory as the measure: 512 / 256 gives 2.0, so the share is
    // not capped at 1.
    container.memoryLimit = 256 * mib;
    share = containerjudging::memoryShare(container, 2048 * mib);
    ASSERT_TRUE(share);
    EXPECT_DOUBLE_EQ(share->fraction, 2.0);
    EXPECT_EQ(share->of, "of 256 MB limit");

    // A limit of 0 means no limit, and a server total of 0 leaves nothing to divide by.
    container.memoryLimit = 0;
    EXPECT_FALSE(containerjudging::memoryShare(container, 0));
    container.memoryLimit = 256 * mib;
    container.memory.reset();
    EXPECT_FALSE(containerjudging::memoryShare(container, 2048 * mib));
}

TEST(HealthBadge, ColourAndCapitalisedText) {
    const std::tuple<const char*, ThemeColor, const char*> cases[] = {
        {"healthy", ThemeColor::green, "Healthy"},
        {"unhealthy", ThemeColor::red, "Unhealthy"},
        {"starting", ThemeColor::orange, "Starting"},
        {"NEEDS a LOOK", ThemeColor::orange, "Needs A Look"},
    };
    // The colour is looked up from the raw word, while the badge draws it with capitals at word
    // starts and lower case after them.
    for (const auto& [health, color, text] : cases) {
        HealthBadge badge(QString::fromUtf8(health));
        EXPECT_EQ(containerjudging::healthColor(QString::fromUtf8(health)), color) << health;
        EXPECT_GT(badge.sizeHint().width(), 10);
        badge.resize(badge.sizeHint());
        EXPECT_EQ(testing::drawnTextList(badge), QStringList{QString::fromUtf8(text)}) << health;
    }
}

}  // namespace
}  // namespace corvane
