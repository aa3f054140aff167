// The agent panels' figures and sentences: Docker sentence and crash window, disk thresholds and
// titles, the notices' order, colours at the thresholds, load, swap, the agent line, the
// invitation's texts.

#include <gtest/gtest.h>

#include <QStringList>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "corvane/agentui/AgentFigures.h"
#include "corvane/core/AgentStore.h"
#include "corvane/kit/UsageColors.h"
#include "support/ui/AgentSnapshots.h"

namespace corvane::testing {
namespace {

using Kind = AgentNotice::Kind;
using Issue = AgentFigures::Issue;

// Pins the wording at each change of form: no names give an empty text, one name takes "needs",
// and two take "need". From three on, the first two are named and the rest counted, so five names
// leave "3 more".
TEST(AgentFigures, DockerSentenceNamesTwoAndCountsTheRest) {
    struct Case {
        std::vector<std::string> names;
        QString text;
    };
    const Case cases[] = {
        {{}, ""},
        {{"web"}, "Docker: web needs attention."},
        {{"web", "db"}, "Docker: web, db need attention."},
        {{"web", "db", "cache"}, "Docker: web, db and 1 more need attention."},
        {{"web", "db", "cache", "worker", "queue"}, "Docker: web, db and 3 more need attention."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AgentFigures::dockerText(c.names), c.text) << c.names.size();
    }
}

// The same snapshot is judged at two times, one on each side of the hour. Only worker and queue
// depend on the clock; web, db and cache are troubled at both times, so the count after the two
// names falls from 3 to 1.
TEST(AgentFigures, TroubledContainersCountCrashesOfTheLastHourOnly) {
    // worker (code 1) and queue (dead, code 2) ended at this time; "stopped" ended with 143.
    const fernhold::AgentSnapshot snapshot = agentFixture("snapshot-docker-troubled.json");
    const fernhold::Instant ended = agentFixtureTime(1765698000);
    struct Case {
        const char* name;
        fernhold::Instant now;
        std::vector<std::string> troubled;
        QString text;
    };
    const Case cases[] = {
        {"30 min after the exits",
         ended + std::chrono::minutes(30),
         {"web", "db", "cache", "worker", "queue"},
         "Docker: web, db and 3 more need attention."},
        {"2 h after the exits",
         ended + std::chrono::hours(2),
         {"web", "db", "cache"},
         "Docker: web, db and 1 more need attention."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AgentFigures::troubledContainers(*snapshot.docker, c.now), c.troubled) << c.name;
        const std::vector<Issue> issues = AgentFigures::issues(snapshot, c.now);
        // The assertion ends the test on a wrong count, so issues[0] is not read from an empty
        // vector.
        ASSERT_EQ(issues.size(), 1u) << c.name;
        // The third member is true for the Docker notice; the expected notices about disks, the
        // failed service and the reboot leave it at its default.
        EXPECT_EQ(issues[0], (Issue{Kind::warning, c.text, true})) << c.name;
    }
}

TEST(AgentFigures, DisksWarnFromNinetyPercentAndReadOnlyOnlyAsAProblem) {
    // /data exactly 90 %, /srv 89.9 %, /mnt/ro read-only at 99 %, /empty with nothing to fill.
    const fernhold::AgentSnapshot snapshot = agentFixture("snapshot-disk-thresholds.json");
    // The vectors are compared whole, so order and count matter as well as the texts. /mnt/ro gets
    // its read-only problem but no second notice for being 99% full. /srv at 89.9% stays silent,
    // so the share must not be rounded up to 90 before it is compared with the threshold.
    const std::vector<Issue> expected = {
        {Kind::problem, "/mnt/ro is read-only. The file system may have errors."},
        {Kind::warning, "/data is 90% full."},
    };
    EXPECT_EQ(AgentFigures::issues(snapshot, agentFixtureTime(1765700000)), expected);
    // The fullest disk is the read-only one; it still counts for the tile.
    EXPECT_EQ(AgentFigures::fullestDisk(snapshot.disks), std::optional<std::size_t>(2));
}

// Both filled disks are exactly half full, 50 of 100 and 500 of 1000, so the tie must go to index
// 1 and not to the larger disk at index 2. A disk without sizes is still chosen when it is the
// only one, while an empty list has no index to give.
TEST(AgentFigures, FullestDiskKeepsTheEarlierOfEqualsAndTitlesByMount) {
    fernhold::AgentSnapshot::Disk half;
    half.mount = "/data";
    half.used = 50;
    half.available = 50;
    fernhold::AgentSnapshot::Disk alsoHalf = half;
    alsoHalf.mount = "/";
    alsoHalf.used = 500;
    alsoHalf.available = 500;
    fernhold::AgentSnapshot::Disk empty;
    empty.mount = "/empty";
    EXPECT_EQ(AgentFigures::fullestDisk({empty, half, alsoHalf}), std::optional<std::size_t>(1));
    EXPECT_EQ(AgentFigures::fullestDisk({empty}), std::optional<std::size_t>(0));
    EXPECT_EQ(AgentFigures::fullestDisk({}), std::nullopt);

    // The root mount gets the bare title; another mount is named by its path.
    EXPECT_EQ(AgentFigures::diskTitle(alsoHalf), "Disk");
    EXPECT_EQ(AgentFigures::diskTitle(half), "Disk /data");
    // 50 used bytes of 100 in total both show as 1 KB, so small amounts are not rounded down to 0.
    EXPECT_EQ(AgentFigures::diskValue(half), "1 KB of 1 KB");

    // Sizes the agent reports beyond what adds up in 64 bits do not wrap into a negative total.
    fernhold::AgentSnapshot::Disk huge = half;
    // Used and available are added for the total; INT64_MAX plus 10 would wrap to a negative
    // number. Only the absence of a minus sign is checked, not the exact text.
    huge.used = std::numeric_limits<std::int64_t>::max();
    huge.available = 10;
    EXPECT_FALSE(AgentFigures::diskValue(huge).contains(u'-'))
        << AgentFigures::diskValue(huge).toStdString();
}

TEST(AgentFigures, NoticesComeInTheirOrderWhenEverythingOccurs) {
    const fernhold::AgentSnapshot snapshot = agentFixture("snapshot-every-notice.json");
    // The order goes by subject and not by severity: the warning about /data comes before the
    // problem of the failed service. A new kind of notice needs a fixed place in this sequence.
    const std::vector<Issue> expected = {
        {Kind::problem, "/mnt/backup is read-only. The file system may have errors."},
        {Kind::warning, "/data is 92% full."},
        {Kind::problem, "backup.service failed. Check it with systemctl status backup.service."},
        {Kind::warning, "Docker: web needs attention.", true},
        {Kind::info, "Updates were installed that need a reboot."},
    };
    EXPECT_EQ(AgentFigures::issues(snapshot, agentFixtureTime(1765700000)), expected);
    // A healthy server has nothing to say.
    EXPECT_TRUE(
        AgentFigures::issues(agentFixture("snapshot-healthy.json"), agentFixtureTime(1765700000))
            .empty());
}

TEST(AgentFigures, ColoursChangeAtTheThresholds) {
    struct Case {
        std::optional<double> fraction;
        ThemeColor value;
        ThemeColor bar;
    };
    // Each threshold is tested just below and exactly at its value, which shows that 0.85 and 0.95
    // already belong to the higher level. A share above 1 stays red, and NaN must take the calm
    // colours. Below 0.85 the two functions differ: the value keeps the text colour while the bar
    // is green.
    const Case cases[] = {
        {0.0, ThemeColor::text, ThemeColor::green},
        {0.849, ThemeColor::text, ThemeColor::green},
        {0.85, ThemeColor::orange, ThemeColor::orange},
        {0.949, ThemeColor::orange, ThemeColor::orange},
        {0.95, ThemeColor::red, ThemeColor::red},
        {1.5, ThemeColor::red, ThemeColor::red},
        {std::numeric_limits<double>::quiet_NaN(), ThemeColor::text, ThemeColor::green},
    };
    for (const Case& c : cases) {
        // Each row holds a value, so the dereference is valid; the empty optional is tested after
        // the loop.
        EXPECT_EQ(AgentFigures::valueColor(c.fraction), c.value) << *c.fraction;
        EXPECT_EQ(usage::barColor(*c.fraction), c.bar) << *c.fraction;
    }
    EXPECT_EQ(AgentFigures::valueColor(std::nullopt), ThemeColor::text);
    EXPECT_EQ(AgentFigures::percent(0.871), "87%");
    EXPECT_EQ(AgentFigures::percent(0), "0%");
}

// With 0 of 0 bytes the share must not come out as NaN or an error, but as a plain 0%. Missing
// load figures leave upDetail empty, while loadText keeps its separator and the number of cores.
TEST(AgentFigures, AnEmptyServerReadsZeroWithoutDiskLoadOrSwap) {
    const fernhold::AgentSnapshot snapshot = agentFixture("snapshot-no-memory-no-load.json");
    const double share = snapshot.memory.usedFraction();
    EXPECT_EQ(AgentFigures::percent(share), "0%");
    EXPECT_EQ(AgentFigures::valueColor(share), ThemeColor::text);
    EXPECT_EQ(AgentFigures::memoryValue(snapshot.memory), "0 MB of 0 MB");
    EXPECT_EQ(AgentFigures::fullestDisk(snapshot.disks), std::nullopt);
    EXPECT_EQ(AgentFigures::upDetail(snapshot.host), "");
    EXPECT_EQ(AgentFigures::loadText(snapshot.host), " · 4 cores");
    EXPECT_FALSE(AgentFigures::showsSwap(snapshot.memory));
}

TEST(AgentFigures, HostTextsOfAHealthyServer) {
    const fernhold::AgentSnapshot snapshot = agentFixture("snapshot-healthy.json");
    // loadText shows all three averages, with two spaces between them, while upDetail takes only
    // the first.
    EXPECT_EQ(AgentFigures::loadText(snapshot.host), "0.12  0.30  1.00 · 4 cores");
    EXPECT_EQ(AgentFigures::upDetail(snapshot.host), "load 0.12");
    EXPECT_EQ(AgentFigures::kernelText(snapshot.host), "6.1.0-28-amd64 · x86_64");
    // The value needs the current time because it is an age; the tip states the moment of the boot
    // and needs none.
    EXPECT_EQ(AgentFigures::upValue(snapshot.host, agentFixtureTime(1765700000)), "8 days");
    EXPECT_EQ(AgentFigures::upTip(snapshot.host),
              "Booted Dec 6, 2025 5:46 AM. Debian GNU/Linux 12 (bookworm), kernel "
              "6.1.0-28-amd64");
    EXPECT_EQ(AgentFigures::memoryValue(snapshot.memory), "3.2 GB of 8.0 GB");
    EXPECT_EQ(AgentFigures::swapValue(snapshot.memory), "512 MB of 2.0 GB");
}

// A default Memory has no swap to show. With a total of 1 byte and none free, the fraction is 1 /
// 1 = 1.0, which is above the 0.95 threshold for red.
TEST(AgentFigures, SwapShowsFromOneByteAndAFullSwapIsRed) {
    fernhold::AgentSnapshot::Memory memory;
    EXPECT_FALSE(AgentFigures::showsSwap(memory));
    memory.swapTotal = 1;
    memory.swapFree = 0;
    EXPECT_TRUE(AgentFigures::showsSwap(memory));
    EXPECT_DOUBLE_EQ(memory.swapFraction(), 1.0);
    EXPECT_EQ(usage::barColor(memory.swapFraction()), ThemeColor::red);
}

TEST(AgentFigures, AgentLineLeavesAMissingVersionOut) {
    const fernhold::Instant now = agentFixtureTime(1765700000);
    const fernhold::Instant seen = now - std::chrono::seconds(12);
    AgentLink link;
    // An empty version leaves both spaces around its place, hence the double space in the text. No
    // link at all reads the same as a link without a version.
    EXPECT_EQ(AgentFigures::agentLine(link, seen, now), "Agent  · 12 s ago");
    EXPECT_EQ(AgentFigures::agentLine(std::nullopt, seen, now), "Agent  · 12 s ago");
    link.version = "0.1.3";
    EXPECT_EQ(AgentFigures::agentLine(link, now - std::chrono::minutes(3), now),
              "Agent 0.1.3 · 3 min ago");
}

// Without a link the text invites to install; with one it says that setup is unfinished and where
// the agent is awaited. A public address is described by its kind and port, without the host
// itself, while a custom one is shown as host:port. The button depends only on whether there is a
// link.
TEST(AgentFigures, InvitationInvitesOrSaysWhereTheAgentIsAwaited) {
    AgentLink publicLink;
    publicLink.address = AgentAddress::publicIPv4;
    publicLink.endpoint = {"203.0.113.7", 7311};
    AgentLink customLink;
    customLink.address = AgentAddress::custom;
    customLink.endpoint = {"agent.example.net", 7400};
    struct Case {
        std::optional<AgentLink> link;
        QString text;
        QString button;
    };
    const Case cases[] = {
        {std::nullopt,
         "The Hetzner API does not report what happens inside the server. Install the optional "
         "Corvane agent to see it here.",
         "Set up agent"},
        {publicLink,
         "Agent setup is not finished. Corvane is waiting for the agent at the public IPv4 "
         "address, port 7311.",
         "Continue setup"},
        {customLink,
         "Agent setup is not finished. Corvane is waiting for the agent at "
         "agent.example.net:7400.",
         "Continue setup"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AgentFigures::invitationText(c.link), c.text);
        EXPECT_EQ(AgentFigures::invitationButton(c.link), c.button);
    }
}

TEST(AgentFigures, UpdateOfferNamesTheNewestVersion) {
    // The length is passed along with the data, so the conversion does not rely on a terminating
    // zero. The expected sentence spells the version out, so a change of latestVersion needs a
    // change here too.
    EXPECT_EQ(AgentFigures::updateText(
                  QString::fromUtf8(AgentStore::latestVersion.data(),
                                    static_cast<qsizetype>(AgentStore::latestVersion.size()))),
              "Agent 0.1.1 is available. Run the update command on the server as root. It keeps "
              "the key and settings.");
    // Only the two ends of the command are checked, so the part between them can change freely.
    // The leading space is part of the expected text; shells set to ignore such lines keep them
    // out of their history.
    EXPECT_TRUE(AgentStore::updateCommand().startsWith(QStringLiteral(" curl -fsSL ")));
    EXPECT_TRUE(AgentStore::updateCommand().endsWith(QStringLiteral(" | sudo sh")));
}

}  // namespace
}  // namespace corvane::testing
