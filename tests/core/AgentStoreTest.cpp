/*
 * Checks what the store keeps and changes over a link's life: loading, preparing, pairing, key
 * rotation, edits and removal. Links live in the defaults, keys in the keyring under the server's
 * account and uptime in a file, while problems and failure counts belong to the running store. A
 * link is prepared first, which makes its key, then paired, which pins the agent's fingerprint,
 * and only a paired link can rotate its key. Most tests go through the fixture, whose restart also
 * waits for outstanding keyring calls, so a keyring check after a removal or rotation restarts the
 * store first. Awaiting an operation tells only that it ended; success or failure is read from the
 * link, state or fakes.
 */
#include "corvane/core/AgentStore.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/AgentStoreFixture.h"

namespace corvane {
namespace {

using namespace corvane::testing;
using Kind = fernhold::AgentError::Kind;
using Store = AgentStoreFixture;

constexpr const char* linksKey = "agentLinks";

// ---- Start-up ----

TEST_F(Store, OneUnreadableLinkIsDroppedAlone) {
    // Link 2 has an address kind that cannot be read and is dropped. Link 3 has no fingerprint,
    // which only means it is not paired, so it stays.
    defaults->values[linksKey] = nlohmann::ordered_json::parse(R"({
        "6F1C2B9E-1111-4222-8333-444455556666:1": {"address":"publicIPv4","endpoint":{"host":"203.0.113.1","port":7311},"fingerprint":"f1"},
        "6F1C2B9E-1111-4222-8333-444455556666:2": {"address":"lan","endpoint":{"host":"203.0.113.2","port":7311}},
        "6F1C2B9E-1111-4222-8333-444455556666:3": {"address":"custom","endpoint":{"host":"agent.lan","port":7400}}
    })");
    make();
    ASSERT_EQ(store->links().size(), 2u);
    EXPECT_EQ(store->link(project, 1)->fingerprint, "f1");
    EXPECT_EQ(store->link(project, 3)->endpoint.host, "agent.lan");

    // The next save keeps every readable pin.
    store->pairAgain(project, 9);
    // Server 9 has no link, so the call above forces a save without adding an entry. The two
    // readable links are written back and the dropped one is gone.
    EXPECT_EQ(defaults->values[linksKey].size(), 2u);
    EXPECT_EQ(defaults->values[linksKey][keyOf(1).toStdString()]["fingerprint"], "f1");
}

TEST_F(Store, DockerGroupsAreKeptOnlyWhenEveryValueIsABoolean) {
    // Unlike the links, this record is taken whole or not at all: the number under "b" discards
    // the valid "a" as well.
    defaults->values["dockerGroups"] = {{"a", true}, {"b", 1}};
    make();
    EXPECT_TRUE(store->dockerGroups().empty());

    store->setDockerGroup(QStringLiteral("a"), false);
    // The save writes only what the store holds, so the old "b" does not survive it.
    EXPECT_EQ(defaults->values["dockerGroups"], nlohmann::ordered_json({{"a", false}}));
    make();
    ASSERT_EQ(store->dockerGroups().size(), 1u);
    EXPECT_FALSE(store->dockerGroups().at(QStringLiteral("a")));  // stored as false, not removed
}

TEST_F(Store, UptimeFileIsReadRecordByRecord) {
    // The hours are a flat list of hour and minutes in turn, so [1800000000,60] is 60 minutes in
    // that hour. The second record has an hour without minutes and is dropped alone.
    folder->files[QStringLiteral("agent-uptime.json")] =
        R"({"6F1C2B9E-1111-4222-8333-444455556666:1":{"coverageStart":0,"hours":[1800000000,60],"asOf":10},
            "6F1C2B9E-1111-4222-8333-444455556666:2":{"coverageStart":0,"hours":[1800000000],"asOf":10}})";
    make();
    ASSERT_EQ(store->uptime().size(), 1u);
    EXPECT_EQ(store->uptime(project, 1)->hours.at(1'800'000'000), 60);

    folder->files[QStringLiteral("agent-uptime.json")] = "{not json";
    // Text that is not JSON at all gives an empty uptime instead of an error at start-up.
    make();
    EXPECT_TRUE(store->uptime().empty());
}

// ---- Preparing a link and the commands ----

TEST_F(Store, PrepareMakesAKeyFirstAndStoresTheTrimmedHost) {
    make();
    // The spy is tied to this store object, so it is made after make() and its counts are read
    // before the next restart.
    QSignalSpy links(store.get(), &AgentStore::linksChanged);
    prepare(7, AgentAddress::privateNetwork, QStringLiteral("  10.0.0.2 \n"), 7400);
    ASSERT_EQ(agent->madeTokens().size(), 1u);
    const std::string key = agent->madeTokens()[0];
    EXPECT_EQ(secret(keyOf(7)), key);
    auto link = store->link(project, 7);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->endpoint, (fernhold::AgentEndpoint{"10.0.0.2", 7400}));
    EXPECT_FALSE(link->isPaired());
    EXPECT_EQ(links.count(), 1);
    // Both options appear because 7400 is not the default port and the host is a literal address
    // of the private kind.
    EXPECT_TRUE(store->installCommand(project, 7)
                    ->endsWith(QString::fromStdString(" --pair " + key +
                                                      " --port 7400 --listen 10.0.0.2")));

    // The same address, trimmed host and port again: nothing changes, nothing is saved.
    const int writes = defaults->writes[linksKey];
    prepare(7, AgentAddress::privateNetwork, QStringLiteral("10.0.0.2"), 7400);
    EXPECT_EQ(defaults->writes[linksKey], writes);
    EXPECT_EQ(links.count(), 1);
    EXPECT_EQ(agent->madeTokens().size(), 1u);

    // A restarted store reads the key back from the keyring, once.
    make();
    // The command needs the key, which arrives from the keyring some time after the restart; until
    // then there is no command.
    ASSERT_TRUE(spinUntil([&] { return store->installCommand(project, 7).has_value(); }));
    EXPECT_TRUE(store->installCommand(project, 7)->contains(QString::fromStdString(key)));
}

TEST_F(Store, PrepareChangesNothingWhenTheKeyCannotBeSavedOrTheKeyringIsLocked) {
    make();
    // prepare still ends normally when the save fails, so the missing link and the zero writes are
    // what show the failure.
    secrets->failSaves = true;
    prepare(7);
    EXPECT_FALSE(store->link(project, 7));
    EXPECT_EQ(defaults->writes[linksKey], 0);

    // A locked keyring may hold the key: no new key replaces it.
    secrets->failSaves = false;
    secrets->items[{std::string(Keychain::agentKeyService), keyOf(8).toStdString()}] =
        "cvk_existing";
    secrets->unavailable = true;
    make();
    const auto made = agent->madeTokens().size();
    prepare(8);
    EXPECT_FALSE(store->link(project, 8));
    // The store cannot tell a locked keyring from one that holds a key, so it makes no token at
    // all. A new one could overwrite the key the agent already knows.
    EXPECT_EQ(agent->madeTokens().size(), made);
    secrets->unavailable = false;
    EXPECT_EQ(secret(keyOf(8)), "cvk_existing");
}

TEST_F(Store, ChangingThePortKeepsThePinAndClearsTheProblem) {
    make();
    pair(7);
    const AgentLink before = *store->link(project, 7);
    // Gives the state something to clear: a moved port makes the old failures and problem
    // meaningless, while the pin and the last snapshot still belong to the same agent.
    auto states = store->states();
    states[keyOf(7)].failures = 3;
    states[keyOf(7)].problem = AgentProblem::agent(Kind::refused);
    store->setStates(states);

    prepare(7, AgentAddress::publicIPv4, QStringLiteral("203.0.113.7"), 7400);
    const AgentLink after = *store->link(project, 7);
    EXPECT_EQ(after.fingerprint, before.fingerprint);
    EXPECT_EQ(after.version, before.version);
    EXPECT_EQ(after.pairedAt, before.pairedAt);
    EXPECT_EQ(after.endpoint.port, 7400);
    EXPECT_EQ(store->state(project, 7)->failures, 0);
    EXPECT_FALSE(store->state(project, 7)->problem);
    EXPECT_TRUE(store->state(project, 7)->snapshot);

    // The cached client was dropped: the next read dials the new port.
    poll({serverOf(7)});
    EXPECT_EQ(agent->snapshots().back().endpoint.port, 7400);
}

TEST(AgentStoreCommand, HostIsAddedOnlyAsAnIPLiteralOfAPrivateOrCustomAddress) {
    struct Case {
        AgentAddress address;
        std::string host;
        std::int64_t port;
        std::string tail;
    };
    // Three rules give each tail. The port is named only when it is not 7311, a public address
    // never adds a listen option, and other kinds add it only for a literal IP. So fd00::5 on 7311
    // gives just "--listen fd00::5", while a host name gives neither option. The last host has an
    // explicit length of 17 because the text would otherwise end at the zero character and pass as
    // a plain address.
    const std::vector<Case> table = {
        {AgentAddress::publicIPv4, "203.0.113.7", 7311, "--pair KEY"},
        {AgentAddress::publicIPv6, "2a01:4f8::1", 7400, "--pair KEY --port 7400"},
        {AgentAddress::privateNetwork, "10.0.0.2", 7400,
         "--pair KEY --port 7400 --listen 10.0.0.2"},
        {AgentAddress::custom, "fd00::5", 7311, "--pair KEY --listen fd00::5"},
        {AgentAddress::custom, "agent.example.com", 7311, "--pair KEY"},
        {AgentAddress::custom, "10.0.0.2; rm -rf ~", 7311, "--pair KEY"},
        {AgentAddress::privateNetwork, std::string("10.0.0.2\0; reboot", 17), 7311, "--pair KEY"},
    };
    for (const auto& c : table) {
        AgentLink link;
        link.address = c.address;
        link.endpoint = {c.host, c.port};
        const std::string text = AgentStore::command(link, "KEY").toStdString();
        // The leading space belongs to the command; shells set to ignore such lines leave it, and
        // the key in it, out of their history.
        EXPECT_TRUE(text.starts_with(" curl -fsSL https://")) << text;
        // Comparing the end of the text also proves that nothing follows the expected options.
        EXPECT_TRUE(text.ends_with(" | sudo sh -s -- " + c.tail)) << text;
    }
}

TEST(AgentStoreCommand, OnlyLiteralAddressesAreIPAddresses) {
    // Brackets, a port, a zone name and surrounding space are all refused, since the accepted text
    // goes into a shell command as it stands. The length of 19 keeps the part after the zero
    // character in the string under test.
    const std::vector<std::pair<QString, bool>> table = {
        {QStringLiteral("10.0.0.2"), true},
        {QStringLiteral("fd00::5"), true},
        {QStringLiteral("::ffff:10.0.0.2"), true},
        {QStringLiteral("[fd00::5]"), false},
        {QStringLiteral("10.0.0.2:7311"), false},
        {QStringLiteral("fe80::1%eth0"), false},
        {QStringLiteral("agent.example.com"), false},
        {QStringLiteral(" 10.0.0.2"), false},
        {QStringLiteral("10.0.0.2 && reboot"), false},
        {QString::fromUtf8("10.0.0.2\0 && reboot", 19), false},
        {QString(), false},
    };
    for (const auto& [text, expected] : table) {
        EXPECT_EQ(AgentStore::isIPAddress(text), expected) << text.toStdString();
    }
}

TEST_F(Store, PairingKeyWithForeignCharactersIsNeverPutIntoACommand) {
    secrets->items[{std::string(Keychain::agentKeyService), keyOf(7).toStdString()}] =
        "cvk_x; reboot";
    // The link is written straight into the defaults, because prepare is the step that makes keys
    // and this test needs its own.
    defaults->values[linksKey] = {
        {keyOf(7).toStdString(),
         {{"address", "publicIPv4"}, {"endpoint", {{"host", "203.0.113.7"}, {"port", 7311}}}}}};
    make();
    await(store->tryPair(project, 7));  // the key is in the cache once this ran
    // The handshake took place, so the key was found and loaded. The missing command is therefore
    // due to the characters in the key and not to a missing key.
    EXPECT_EQ(agent->pairs().size(), 1u);
    EXPECT_FALSE(store->installCommand(project, 7));
}

// ---- Pairing ----

TEST_F(Store, PairingPinsTheAgentAndFetchesItsHistory) {
    make();
    prepare(7);
    // The handshake and the snapshot name different versions, which shows below whose version ends
    // up in the link.
    agent->onPair([](const auto&) { return fernhold::AgentPairing{"f9", "0.2.0"}; });
    agent->onSnapshot([](const auto&) { return agentSnapshot("0.3.0", 7); });
    // Moves the clock past the preparation, so pairedAt and seen can only match if they are taken
    // while pairing.
    clock->advance(std::chrono::seconds(5));
    ASSERT_TRUE(await(store->tryPair(project, 7)));

    ASSERT_EQ(agent->pairs().size(), 1u);
    EXPECT_EQ(agent->pairs()[0].token, *secret(keyOf(7)));
    EXPECT_EQ(agent->pairs()[0].timeout, 5.0);
    // The first read is already pinned to the fingerprint that the handshake has just returned.
    EXPECT_EQ(agent->snapshots()[0].fingerprint, "f9");
    auto link = *store->link(project, 7);
    EXPECT_EQ(link.fingerprint, "f9");
    EXPECT_EQ(link.version, "0.3.0");  // the snapshot's, not the handshake's
    EXPECT_EQ(link.pairedAt, clock->now());
    auto state = *store->state(project, 7);
    EXPECT_EQ(state.snapshot->version, "0.3.0");
    EXPECT_EQ(state.seen, clock->now());
    EXPECT_EQ(state.failures, 0);
    // A successful pairing leaves no attempt time behind; only failed ones are recorded.
    EXPECT_FALSE(state.lastAttempt);
    ASSERT_EQ(agent->histories().size(), 1u);
    // With no record yet, the first fetch asks for the full 31 days that are kept.
    EXPECT_EQ(agent->histories()[0].since, clock->now() - std::chrono::hours(24 * 31));
    EXPECT_TRUE(store->uptime(project, 7));
    EXPECT_EQ(defaults->values[linksKey][keyOf(7).toStdString()]["fingerprint"], "f9");

    // Paired: another attempt does nothing.
    ASSERT_TRUE(await(store->tryPair(project, 7)));
    EXPECT_EQ(agent->pairs().size(), 1u);
}

TEST_F(Store, EachPairingFailureBecomesItsProblem) {
    make();
    std::vector<std::pair<std::exception_ptr, AgentProblem>> table;
    for (Kind kind : fernhold::allAgentErrorKinds) {
        table.emplace_back(std::make_exception_ptr(fernhold::AgentError(kind)),
                           AgentProblem::agent(kind));
    }
    // Errors outside the agent's own kinds, a cancelled request among them, are reported as
    // unreachable.
    table.emplace_back(std::make_exception_ptr(std::runtime_error("odd")),
                       AgentProblem::agent(Kind::unreachable));
    table.emplace_back(std::make_exception_ptr(fernhold::AgentRequestCancelled()),
                       AgentProblem::agent(Kind::unreachable));
    std::int64_t server = 100;
    // Each error gets a server of its own, so the failure count is 1 every time and no earlier
    // problem can be mistaken for the new one.
    for (const auto& [error, problem] : table) {
        prepare(server);
        // The callback holds its own copy of the error, as it stays installed after this round of
        // the loop has ended.
        agent->onPair([error = error](const auto&) -> fernhold::AgentPairing {
            std::rethrow_exception(error);
        });
        ASSERT_TRUE(await(store->tryPair(project, server)));
        auto state = *store->state(project, server);
        EXPECT_EQ(state.problem, problem) << server;
        EXPECT_EQ(state.failures, 1);
        EXPECT_EQ(state.lastAttempt, clock->now());
        EXPECT_FALSE(store->link(project, server)->isPaired());
        ++server;
    }
    // A failing first snapshot fails the pairing too.
    prepare(server);
    // The handshake has to work again here, so that the failure can come only from the snapshot.
    agent->onPair([](const auto&) { return fernhold::AgentPairing{"f1", "0.2.0"}; });
    agent->onSnapshot([](const auto&) -> fernhold::AgentSnapshot {
        throw fernhold::AgentError::certificateChanged();
    });
    ASSERT_TRUE(await(store->tryPair(project, server)));
    EXPECT_EQ(store->state(project, server)->problem,
              AgentProblem::agent(Kind::certificateChanged));
    EXPECT_FALSE(store->link(project, server)->isPaired());
}

TEST_F(Store, AnAgentOfAnotherServerIsRefusedAndNothingOfItIsKept) {
    make();
    prepare(7);
    // The handshake succeeds, and only the server number in the snapshot gives the wrong agent
    // away. The check therefore has to come before the pin, the snapshot or a history is stored.
    agent->onSnapshot([](const auto&) { return agentSnapshot("0.2.0", 99); });
    ASSERT_TRUE(await(store->tryPair(project, 7)));
    EXPECT_FALSE(store->link(project, 7)->isPaired());
    EXPECT_EQ(store->state(project, 7)->problem, AgentProblem::otherServer(99));
    EXPECT_EQ(store->state(project, 7)->failures, 1);
    EXPECT_FALSE(store->state(project, 7)->snapshot);
    EXPECT_TRUE(agent->histories().empty());
    EXPECT_FALSE(store->uptime(project, 7));
}

TEST_F(Store, PairingForAnEndpointChangedDuringTheHandshakeIsDropped) {
    make();
    prepare(7);
    // With the gate closed the handshake hangs, which leaves time to change the link in the middle
    // of it.
    agent->pairGate.close();
    auto first = store->tryPair(project, 7);
    // The link may move only once the call has been recorded; earlier, the attempt could still
    // start with the new port.
    ASSERT_TRUE(spinUntil([&] { return agent->pairs().size() == 1; }));
    // While the handshake runs: a second attempt returns at once, and the user moves the port.
    ASSERT_TRUE(await(store->tryPair(project, 7)));
    prepare(7, AgentAddress::publicIPv4, QStringLiteral("203.0.113.7"), 7400);
    agent->pairGate.open();
    ASSERT_TRUE(await(first));
    // Still one call, so the second attempt did not dial while the first was running.
    EXPECT_EQ(agent->pairs().size(), 1u);
    // The handshake's answer was good but belongs to port 7311, which the link no longer uses. It
    // is dropped without a pin and without a problem, because nothing failed.
    EXPECT_FALSE(store->link(project, 7)->isPaired());
    EXPECT_FALSE(store->state(project, 7)->problem);

    ASSERT_TRUE(await(store->tryPair(project, 7)));
    ASSERT_EQ(agent->pairs().size(), 2u);
    EXPECT_EQ(agent->pairs()[1].endpoint.port, 7400);
    EXPECT_TRUE(store->link(project, 7)->isPaired());
}

TEST_F(Store, PairingWithoutAKeyIsNoKeyButALockedKeyringIsNot) {
    // Writing the link directly gives a link without a key, which prepare would not leave behind.
    defaults->values[linksKey] = {
        {keyOf(7).toStdString(),
         {{"address", "publicIPv4"}, {"endpoint", {{"host", "203.0.113.7"}, {"port", 7311}}}}}};
    secrets->unavailable = true;
    make();
    ASSERT_TRUE(await(store->tryPair(project, 7)));
    // A locked keyring says nothing about the key, so not even an empty state is made.
    EXPECT_FALSE(store->state(project, 7));
    EXPECT_TRUE(agent->pairs().empty());

    secrets->unavailable = false;
    ASSERT_TRUE(await(store->tryPair(project, 7)));
    auto state = *store->state(project, 7);
    EXPECT_EQ(state.problem, AgentProblem::noKey());
    // A missing key sets the problem but counts neither as a failure nor as an attempt, as no
    // agent was asked.
    EXPECT_EQ(state.failures, 0);
    EXPECT_FALSE(state.lastAttempt);
    EXPECT_TRUE(agent->pairs().empty());
    EXPECT_FALSE(store->installCommand(project, 7));
}

// ---- Key rotation ----

class Rotation : public AgentStoreFixture {
protected:
    // Starts each test with a paired link and a rotation waiting. From then on the agent accepts
    // only the new key and answers with another fingerprint and version, so a finished rotation
    // can be told from an untouched link. Pairing has used one handshake already, so the first
    // rotation attempt is the second recorded call.
    void SetUp() override {
        make();
        pair(7);
        current = *secret(keyOf(7));
        ASSERT_FALSE(store->rotationCommand(project, 7));
        ASSERT_TRUE(await(store->startRotation(project, 7)));
        pending = *secret(keyOf(7) + ":next");
        ASSERT_NE(pending, current);
        agent->onPair([this](const auto& call) {
            if (call.token != pending) {
                throw fernhold::AgentError::wrongKey();
            }
            return fernhold::AgentPairing{"f2", "0.4.0"};
        });
    }
    // Checks that the old pin and both keys remain and the rotation still waits. Link and state
    // are read first, because the keyring check restarts the store and the state does not survive
    // that.
    void expectUnchanged() {
        auto link = *store->link(project, 7);
        EXPECT_EQ(link.fingerprint, "f1");
        EXPECT_TRUE(link.isRotating());
        auto state = store->state(project, 7);  // none after a restart
        EXPECT_TRUE(!state || (!state->problem && state->failures == 0));
        EXPECT_EQ(secretAfterRestart(keyOf(7)), current);
        EXPECT_EQ(secret(keyOf(7) + ":next"), pending);
    }

    // During a rotation both keys exist: this one under the server's account, the new one under
    // the same account with ":next" added.
    std::string current;
    std::string pending;
};

TEST_F(Rotation, SucceedsOnceTheAgentHoldsTheNewKey) {
    EXPECT_TRUE(store->link(project, 7)->isRotating());
    EXPECT_TRUE(store->rotationCommand(project, 7)->contains(QString::fromStdString(pending)));
    ASSERT_TRUE(await(store->tryRotation(project, 7)));
    auto link = *store->link(project, 7);
    EXPECT_EQ(link.fingerprint, "f2");
    EXPECT_EQ(link.version, "0.4.0");
    EXPECT_FALSE(link.rotating);
    EXPECT_FALSE(store->rotationCommand(project, 7));
    // The install command now carries the new key too, so the cached key was replaced along with
    // the one in the keyring.
    EXPECT_TRUE(store->installCommand(project, 7)->contains(QString::fromStdString(pending)));
    // The next read uses the new key and pin.
    poll({serverOf(7)});
    EXPECT_EQ(agent->snapshots().back().token, pending);
    EXPECT_EQ(agent->snapshots().back().fingerprint, "f2");
    // The new key has moved to the server's own account, and the ":next" item is gone.
    EXPECT_EQ(secretAfterRestart(keyOf(7)), pending);
    EXPECT_FALSE(secret(keyOf(7) + ":next"));
}

TEST_F(Rotation, AFailedHandshakeOrSaveChangesNothing) {
    agent->onPair(
        [](const auto&) -> fernhold::AgentPairing { throw fernhold::AgentError::timedOut(); });
    ASSERT_TRUE(await(store->tryRotation(project, 7)));
    expectUnchanged();

    agent->onPair([](const auto&) { return fernhold::AgentPairing{"f2", "0.4.0"}; });
    // The handshake now succeeds but the new key cannot be stored. Taking over the new pin here
    // would leave a link whose key is lost at the next start, so the old pair of pin and key must
    // stay.
    secrets->failSaves = true;
    ASSERT_TRUE(await(store->tryRotation(project, 7)));
    expectUnchanged();
}

TEST_F(Rotation, ACancelOrAnEndpointChangeDuringTheHandshakeWins) {
    agent->pairGate.close();
    auto attempt = store->tryRotation(project, 7);
    // Two calls: the pairing in SetUp and this rotation attempt.
    ASSERT_TRUE(spinUntil([&] { return agent->pairs().size() == 2; }));
    prepare(7, AgentAddress::publicIPv4, QStringLiteral("203.0.113.8"), 7311);
    agent->pairGate.open();
    ASSERT_TRUE(await(attempt));
    EXPECT_EQ(store->link(project, 7)->fingerprint, "f1");
    EXPECT_TRUE(store->link(project, 7)->isRotating());

    agent->pairGate.close();
    attempt = store->tryRotation(project, 7);
    ASSERT_TRUE(spinUntil([&] { return agent->pairs().size() == 3; }));
    // The cancel comes before the answer, so the late success must not bring the new pin or key
    // back.
    store->cancelRotation(project, 7);
    agent->pairGate.open();
    ASSERT_TRUE(await(attempt));
    EXPECT_EQ(store->link(project, 7)->fingerprint, "f1");
    EXPECT_FALSE(store->link(project, 7)->rotating);
    EXPECT_EQ(secretAfterRestart(keyOf(7)), current);
    EXPECT_FALSE(secret(keyOf(7) + ":next"));
}

TEST_F(Store, RotationNeedsAPairedLinkAndCancelWorksWithoutOne) {
    make();
    prepare(7);
    ASSERT_TRUE(await(store->startRotation(project, 7)));
    // The link has a key but no pin, so there is nothing to rotate: no flag is set and no second
    // key is stored.
    EXPECT_FALSE(store->link(project, 7)->rotating);
    EXPECT_FALSE(secret(keyOf(7) + ":next"));

    // A leftover new key without any link; cancelling has to remove it all the same.
    secrets->items[{std::string(Keychain::agentKeyService), keyOf(8).toStdString() + ":next"}] =
        "cvk_left";
    const int writes = defaults->writes[linksKey];
    store->cancelRotation(project, 8);
    EXPECT_EQ(defaults->writes[linksKey], writes + 1);
    EXPECT_FALSE(secretAfterRestart(keyOf(8) + ":next"));
}

// ---- Small edits ----

TEST_F(Store, NeedsUpdateComparesVersionsNumerically) {
    make();
    // The limit lies above 0.1.0 and no higher than 0.1.1. The last part of 0.1.10 counts as ten,
    // and 0.2 with its two parts is newer than both.
    const std::vector<std::pair<std::string, bool>> table = {
        {"0.1.0", true}, {"0.0.9", true}, {"0.1.1", false}, {"0.1.10", false}, {"0.2", false},
    };
    std::int64_t server = 1;
    for (const auto& [version, expected] : table) {
        agent->onSnapshot([version = version](const auto&) { return agentSnapshot(version); });
        // The version compared is the one pairing took from the snapshot set above.
        pair(server);
        EXPECT_EQ(store->needsUpdate(project, server), expected) << version;
        ++server;
    }
    prepare(server);  // a link without a version
    // Without a known version no update is asked for, and neither is one for a server without a
    // link.
    EXPECT_FALSE(store->needsUpdate(project, server));
    EXPECT_FALSE(store->needsUpdate(project, 999));
}

TEST_F(Store, PairAgainForgetsThePinButKeepsTheKey) {
    make();
    pair(7);
    const std::string key = *secret(keyOf(7));
    store->pairAgain(project, 7);
    auto link = *store->link(project, 7);
    EXPECT_FALSE(link.fingerprint);
    EXPECT_TRUE(link.version);
    EXPECT_TRUE(link.pairedAt);
    auto state = *store->state(project, 7);
    EXPECT_FALSE(state.snapshot);
    // The empty attempt time matters: with a recent one the next poll would wait out the 20
    // seconds between attempts.
    EXPECT_FALSE(state.lastAttempt);
    EXPECT_FALSE(defaults->values[linksKey][keyOf(7).toStdString()].contains("fingerprint"));

    // The next poll of the running server pairs at once, with the same key.
    poll({serverOf(7)});
    // The poll starts the pairing but does not wait for it.
    ASSERT_TRUE(spinUntil([&] { return store->link(project, 7)->isPaired(); }));
    EXPECT_EQ(agent->pairs().back().token, key);

    // Without a link: a fresh state and an unchanged save.
    const int writes = defaults->writes[linksKey];
    store->pairAgain(project, 8);
    EXPECT_TRUE(store->state(project, 8));
    EXPECT_EQ(defaults->writes[linksKey], writes + 1);
    EXPECT_FALSE(store->link(project, 8));
}

TEST_F(Store, RemoveLeavesNoTraceOfTheAgent) {
    make();
    pair(7);
    pair(8);
    // The waiting rotation gives server 7 a second keyring item, which remove has to delete as
    // well.
    ASSERT_TRUE(await(store->startRotation(project, 7)));
    store->remove(project, 7);
    EXPECT_FALSE(store->link(project, 7));
    EXPECT_FALSE(store->state(project, 7));
    EXPECT_FALSE(store->uptime(project, 7));
    EXPECT_FALSE(store->installCommand(project, 7));
    const auto file = QString::fromUtf8(folder->files[QStringLiteral("agent-uptime.json")]);
    EXPECT_FALSE(file.contains(keyOf(7)));
    EXPECT_TRUE(file.contains(keyOf(8)));
    EXPECT_FALSE(defaults->values[linksKey].contains(keyOf(7).toStdString()));
    // Keyring calls are queued, so the restart makes sure the deletions have run; the checks after
    // it can read the keyring directly.
    EXPECT_FALSE(secretAfterRestart(keyOf(7)));
    EXPECT_FALSE(secret(keyOf(7) + ":next"));
    EXPECT_TRUE(secret(keyOf(8)));

    // The last link gone, the record goes too: the defaults read as before the first link.
    ASSERT_TRUE(defaults->values.contains(linksKey));
    store->remove(project, 8);
    // The whole record is removed, not saved as an empty one.
    EXPECT_FALSE(defaults->values.contains(linksKey));
    make();
    EXPECT_TRUE(store->links().empty());
}

TEST_F(Store, RemovingAProjectRemovesItsLinksKeysAndUptime) {
    make();
    pair(7);
    pair(8);
    // The same server number in another project, so removal by number alone would take this link
    // too.
    pair(7, otherProject);
    ASSERT_TRUE(await(store->startRotation(project, 8)));
    store->removeProject(project);
    EXPECT_EQ(store->links().size(), 1u);
    EXPECT_TRUE(store->link(otherProject, 7));
    EXPECT_FALSE(store->state(project, 7));
    EXPECT_EQ(store->uptime().size(), 1u);
    // This one restart waits for the deletions of both servers.
    EXPECT_FALSE(secretAfterRestart(keyOf(7)));
    EXPECT_FALSE(secret(keyOf(8)));
    EXPECT_FALSE(secret(keyOf(8) + ":next"));
    EXPECT_TRUE(secret(keyOf(7, otherProject)));
    EXPECT_EQ(store->links().size(), 1u);  // as read back after the restart
    EXPECT_EQ(store->uptime().size(), 1u);
}

}  // namespace
}  // namespace corvane
