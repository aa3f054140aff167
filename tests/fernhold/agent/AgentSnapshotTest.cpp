/*
 * Checks the snapshot an agent sends: reading it from JSON, the values computed from its numbers,
 * and writing it back. Many cases load one full fixture, change a single member through a JSON
 * pointer and look at how far the damage spreads. A broken member that is read fails the whole
 * snapshot, except within the docker disk object, which is dropped alone. Further tests cover the
 * order of version texts, which decides whether the read-only flags are kept on normalizing, and
 * equality and hash over nested fields.
 */
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>
#include "fernhold/agent/AgentSnapshot.h"
#include "fernhold/support/JsonReader.h"

#include "AgentFixtures.h"
#include "fernhold/support/JsonWriter.h"

namespace fernhold {
namespace {

using testing::atSeconds;
using testing::decodeWire;
using testing::instantAt;
using testing::loadAgentFixture;
using testing::throughText;

// The two limits feed the memory and disk cases, where plain 64-bit arithmetic would overflow.
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();

TEST(AgentSnapshotTest, DecodesAFullAnswerWithDocker) {
    auto snapshot = decodeWire<AgentSnapshot>(loadAgentFixture("snapshot-full.json"));

    EXPECT_EQ(snapshot.version, "0.1.3");
    // The fraction of a second is kept: .25 in the fixture becomes 250000 microseconds.
    EXPECT_EQ(snapshot.time, instantAt(1765700000'250000));
    EXPECT_EQ(snapshot.host.hostname, "web-1");
    EXPECT_EQ(snapshot.host.serverID, 42424242);
    EXPECT_EQ(snapshot.host.bootTime, atSeconds(1765000000));
    EXPECT_EQ(snapshot.host.cores, 4);
    EXPECT_EQ(snapshot.host.load, (std::vector<double>{0.52, 0.61, 0.7}));
    EXPECT_EQ(snapshot.memory,
              (AgentSnapshot::Memory{8000000000, 6000000000, 2000000000, 1500000000}));
    // The size is asserted first because the lines below index into the list; the same holds for
    // the optionals and the containers further down.
    ASSERT_EQ(snapshot.disks.size(), 2u);
    EXPECT_EQ(snapshot.disks[0].id(), "/dev/sda1");
    EXPECT_EQ(snapshot.disks[1],
              (AgentSnapshot::Disk{"/mnt/backup", "/dev/sdb", "xfs", 500, 100, 400, 0, 0, true}));
    EXPECT_TRUE(snapshot.system.rebootRequired);
    EXPECT_EQ(snapshot.system.failedUnits,
              (std::vector<std::string>{"backup.service", "certbot.service"}));

    ASSERT_TRUE(snapshot.docker.has_value());
    const auto& docker = *snapshot.docker;
    EXPECT_FALSE(docker.error.has_value());
    ASSERT_EQ(docker.containers.size(), 2u);
    const AgentSnapshot::Container& web = docker.containers[0];
    EXPECT_EQ(web.project, "shop");
    EXPECT_EQ(web.startedAt, instantAt(1765600000'500000));
    EXPECT_EQ(web.cpu, 2.5);
    EXPECT_EQ(web.memoryLimit, 536870912);
    ASSERT_TRUE(web.ports.has_value());
    // The second port has just a number and a protocol. Its other two members stay absent and do
    // not turn into 0 or an empty text.
    EXPECT_EQ(*web.ports,
              (std::vector<AgentSnapshot::Container::Port>{
                  {80, 8080, "tcp", "0.0.0.0"}, {443, std::nullopt, "tcp", std::nullopt}}));
    ASSERT_TRUE(web.mounts.has_value());
    EXPECT_EQ((*web.mounts)[1], (AgentSnapshot::Container::Mount{
                                    "tmpfs", std::nullopt, std::nullopt, "/run", std::nullopt}));
    EXPECT_EQ(web.networks, (std::vector<std::string>{"shop_default"}));
    EXPECT_EQ(web.healthLog, (AgentSnapshot::Container::HealthLog{0, "ok", atSeconds(1765699990)}));

    const AgentSnapshot::Container& cron = docker.containers[1];
    EXPECT_FALSE(cron.project.has_value());
    EXPECT_FALSE(cron.health.has_value());
    EXPECT_EQ(cron.finishedAt, atSeconds(1765699000));
    // A list missing from the answer stays an absent optional, so a caller can tell it from a list
    // that was sent empty.
    EXPECT_FALSE(cron.ports.has_value());
    EXPECT_FALSE(cron.mounts.has_value());
    EXPECT_FALSE(cron.networks.has_value());
    EXPECT_FALSE(cron.healthLog.has_value());

    EXPECT_EQ(docker.volumes, (std::vector<AgentSnapshot::Volume>{{"shop_data", 1048576, 1}}));
    EXPECT_EQ(docker.volumesTime, atSeconds(1765690000));
    ASSERT_TRUE(docker.disk.has_value());
    EXPECT_EQ(docker.disk->total(), 100);
    EXPECT_EQ(docker.disk->reclaimable(), 6);
}

TEST(AgentSnapshotTest, DockerIsAbsentOnlyWhenMissingOrNull) {
    auto json = loadAgentFixture("snapshot-full.json");
    // A missing docker member and a null one mean the same, no docker information. A docker object
    // without content is different: it is present and equals a default Docker.
    json.erase("docker");
    EXPECT_FALSE(decodeWire<AgentSnapshot>(json).docker.has_value());
    json["docker"] = nullptr;
    EXPECT_FALSE(decodeWire<AgentSnapshot>(json).docker.has_value());

    auto empty = decodeWire<AgentSnapshot>(loadAgentFixture("snapshot-docker-empty.json"));
    ASSERT_TRUE(empty.docker.has_value());
    EXPECT_EQ(*empty.docker, AgentSnapshot::Docker{});
}

TEST(AgentSnapshotTest, MalformedDiskUsageIsDroppedAndTheRestDecodes) {
    // Only the disk member is lost; the members beside it must still be filled from the same
    // object.
    auto snapshot = decodeWire<AgentSnapshot>(loadAgentFixture("snapshot-docker-bad-disk.json"));
    ASSERT_TRUE(snapshot.docker.has_value());
    EXPECT_FALSE(snapshot.docker->disk.has_value());
    EXPECT_EQ(snapshot.docker->containers.size(), 2u);
    EXPECT_EQ(snapshot.docker->volumes.size(), 1u);
    EXPECT_EQ(snapshot.docker->volumesTime, atSeconds(1765690000));

    // Every other form of a broken disk object is dropped the same way.
    for (const auto& disk :
         {nlohmann::json("12 GB"), nlohmann::json::array(), nlohmann::json{{"images", 1.5}}}) {
        // Loads the fixture anew in each pass, so that a change from one case does not reach the
        // next.
        auto json = loadAgentFixture("snapshot-full.json");
        json["docker"]["disk"] = disk;
        auto decoded = decodeWire<AgentSnapshot>(json);
        ASSERT_TRUE(decoded.docker.has_value()) << disk;
        EXPECT_FALSE(decoded.docker->disk.has_value()) << disk;
        EXPECT_EQ(decoded.docker->containers.size(), 2u) << disk;
    }
}

// A number to write into the snapshot text and what must follow: only the docker disk object is
// dropped, everything decodes, or the whole decode fails.
struct WideNumberCase {
    std::string pointer;  // the member whose value becomes the number
    std::string number;   // written into the text as it stands
    enum { diskDropped, decodes, fails } outcome;
};

TEST(AgentSnapshotTest, IntegersBeyond64BitsFailOnlyTheMemberThatReadsThem) {
    const std::string wide = "123456789012345678901234";
    // A 24-digit integer does harm only where a member reads it: under an unknown key it is
    // ignored, in the disk object it costs that object, and in memory it fails the snapshot. 1e400
    // fails even under an unknown key.
    const std::vector<WideNumberCase> cases = {
        {"/docker/disk/images", wide, WideNumberCase::diskDropped},
        {"/docker/disk/containers", "-" + wide, WideNumberCase::diskDropped},
        {"/unknown", wide, WideNumberCase::decodes},
        {"/host/unknown", "[" + wide + ", 1]", WideNumberCase::decodes},
        {"/memory/total", wide, WideNumberCase::fails},
        {"/unknown", "1e400", WideNumberCase::fails},  // beyond any double: not a number we read
    };
    for (const auto& c : cases) {
        auto json = loadAgentFixture("snapshot-full.json");
        // A JSON value built in code could not carry these digits as an exact integer, so a marker
        // text takes the place first and is swapped for the number after dumping. The 13
        // characters replaced are the 11 of the marker and its two quotes.
        json[nlohmann::json::json_pointer(c.pointer)] = "WIDE-NUMBER";
        std::string text = json.dump();
        text.replace(text.find("\"WIDE-NUMBER\""), 13, c.number);

        std::optional<AgentSnapshot> snapshot;
        try {
            snapshot =
                JsonReader::parse(text, DateStrategy::secondsSince1970).value<AgentSnapshot>();
        } catch (const DecodingError& error) {
            // A failure is right for some cases only; for the others this reports the error with
            // its pointer and the loop goes on.
            EXPECT_EQ(c.outcome, WideNumberCase::fails) << c.pointer << ": " << error.description();
            continue;
        }
        ASSERT_NE(c.outcome, WideNumberCase::fails) << c.pointer << " decoded";
        ASSERT_TRUE(snapshot->docker.has_value()) << c.pointer;
        EXPECT_EQ(snapshot->docker->disk.has_value(), c.outcome == WideNumberCase::decodes)
            << c.pointer;
        EXPECT_EQ(snapshot->docker->containers.size(), 2u) << c.pointer;
        // json still holds the marker text at this point. In the cases that get this far it sits
        // in the disk object or under an unknown key, so json decodes and its memory is the
        // untouched one.
        EXPECT_EQ(snapshot->memory, decodeWire<AgentSnapshot>(json).memory) << c.pointer;
    }
}

// One change to the full fixture and the path the error must name. The pointer is written with
// slashes and the path with dots and bracketed indexes: "/disks/0/readOnly" is reported as
// "disks[0].readOnly". For a removed member the path still names that member and not its parent.
struct BrokenSnapshotCase {
    std::string pointer;         // the member changed in the full fixture
    nlohmann::json replacement;  // null: remove the member
    std::string failingPath;
};

TEST(AgentSnapshotTest, AnyBrokenRequiredMemberFailsTheWholeSnapshot) {
    const nlohmann::json remove;  // null marks removal
    const std::vector<BrokenSnapshotCase> cases = {
        {"/version", remove, "version"},
        {"/time", "2025-12-14T08:00:00Z", "time"},
        {"/host/hostname", remove, "host.hostname"},
        {"/host/cores", 4.5, "host.cores"},
        {"/host/serverID", "42", "host.serverID"},
        {"/memory/total", "8000000000", "memory.total"},
        {"/memory/swapFree", 1.5, "memory.swapFree"},
        {"/disks/0/readOnly", remove, "disks[0].readOnly"},
        {"/disks", remove, "disks"},
        {"/system/failedUnits", remove, "system.failedUnits"},
        {"/docker/error", 5, "docker.error"},
        {"/docker/containers", nlohmann::json::object(), "docker.containers"},
        {"/docker/volumesTime", "yesterday", "docker.volumesTime"},
        {"/docker/containers/0/id", remove, "docker.containers[0].id"},
        {"/docker/containers/1/exitCode", "1", "docker.containers[1].exitCode"},
        {"/docker/containers/0/ports/1/private", remove, "docker.containers[0].ports[1].private"},
        {"/docker/containers/0/mounts/1/destination", remove,
         "docker.containers[0].mounts[1].destination"},
        {"/docker/containers/0/healthLog/output", remove, "docker.containers[0].healthLog.output"},
        {"/docker/containers/0/networks", "shop_default", "docker.containers[0].networks"},
        {"/docker/volumes/0/size", remove, "docker.volumes[0].size"},
    };
    for (const auto& c : cases) {
        auto json = loadAgentFixture("snapshot-full.json");
        auto pointer = nlohmann::json::json_pointer(c.pointer);
        // Erasing has to be done on the parent object; for "/version" the parent is the document
        // itself.
        if (c.replacement.is_null()) {
            json[pointer.parent_pointer()].erase(pointer.back());
        } else {
            json[pointer] = c.replacement;
        }
        // EXPECT_THROW would not give access to the exception, whose path is the point of this
        // test, so the throw is caught by hand and a decode that succeeds is reported as a
        // failure.
        try {
            decodeWire<AgentSnapshot>(json);
            ADD_FAILURE() << c.pointer << " decoded";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.path(), c.failingPath) << c.pointer << ": " << error.description();
        }
    }
}

// Memory is listed as total, available, swap total and swap free, followed by the values to be
// computed from them.
struct MemoryCase {
    AgentSnapshot::Memory memory;
    std::int64_t used;
    double usedFraction;
    std::int64_t swapUsed;
    double swapFraction;
};

TEST(AgentSnapshotTest, MemoryDerivedValues) {
    // In the first case 8000 - 6000 gives 2000 used, and 2000 / 8000 is 0.25; swap is 2000 - 1500
    // = 500, again 0.25. A negative difference counts as 0. A difference past the 64-bit limit
    // stops there, so int64Max - (-1) stays int64Max and its fraction is 1. A fraction is 0
    // whenever its total is not positive, even if the used amount is not, as with 5 used of -5.
    const std::vector<MemoryCase> cases = {
        {{8000, 6000, 2000, 1500}, 2000, 0.25, 500, 0.25},
        {{0, 0, 0, 0}, 0, 0, 0, 0},
        {{1000, 1200, 100, 200}, 0, 0, 0, 0},  // more available than total
        {{-5, -10, 0, -700}, 5, 0, 700, 0},    // no total, no swap total: fractions 0
        {{int64Max, -1, 0, int64Min}, int64Max, 1, int64Max, 0},  // differences past the limit
        {{int64Min, 1, -1, int64Max}, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.memory.total << " " << c.memory.available << " "
                                          << c.memory.swapTotal << " " << c.memory.swapFree);
        EXPECT_EQ(c.memory.used(), c.used);
        EXPECT_DOUBLE_EQ(c.memory.usedFraction(), c.usedFraction);
        EXPECT_EQ(c.memory.swapUsed(), c.swapUsed);
        EXPECT_DOUBLE_EQ(c.memory.swapFraction(), c.swapFraction);
    }
}

struct DiskCase {
    std::int64_t total, used, available, inodesTotal, inodesUsed;
    double usedFraction;
    double inodesFraction;
};

TEST(AgentSnapshotTest, DiskFractionsDivideByUsedPlusAvailable) {
    // The first case gives 30 / (30 + 10) = 0.75. The disk's total plays no part, which is why a
    // total of 0 with 5 used and none available still gives 1. A sum below 1 gives 0. With
    // int64Max twice the true sum does not fit in 64 bits, yet the result must be 0.5, so the
    // addition cannot be done in plain 64-bit integers. Inodes divide by their own total, and 0 or
    // a negative total gives 0.
    const std::vector<DiskCase> cases = {
        {100, 30, 10, 1000, 250, 0.75, 0.25},  // not 30 / 100
        {100, 0, 0, 0, 5, 0, 0},
        {0, 5, 0, -1, 5, 1, 0},
        {100, -3, 3, 10, 10, 0, 1},             // sum below 1
        {0, int64Max, int64Max, 0, 0, 0.5, 0},  // the sum is past the limit and still counts
        {0, int64Min, int64Min, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        AgentSnapshot::Disk disk{"/",         "/dev/sda1",   "ext4",       c.total, c.used,
                                 c.available, c.inodesTotal, c.inodesUsed, false};
        SCOPED_TRACE(::testing::Message() << c.used << " + " << c.available);
        EXPECT_DOUBLE_EQ(disk.usedFraction(), c.usedFraction);
        EXPECT_DOUBLE_EQ(disk.inodesFraction(), c.inodesFraction);
    }
}

struct VersionCase {
    std::string lhs;
    std::string rhs;
    std::weak_ordering order;
};

TEST(AgentSnapshotTest, VersionTextsCompareDigitRunsByValue) {
    using std::weak_ordering;
    const std::vector<VersionCase> cases = {
        {"0.1.10", "0.1.9", weak_ordering::greater},
        {"0.1", "0.1.1", weak_ordering::less},
        {"", "0.1.1", weak_ordering::less},
        {"", "", weak_ordering::equivalent},
        {"0.1.1", "0.1.1", weak_ordering::equivalent},
        {"0.01.1", "0.1.1", weak_ordering::equivalent},
        {"0.1.0", "0.1.1", weak_ordering::less},
        {"0.2", "0.1.1", weak_ordering::greater},
        {"1.0", "0.9.99", weak_ordering::greater},
        {"0.1.1-beta", "0.1.1", weak_ordering::greater},
        {"0.1a", "0.1.1", weak_ordering::greater},    // 'a' is above '.'
        {"v0.1.1", "0.1.1", weak_ordering::greater},  // 'v' is above '0'
        {"0.1.100000000000000000000000", "0.1.99999999999999999999999", weak_ordering::greater},
        {"0.1.1", "0.1.1.0", weak_ordering::less},
        {"V1", "v1", weak_ordering::less},  // case matters
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compareVersionTexts(c.lhs, c.rhs), c.order) << c.lhs << " vs " << c.rhs;
        // Swapping the two texts must flip the result, so each case also checks the opposite
        // direction without being listed twice.
        auto reversed = c.order == weak_ordering::less      ? weak_ordering::greater
                        : c.order == weak_ordering::greater ? weak_ordering::less
                                                            : weak_ordering::equivalent;
        EXPECT_EQ(compareVersionTexts(c.rhs, c.lhs), reversed) << c.rhs << " vs " << c.lhs;
    }
}

TEST(AgentSnapshotTest, OlderAgentsLoseTheirReadOnlyFlagsOnNormalizing) {
    const auto original = decodeWire<AgentSnapshot>(loadAgentFixture("snapshot-full.json"));
    // Without a read-only disk in the fixture, clearing the flags would change nothing and the
    // cases below would prove nothing.
    ASSERT_TRUE(original.disks[1].readOnly);

    // The flags count from version 0.1.1 on, by the order of version texts: "0.1" and the empty
    // text sort below it, while "0.1.10" and "1" sort above.
    const std::vector<std::pair<std::string, bool>> versions = {
        {"0.1.0", false}, {"0.1", false},   {"", false},   {"0.0.9", false},
        {"0.1.1", true},  {"0.1.10", true}, {"0.2", true}, {"1", true},
    };
    for (const auto& [version, reports] : versions) {
        SCOPED_TRACE(version);
        AgentSnapshot snapshot = original;
        snapshot.version = version;
        EXPECT_EQ(snapshot.reportsReadOnly(), reports);

        // Copied after the version was set, so normalized() has to keep that version and may
        // change nothing but the flags.
        AgentSnapshot expected = snapshot;
        if (!reports) {
            for (auto& disk : expected.disks) {
                disk.readOnly = false;
            }
        }
        // normalized() returns a new value; the copy taken here shows that the snapshot it was
        // called on stays as it was.
        const AgentSnapshot before = snapshot;
        EXPECT_EQ(snapshot.normalized(), expected);
        EXPECT_EQ(snapshot, before);
    }
}

TEST(AgentSnapshotTest, EncodesAndDecodesToTheSameValueInBothDateForms) {
    const auto original = decodeWire<AgentSnapshot>(loadAgentFixture("snapshot-full.json"));
    // Reading must use the date form that was used for writing, since the numbers in the JSON do
    // not say which one it was.
    for (auto dates : {DateStrategy::secondsSince1970, DateStrategy::referenceSeconds}) {
        auto json = throughText(original, dates);
        EXPECT_EQ(JsonReader(json, dates).value<AgentSnapshot>(), original);
    }
}

TEST(AgentSnapshotTest, EncodingLeavesOutAbsentValuesAndKeepsTheKeyOrder) {
    auto original = decodeWire<AgentSnapshot>(loadAgentFixture("snapshot-full.json"));
    original.host.serverID.reset();
    nlohmann::ordered_json json = toJson(original);

    std::vector<std::string> keys;
    // ordered_json keeps the order in which keys were added, so this list shows the order of
    // writing; the plain json type would return the keys sorted.
    for (const auto& item : json.items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "time", "host", "memory", "disks",
                                              "system", "docker"}));
    EXPECT_FALSE(json["host"].contains("serverID"));
    // Without a date form given, toJson writes seconds since 1970 with the fraction kept.
    EXPECT_EQ(json["time"].get<double>(), 1765700000.25);

    const auto& cron = json["docker"]["containers"][1];
    // Absent values leave no key at all, so a reader does not find a null in their place.
    for (const char* key : {"project", "health", "startedAt", "cpu", "memory", "memoryLimit",
                            "ports", "mounts", "networks", "createdAt", "healthLog"}) {
        EXPECT_FALSE(cron.contains(key)) << key;
    }
    EXPECT_EQ(json["docker"]["containers"][0]["ports"][1],
              (nlohmann::ordered_json{{"private", 443}, {"type", "tcp"}}));

    original.docker.reset();
    nlohmann::ordered_json withoutDocker = toJson(original);
    EXPECT_FALSE(withoutDocker.contains("docker"));
}

TEST(AgentSnapshotTest, EqualityAndHashCoverEveryFieldAndTheOrderOfDisks) {
    const auto original = decodeWire<AgentSnapshot>(loadAgentFixture("snapshot-full.json"));
    const std::hash<AgentSnapshot> hash;
    AgentSnapshot copy = original;
    EXPECT_EQ(copy, original);
    EXPECT_EQ(hash(copy), hash(original));

    AgentSnapshot reordered = original;
    std::swap(reordered.disks[0], reordered.disks[1]);
    // The order of the disks is part of the value. Unequal values may share a hash in general, so
    // the differing hashes here and below show that the order and the nested text really enter it.
    EXPECT_NE(reordered, original);
    EXPECT_NE(hash(reordered), hash(original));

    AgentSnapshot deepChange = original;
    // The change lies several levels down, inside an optional, a list and a second optional, so
    // equality and hash must both follow the whole nesting.
    deepChange.docker->containers[0].healthLog->output = "degraded";
    EXPECT_NE(deepChange, original);
    EXPECT_NE(hash(deepChange), hash(original));

    // Doubles compare by value, so 0 and -0 are the same load and must hash alike.
    AgentSnapshot positiveZero = original;
    AgentSnapshot negativeZero = original;
    positiveZero.host.load = {0.0};
    negativeZero.host.load = {-0.0};
    EXPECT_EQ(positiveZero, negativeZero);
    // The two zeros have different bit patterns, so hashing the raw bytes of a double would break
    // this.
    EXPECT_EQ(hash(positiveZero), hash(negativeZero));
}

}  // namespace
}  // namespace fernhold
