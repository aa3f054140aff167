// Unexpected changes, the firewall fingerprint and the inventory remembered between polls.

#include <gtest/gtest.h>

#include <algorithm>

#include "RuleEngineFixtures.h"
#include "fernhold/engine/RuleEngine.h"

namespace fernhold {
namespace {

using namespace fernhold::testing;

// Checks what the rule engine reports as unexpected changes when a poll is compared with the
// inventory and newest action remembered in an AlertState. Small builders make firewalls and
// volumes, and changesOf() runs RuleEngine::changes() and turns its observations into sorted lines
// that the tests compare whole. The earlier state is written as JSON, while
// RuleEngine::nextInventory() shows what would be remembered for the following poll. Firewalls are
// remembered as fingerprint texts, so the exact text is tested first and then fed back through
// such a state.
Firewall::Rule rule(std::string direction, std::optional<std::string> port,
                    std::vector<std::string> sources, std::vector<std::string> destinations = {}) {
    return Firewall::Rule{std::move(direction),    "tcp",       std::move(port), std::move(sources),
                          std::move(destinations), std::nullopt};
}

// The selector stays unset, and the fingerprint then ends in an empty field, as in "server:42:".
Firewall::AppliedTo toServer(std::int64_t id) {
    return Firewall::AppliedTo{"server", Firewall::AppliedTo::ServerID{id}, std::nullopt};
}

// The counterpart of toServer(): without a server number the fingerprint writes 0 in its place, as
// in "label_selector:0:env=prod".
Firewall::AppliedTo toLabel(std::string selector) {
    return Firewall::AppliedTo{"label_selector", std::nullopt,
                               Firewall::AppliedTo::Selector{std::move(selector)}};
}

Firewall firewall(std::int64_t id, std::string name, std::vector<Firewall::Rule> rules,
                  std::vector<Firewall::AppliedTo> appliedTo) {
    Firewall value;
    value.id = id;
    value.name = std::move(name);
    value.rules = std::move(rules);
    value.appliedTo = std::move(appliedTo);
    return value;
}

TEST(RuleEngineChangesTest, FingerprintTexts) {
    auto described = rule("in", "22", {"10.0.0.2/32", "10.0.0.1/32"});
    // The "renamed" row below differs from the "ssh" row only in name and description and expects
    // the same text, so neither is part of the fingerprint.
    described.description = "ssh";
    const std::pair<Firewall, const char*> cases[] = {
        {firewall(1, "empty", {}, {}), "@"},
        {firewall(1, "ssh", {rule("in", "22", {"10.0.0.2/32", "10.0.0.1/32"})}, {toServer(42)}),
         "in|tcp|22|10.0.0.1/32,10.0.0.2/32|;@;server:42:"},
        {firewall(1, "web",
                  {rule("out", std::nullopt, {}, {"::/0", "0.0.0.0/0"}),
                   rule("in", "443", {"0.0.0.0/0"})},
                  {toLabel("env=prod"), toServer(7)}),
         "in|tcp|443|0.0.0.0/0|;out|tcp|||0.0.0.0/0,::/0;@;label_selector:0:env=prod;server:7:"},
        {firewall(1, "renamed", {described}, {toServer(42)}),
         "in|tcp|22|10.0.0.1/32,10.0.0.2/32|;@;server:42:"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(RuleEngine::fingerprint(value), text) << value.name;
    }
}

TEST(RuleEngineChangesTest, FingerprintIgnoresListOrderButNotPorts) {
    Firewall base = firewall(1, "fw", {rule("in", "22", {"a", "b"}), rule("in", "80", {"c"})},
                             {toServer(1), toServer(2)});
    // Rules, the sources inside a rule and the targets are all reversed here, so sorting at each
    // of the three levels is needed for a match.
    Firewall reordered = firewall(1, "fw", {rule("in", "80", {"c"}), rule("in", "22", {"b", "a"})},
                                  {toServer(2), toServer(1)});
    Firewall otherPort =
        firewall(1, "fw", {rule("in", "2222", {"a", "b"}), rule("in", "80", {"c"})},
                 {toServer(1), toServer(2)});
    // The rules equal those of base and only server 2 is dropped, which shows that the targets
    // count too.
    Firewall detached =
        firewall(1, "fw", {rule("in", "22", {"a", "b"}), rule("in", "80", {"c"})}, {toServer(1)});
    EXPECT_EQ(RuleEngine::fingerprint(base), RuleEngine::fingerprint(reordered));
    EXPECT_NE(RuleEngine::fingerprint(base), RuleEngine::fingerprint(otherPort));
    EXPECT_NE(RuleEngine::fingerprint(base), RuleEngine::fingerprint(detached));
}

Volume volume(std::int64_t id, std::string name) {
    Volume value;
    value.id = id;
    value.name = std::move(name);
    return value;
}

/// The observations of changes() as "identifier: title", sorted.
Strings changesOf(const PollSnapshot& snapshot, const AlertState& previous) {
    RuleEngine engine(AlertSettings::defaults(), Calendar::utc());
    Strings lines;
    for (const auto& observation : engine.changes(snapshot, previous)) {
        // These hold for additions, deletions, firewall changes and rebuilds alike. Even a change
        // to a server carries no serverID; its number appears only in the identifier.
        EXPECT_EQ(observation.kind, RuleKind::unexpectedChange);
        EXPECT_EQ(observation.level, RuleEngine::Level::above);
        EXPECT_EQ(observation.severity, Severity::info);
        EXPECT_EQ(observation.serverID, std::nullopt);
        lines.push_back(observation.id + ": " + observation.title);
    }
    // Sorting frees the tests from the engine's order, so expected lists must be in text order:
    // "server+3" comes before "server-2" because "+" sorts before "-".
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(RuleEngineChangesTest, NothingWithoutAPreviousInventory) {
    PollSnapshot snapshot = poll(noon, {server(1, "web-1")});
    snapshot.volumes = std::vector<Volume>{volume(5, "data")};
    snapshot.actions = {action(9, "rebuild_server", noon, 1)};
    // The state has a newestAction but no inventory, so the missing inventory alone must keep the
    // server, the volume and the rebuild quiet.
    EXPECT_EQ(changesOf(snapshot, stateFromJson({{"newestAction", 0}})), Strings{});
}

TEST(RuleEngineChangesTest, ServersAndVolumesByNumber) {
    // Inventory maps are flat lists in JSON, number and name in turn: server 1 is "web-1" and
    // server 2 is "old-db".
    auto previous = stateFromJson(
        {{"inventory",
          {{"servers", {1, "web-1", 2, "old-db"}}, {"volumes", {5, "data", 6, "logs"}}}}});
    // Server 1 has a new name but a known number and is not reported. Number 3 comes twice, and
    // the first entry gives the name both in the report and in the next inventory.
    PollSnapshot snapshot =
        poll(noon, {server(1, "renamed"), server(3, "web-2"), server(3, "duplicate")});
    snapshot.volumes = std::vector<Volume>{volume(5, "renamed"), volume(7, "scratch")};
    EXPECT_EQ(changesOf(snapshot, previous),
              (Strings{"unexpectedChange:server+3: New server web-2",
                       "unexpectedChange:server-2: Server old-db was deleted",
                       "unexpectedChange:volume+7: New volume scratch",
                       "unexpectedChange:volume-6: Volume logs was deleted"}));

    // Volumes not read on this poll: nothing reported, names kept for the next poll.
    snapshot.volumes.reset();
    EXPECT_EQ(changesOf(snapshot, previous).size(), 2u);
    // Servers were read, so they are replaced, new name included. Volumes were not, so the earlier
    // map is carried over.
    auto kept = RuleEngine::nextInventory(snapshot, previous.inventory());
    EXPECT_EQ(kept.volumes, previous.inventory()->volumes);
    EXPECT_EQ(kept.servers, (std::map<std::int64_t, std::string>{{1, "renamed"}, {3, "web-2"}}));

    // Read and empty: every remembered volume is gone.
    snapshot.volumes = std::vector<Volume>{};
    // The two server changes remain, and volumes 5 and 6 now both count as deleted.
    EXPECT_EQ(changesOf(snapshot, previous).size(), 4u);
    EXPECT_EQ(RuleEngine::nextInventory(snapshot, previous.inventory()).volumes,
              (std::map<std::int64_t, std::string>{}));
}

TEST(RuleEngineChangesTest, FirewallsByFingerprint) {
    Firewall ssh = firewall(1, "ssh", {rule("in", "22", {"0.0.0.0/0"})}, {toServer(1)});
    Firewall web = firewall(2, "web", {rule("in", "443", {"0.0.0.0/0"})}, {toServer(1)});
    Firewall gone = firewall(3, "gone", {}, {});
    PollSnapshot before = poll(noon, {server(1, "web-1")});
    before.firewalls = std::vector<Firewall>{ssh, web, gone};
    auto inventory = RuleEngine::nextInventory(before, std::nullopt);
    ASSERT_TRUE(inventory.firewalls);
    EXPECT_EQ(inventory.firewalls->at(1), RuleEngine::fingerprint(ssh));
    // Firewalls 1 and 2 go in with the fingerprints the engine has just produced. The "@" of
    // firewall 3 is the text for no rules and no targets.
    auto state = stateFromJson(
        {{"inventory",
          {{"servers", {1, "web-1"}},
           {"firewalls",
            {1, inventory.firewalls->at(1), 2, inventory.firewalls->at(2), 3, "@"}}}}});

    Firewall sshRenamed = ssh;
    sshRenamed.name = "ssh-only";
    Firewall webOtherPort = firewall(2, "web", {rule("in", "8443", {"0.0.0.0/0"})}, {toServer(1)});
    Firewall added = firewall(4, "new", {}, {});
    PollSnapshot later = poll(noon, {server(1, "web-1")});
    later.firewalls = std::vector<Firewall>{sshRenamed, webOtherPort, added};
    // The rename of firewall 1 leaves its fingerprint alone and is not reported. Firewall 4 is new
    // but worded as changed, and the disappearance of firewall 3 yields no line.
    EXPECT_EQ(changesOf(later, state),
              (Strings{"unexpectedChange:firewall2: Firewall web changed",
                       "unexpectedChange:firewall4: Firewall new changed"}));
    later.firewalls.reset();
    EXPECT_EQ(changesOf(later, state), Strings{});
}

TEST(RuleEngineChangesTest, RebuildsAfterTheNewestActionSeen) {
    auto previous = stateFromJson(
        {{"inventory", {{"servers", {1, "web-1"}}}}, {"newestAction", referenceSeconds(noon)}});
    PollSnapshot snapshot = poll(after(60), {server(1, "web-1")});
    // A rebuild whose only resource is a volume names no server, so its title falls back to "A
    // server", as it does for server 77, which is not in the poll.
    ServerAction volumeOnly = action(13, "rebuild_server", after(3), 1);
    volumeOnly.resources = {{5, "volume"}};
    snapshot.actions = {
        action(10, "rebuild_server", noon, 1),      // same instant: seen before
        action(11, "rebuild_server", after(1), 1),  // a second later: news
        action(12, "rebuild_server", after(2), 77), volumeOnly, action(14, "poweron", after(4), 1),
    };
    EXPECT_EQ(changesOf(snapshot, previous),
              (Strings{"unexpectedChange:rebuild11: web-1 was rebuilt",
                       "unexpectedChange:rebuild12: A server was rebuilt",
                       "unexpectedChange:rebuild13: A server was rebuilt"}));
    // Without a newestAction there is nothing to compare start times with, so no rebuild is
    // reported even though an inventory exists.
    EXPECT_EQ(changesOf(snapshot, stateFromJson({{"inventory", {{"servers", {1, "web-1"}}}}})),
              Strings{});
}

}  // namespace
}  // namespace fernhold
