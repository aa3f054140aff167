/*
 * Tests a store that keeps one state per server and hour, derived from server status and firing
 * alerts. Each record call works out the states, merges them into the current hour by keeping the
 * worse one, drops hours past the retention period and writes the file if an hour changed. The
 * tests look at both the history in memory and the bytes in a fake data folder, and count writes
 * and signals. Building a second store over the same folder stands for a restart.
 */
#include "corvane/core/UptimeStore.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"
#include "support/core/Fakes.h"

namespace corvane {
namespace {

using fernhold::AlertState;
using fernhold::FiringAlert;
using fernhold::Instant;
using fernhold::RuleKind;
using fernhold::Server;
using fernhold::ServerStatus;
using fernhold::Severity;
using fernhold::UptimeHistory;
using fernhold::UptimeState;
using namespace std::chrono_literals;

// 2027-01-15 08:00 UTC, the start of an hour.
const Instant t0 = Instant(std::chrono::seconds(1'799'913'600));

// The id matters most here: alerts are tied to a server by the number after the colon in their own
// id.
Server server(std::int64_t id, ServerStatus status = ServerStatus::running) {
    Server s;
    s.id = id;
    s.name = "srv-" + std::to_string(id);
    s.status = status;
    return s;
}

FiringAlert alert(std::string id, RuleKind kind, Severity severity) {
    return FiringAlert{std::move(id), kind, severity, "title", t0 - 10min};
}

/// An alert state in which the given alerts fire and `snoozedIds` are snoozed for a day.
AlertState firingState(const std::vector<FiringAlert>& alerts,
                       const std::vector<std::string>& snoozedIds = {}) {
    // The state is assembled as JSON and decoded, so the helper depends on the stored form of
    // AlertState. Tracks are keyed by alert id, and a repeated id would overwrite the earlier one.
    nlohmann::ordered_json tracks = nlohmann::ordered_json::object();
    for (const auto& a : alerts) {
        AlertState::Track track;
        track.kind = a.kind;
        track.raised = 1;
        track.alert = a;
        tracks[a.id] = fernhold::toJson(track);
    }
    nlohmann::ordered_json snoozed = nlohmann::ordered_json::object();
    for (const auto& id : snoozedIds) {
        // Written in reference seconds to match the date strategy given to the reader below;
        // another unit would move the end of the snooze.
        snoozed[id] = fernhold::referenceSeconds(t0 + 24h);
    }
    nlohmann::ordered_json json = {{"tracks", tracks}, {"snoozed", snoozed}};
    return fernhold::JsonReader(json, fernhold::DateStrategy::referenceSeconds).value<AlertState>();
}

UptimeHistory decodeFile(const QByteArray& bytes) {
    return fernhold::JsonReader::parse(bytes.toStdString()).value<UptimeHistory>();
}

class UptimeStoreTest : public ::testing::Test {
protected:
    // Shared with the stores a test creates, so files outlive any single store.
    std::shared_ptr<testing::MemoryDataFolder> folder =
        std::make_shared<testing::MemoryDataFolder>();

    // Gives 0 while the file has not been written.
    int writes() const { return folder->writes.value(UptimeStore::fileName); }
};

TEST_F(UptimeStoreTest, StateOfEachServerFromItsFiringAlerts) {
    struct Row {
        const char* what;
        ServerStatus status;
        std::vector<FiringAlert> alerts;
        UptimeState expected;
    };
    // A down alert wins first, then a status other than running gives off, then a warning gives
    // alert, and otherwise the server is up. Info alerts are passed over, even of the down kind.
    // For server 12 the id must end in ":12" with the colon: "serverDown:112" and "memory12" both
    // end in 12 but don't match.
    const Row rows[] = {
        {"running, nothing fires", ServerStatus::running, {}, UptimeState::up},
        {"only an info alert",
         ServerStatus::running,
         {alert("rebootRequired:12", RuleKind::rebootRequired, Severity::info)},
         UptimeState::up},
        {"a warning",
         ServerStatus::running,
         {alert("sustainedCPU:12", RuleKind::sustainedCPU, Severity::warning)},
         UptimeState::alert},
        {"off and down",
         ServerStatus::off,
         {alert("serverDown:12", RuleKind::serverDown, Severity::critical)},
         UptimeState::down},
        {"off with a warning but no down alert",
         ServerStatus::off,
         {alert("memory:12", RuleKind::memory, Severity::warning)},
         UptimeState::off},
        {"starting", ServerStatus::starting, {}, UptimeState::off},
        {"unknown status", ServerStatus::unknown, {}, UptimeState::off},
        {"a down alert of info severity is ignored",
         ServerStatus::running,
         {alert("serverDown:12", RuleKind::serverDown, Severity::info)},
         UptimeState::up},
        {"another server's alert (112)",
         ServerStatus::running,
         {alert("serverDown:112", RuleKind::serverDown, Severity::critical)},
         UptimeState::up},
        {"the number without its colon",
         ServerStatus::running,
         {alert("memory12", RuleKind::memory, Severity::warning)},
         UptimeState::up},
        {"a project-wide alert",
         ServerStatus::running,
         {alert("budget", RuleKind::budget, Severity::warning)},
         UptimeState::up},
        {"down wins over an earlier warning",
         ServerStatus::running,
         {alert("memory:12", RuleKind::memory, Severity::warning),
          alert("serverDown:12", RuleKind::serverDown, Severity::critical)},
         UptimeState::down},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(UptimeStore::state(server(12, row.status), row.alerts), row.expected) << row.what;
    }
}

TEST_F(UptimeStoreTest, SnoozedAlertsStillCount) {
    UptimeStore store(folder);
    auto state = firingState({alert("sustainedCPU:7", RuleKind::sustainedCPU, Severity::warning)},
                             {"sustainedCPU:7"});
    // Makes sure the snooze is really active at t0; otherwise the test would pass without testing
    // it.
    ASSERT_TRUE(state.isSnoozed("sustainedCPU:7", t0));

    store.record({server(7)}, state, t0);

    EXPECT_EQ(store.history().series(7),
              (UptimeHistory::Hours{{fernhold::hourIndex(t0), UptimeState::alert}}));
}

TEST_F(UptimeStoreTest, WritesOnlyWhenAnHourChanges) {
    UptimeStore store(folder);
    QSignalSpy changed(&store, &UptimeStore::changed);
    const AlertState quiet;
    const AlertState cpu =
        firingState({alert("sustainedCPU:1", RuleKind::sustainedCPU, Severity::warning)});

    // Two new servers in one call make a single write and a single signal.
    store.record({server(1), server(2)}, quiet, t0);
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(changed.count(), 1);

    // Same hour, same states: nothing to write.
    store.record({server(1), server(2)}, quiet, t0 + 20min);
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(changed.count(), 1);

    // One server turns worse.
    store.record({server(1), server(2)}, cpu, t0 + 30min);
    EXPECT_EQ(writes(), 2);
    EXPECT_EQ(changed.count(), 2);

    // Up again later in the hour does not lower the hour.
    store.record({server(1), server(2)}, quiet, t0 + 50min);
    EXPECT_EQ(writes(), 2);
    EXPECT_EQ(store.history().series(1).at(fernhold::hourIndex(t0)), UptimeState::alert);

    // The next hour is new.
    store.record({server(1), server(2)}, quiet, t0 + 1h);
    EXPECT_EQ(writes(), 3);

    // Server 1 has alert in the first hour, from the reading at 30 minutes, while server 2 stayed
    // up throughout, as the alert's id ends in ":1".
    const UptimeHistory expected{{
        {1,
         {{fernhold::hourIndex(t0), UptimeState::alert},
          {fernhold::hourIndex(t0) + 1, UptimeState::up}}},
        {2,
         {{fernhold::hourIndex(t0), UptimeState::up},
          {fernhold::hourIndex(t0) + 1, UptimeState::up}}},
    }};
    EXPECT_EQ(store.history(), expected);
    // Memory and file agree because the last change was written at once.
    EXPECT_EQ(decodeFile(folder->files.value(UptimeStore::fileName)), expected);
}

TEST_F(UptimeStoreTest, HistorySurvivesARestart) {
    {
        UptimeStore store(folder);
        // Off without a down alert is recorded as off, not down.
        store.record({server(5, ServerStatus::off)}, AlertState(), t0);
    }
    UptimeStore reloaded(folder);
    EXPECT_EQ(reloaded.history().series(5),
              (UptimeHistory::Hours{{fernhold::hourIndex(t0), UptimeState::off}}));

    // The file holds one object with the single key "hours" in the alternating form.
    auto json = nlohmann::json::parse(folder->files.value(UptimeStore::fileName).toStdString());
    // The array alternates a server id with an object that maps hours to states. Hours are strings
    // there, as JSON keys must be, and off is stored as 1. Changing that number would make
    // existing files read differently.
    EXPECT_EQ(json, nlohmann::json::parse(R"({"hours":[5,{")" +
                                          std::to_string(fernhold::hourIndex(t0)) + R"(":1}]})"));
}

TEST_F(UptimeStoreTest, UnreadableFileStartsEmptyAndIsReplacedByTheNextWrite) {
    // Each entry breaks at a different stage: no content, no JSON, an id without its hours, a
    // state number out of range, an hour that is no number, a missing key, the wrong top-level
    // type and invalid bytes.
    const QByteArray files[] = {
        "",
        "not json",
        R"({"hours":[1]})",
        R"({"hours":[1,{"4":9}]})",
        R"({"hours":[1,{"four":0}]})",
        R"({"servers":[]})",
        "[]",
        "\xff\xfe{}",
    };
    for (const auto& bytes : files) {
        folder->files[UptimeStore::fileName] = bytes;
        UptimeStore store(folder);
        // Loading must not throw, and nothing from a partly readable file may be kept.
        EXPECT_EQ(store.history(), UptimeHistory{}) << bytes.toStdString();

        // An empty history makes this hour new, which forces the write that replaces the bad file.
        store.record({server(3)}, AlertState(), t0);
        EXPECT_EQ(decodeFile(folder->files.value(UptimeStore::fileName)), store.history());
    }
}

TEST_F(UptimeStoreTest, WriteFailureKeepsTheHistoryAndTheNextChangeWritesAgain) {
    UptimeStore store(folder);
    folder->failWrites = true;
    store.record({server(4)}, AlertState(), t0);
    // The failed write leaves the new hour in memory, so it isn't lost while the store lives.
    EXPECT_FALSE(store.history().series(4).empty());
    EXPECT_FALSE(folder->files.contains(UptimeStore::fileName));

    folder->failWrites = false;
    // Recording moves on to the next hour because an unchanged hour would cause no write. The file
    // then holds both hours, including the one whose write failed.
    store.record({server(4)}, AlertState(), t0 + 1h);
    EXPECT_EQ(decodeFile(folder->files.value(UptimeStore::fileName)).series(4).size(), 2u);
}

TEST_F(UptimeStoreTest, WritingPrunesOldHoursOfEveryServer) {
    const std::int64_t now = fernhold::hourIndex(t0);
    // The boundary hour itself is kept. An entry at oldest stays and one at oldest - 1 goes.
    const std::int64_t oldest =
        fernhold::hourIndex(t0 - std::chrono::seconds(UptimeHistory::retention));
    // Server 8 is gone from every project; server 9 keeps one recent hour among old ones.
    const UptimeHistory stored{{
        {8, {{oldest - 5, UptimeState::down}, {oldest - 1, UptimeState::up}}},
        {9,
         {{oldest - 2, UptimeState::off},
          {oldest, UptimeState::alert},
          {now - 3, UptimeState::up}}},
    }};
    nlohmann::ordered_json json = fernhold::toJson(stored);
    folder->files[UptimeStore::fileName] = QByteArray::fromStdString(json.dump());

    UptimeStore store(folder);
    // Loading alone does not prune: the old hours are still there until something is recorded.
    ASSERT_EQ(store.history(), stored);

    // Only server 1 is recorded, yet pruning reaches the other servers as well. Server 8 has
    // nothing recent left and disappears completely, without an empty entry remaining.
    store.record({server(1)}, AlertState(), t0);

    const UptimeHistory expected{{
        {1, {{now, UptimeState::up}}},
        {9, {{oldest, UptimeState::alert}, {now - 3, UptimeState::up}}},
    }};
    EXPECT_EQ(store.history(), expected);
    EXPECT_EQ(decodeFile(folder->files.value(UptimeStore::fileName)), expected);
}

TEST_F(UptimeStoreTest, DroppingOldHoursAloneDoesNotWrite) {
    const std::int64_t now = fernhold::hourIndex(t0);
    const std::int64_t oldest =
        fernhold::hourIndex(t0 - std::chrono::seconds(UptimeHistory::retention));
    // The current hour is already stored as up, so recording up again adds nothing and dropping
    // the old hour is the only effect.
    const UptimeHistory stored{{{6, {{oldest - 1, UptimeState::up}, {now, UptimeState::up}}}}};
    nlohmann::ordered_json json = fernhold::toJson(stored);
    folder->files[UptimeStore::fileName] = QByteArray::fromStdString(json.dump());
    UptimeStore store(folder);
    QSignalSpy changed(&store, &UptimeStore::changed);

    store.record({server(6)}, AlertState(), t0);

    // The file keeps the expired hour for now; it goes with the next write that a changed hour
    // brings.
    EXPECT_EQ(writes(), 0);
    EXPECT_EQ(store.history().series(6), (UptimeHistory::Hours{{now, UptimeState::up}}));
    // The signal follows the history in memory, so it is sent even though nothing was written.
    EXPECT_EQ(changed.count(), 1);
}

}  // namespace
}  // namespace corvane
