// The agent pairing rehearsal of a screenshot run, against a loopback TLS agent.

#include "corvane/shell/app/PairingRehearsal.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "corvane/core/AgentStore.h"
#include "support/TestAgent.h"
#include "support/core/Fakes.h"

namespace corvane {
namespace {

using namespace corvane::testing;

// Each row runs under its own trace, so a failing address is named and the remaining rows still
// run.
TEST(AgentTestAddressParse, ReadsHostAndPortLikeThePortField) {
    struct Case {
        const char* value;
        std::optional<AgentTestAddress> expected;
    };
    const auto at = [](const char* host, std::int64_t port) {
        return std::optional<AgentTestAddress>(AgentTestAddress{QString::fromLatin1(host), port});
    };
    // A port that is no whole number from 1 to 65535 costs only the port: the host stays and 7311
    // stands in. A plus sign passes, a space before the digits does not. Empty pieces are skipped,
    // so "::1" leaves "1" as the host, while "a:1:2" takes the first two pieces and drops the
    // third. ":::" leaves no piece at all and gives no address. The twenty-digit port does not fit
    // 64 bits either.
    const Case cases[] = {
        {"10.0.0.5", at("10.0.0.5", 7311)},
        {"10.0.0.5:9000", at("10.0.0.5", 9000)},
        {"10.0.0.5:abc", at("10.0.0.5", 7311)},
        {"a:1:2", at("a", 1)},
        {"::1", at("1", 7311)},  // cut at every colon: an IPv6 literal cannot be given
        {"h:+80", at("h", 80)},
        {"h:-5", at("h", 7311)},
        {"h:0", at("h", 7311)},
        {"h:65535", at("h", 65535)},
        {"h:70000", at("h", 7311)},  // never wrapped into 16 bits (4464)
        {"h:99999999999999999999", at("h", 7311)},
        {"h: 80", at("h", 7311)},
        {"", std::nullopt},
        {":::", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(AgentTestAddress::parse(QString::fromLatin1(c.value)), c.expected);
    }
}

// A file that cannot be opened reads as "<missing>", never as empty bytes, so a test that expects
// an empty command file also proves that the file was written.
QByteArray pairingFileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

/// An agent store over in-memory defaults and keyring, the real agent client, and a run folder.
class PairingRehearsalTest : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so `dir` already exists; the run folder
    // has to be there before a rehearsal writes its files into it.
    PairingRehearsalTest() {
        snapshots = std::make_unique<Snapshots>(dir.filePath(QStringLiteral("run")));
        snapshots->prepareFolder();
    }

    /// Runs the test to its end with short waits; `tryPair` may stand in for the store's.
    void run(const QString& value, int attempts,
             std::function<QFuture<void>(const QUuid&, std::int64_t)> tryPair = {}) {
        PairingRehearsal::Options options;
        options.attempts = attempts;
        options.spacing = std::chrono::milliseconds(10);
        options.settle = std::chrono::milliseconds(10);
        options.tryPair = std::move(tryPair);
        // The rehearsal lives only for this call. What outlasts it is the two files, the store's
        // links and the refresh count, and the tests check those.
        PairingRehearsal test(
            store, *snapshots, [this] { ++refreshes; }, options);
        QSignalSpy finished(&test, &PairingRehearsal::finished);
        test.pairTestAgent(value, project, server);
        // The wait needs a signal emitted after `pairTestAgent` has returned, because the spy's
        // wait does not count earlier ones. On a timeout the assertion leaves only this helper,
        // and the calling test goes on.
        ASSERT_TRUE(finished.wait(60'000));
    }
    QString file(const char* name) const {
        return QDir(dir.filePath(QStringLiteral("run"))).filePath(name);
    }
    QByteArray command() const { return pairingFileBytes(file(PairingRehearsal::commandFile)); }
    QByteArray result() const { return pairingFileBytes(file(PairingRehearsal::resultFile)); }
    void expectOwnerOnly() const {
        for (const char* name : {PairingRehearsal::commandFile, PairingRehearsal::resultFile}) {
            SCOPED_TRACE(name);
            struct stat info {};
            // The mask keeps the set-user, set-group and sticky bits too, so exactly read and
            // write for the owner passes. A missing file fails at the `stat` above it.
            ASSERT_EQ(::stat(QFile::encodeName(file(name)).constData(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, 0600u);
        }
        EXPECT_FALSE(result().endsWith('\n'));
    }

    // Declared first and so destroyed last: the folder is removed after the members that use it
    // are gone.
    QTemporaryDir dir;
    std::unique_ptr<Snapshots> snapshots;
    const QUuid project{QStringLiteral("6f1c2b9e-1111-4222-8333-444455556666")};
    std::int64_t server = 42424242;  // the number the fixture's agent reports
    // Kept beside the store, which shares it, so a test can make saves fail after the store is
    // built. It must stay declared above `store`, whose initialiser reads it.
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    AgentStore store{std::make_shared<MemoryDefaults>(), std::make_shared<MemoryDataFolder>(),
                     secrets, FernholdAgentConnector::shared(), SystemClock::shared()};
    int refreshes = 0;
};

// An unreadable fixture gives an empty string, which the caller asserts against before parsing it.
std::string pairingSnapshot() {
    QFile fixture(QStringLiteral(CORVANE_TEST_DATA "/agent/snapshot-full.json"));
    return fixture.open(QIODevice::ReadOnly) ? fixture.readAll().toStdString() : std::string();
}

TEST_F(PairingRehearsalTest, PairsWithAnAgentGivenTheKeyFromTheCommandFile) {
    const std::string full = pairingSnapshot();
    ASSERT_FALSE(full.empty());
    auto bare = nlohmann::json::parse(full);
    // Without its number the agent cannot contradict the server asked for, so 5150 pairs below;
    // without Docker the container count is reported as -1.
    bare["host"].erase("serverID");
    bare.erase("docker");
    struct Case {
        const char* name;
        std::string snapshot;
        std::int64_t server;
        int attempts;
        const char* expected;
    };
    // The full snapshot reports 42424242, so asking for server 7 ends as `otherServer(42424242)`.
    // That case gets 2 attempts because it uses up all of them; the 120 of the others is only an
    // upper limit.
    const Case cases[] = {
        {"the test server's own agent", full, 42424242, 120, "paired, containers: 2"},
        {"no server number and no Docker", bare.dump(), 5150, 120, "paired, containers: -1"},
        {"the agent of another server", full, 7, 2, "not paired: otherServer(42424242)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server = c.server;
        fernhold::testing::TestAgent agent;
        int calls = 0;
        run(QStringLiteral("127.0.0.1:%1").arg(agent.port()), c.attempts,
            [&](const QUuid& p, std::int64_t s) {
                // The key exists only once the rehearsal has written its command, so the agent
                // starts serving inside the first attempt, before the store dials it. The key is
                // the text between "--pair " and the next space.
                if (++calls == 1) {
                    // The command hands the agent the key it must prove.
                    const QString key = QString::fromUtf8(command())
                                            .section(QStringLiteral("--pair "), 1)
                                            .section(QLatin1Char(' '), 0, 0);
                    EXPECT_TRUE(key.startsWith(QStringLiteral("cvk_")));
                    agent.serveAsAgent(key.toStdString(), "0.1.3",
                                       {{"/v1/snapshot", c.snapshot},
                                        {"/v1/history", R"({"coverageStart":1765000000})"}});
                }
                return store.tryPair(p, s);
            });
        EXPECT_EQ(result(), QByteArray(c.expected));
        // A paired agent ends the attempts at once; one that is not gets every attempt.
        EXPECT_EQ(calls, std::string_view(c.expected).starts_with("paired") ? 1 : c.attempts);
        expectOwnerOnly();
        // The link stays in the store even when pairing ended with another server's agent.
        ASSERT_TRUE(store.link(project, server));
        EXPECT_EQ(store.link(project, server)->endpoint.port, agent.port());
    }
    // One refresh for each of the three runs, the unpaired one included; the fixture's count
    // carries over from case to case.
    EXPECT_EQ(refreshes, 3);
}

TEST_F(PairingRehearsalTest, AClosedPortEndsAfterTheAttemptsWithTheLastProblem) {
    int port = 0;
    {
        // The agent is built only to obtain a port and is gone at the end of this block, so
        // connections to that port are refused.
        fernhold::testing::TestAgent gone;
        port = gone.port();
    }
    int calls = 0;
    run(QStringLiteral("127.0.0.1:%1").arg(port), 2, [&](const QUuid& p, std::int64_t s) {
        ++calls;
        return store.tryPair(p, s);
    });
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(command().contains("--pair cvk_"));
    // The key was saved and the command written, so only the connection failed; the result names
    // the problem of the last attempt.
    EXPECT_EQ(result(), QByteArray("not paired: agent(refused)"));
    EXPECT_EQ(refreshes, 1);
    expectOwnerOnly();
}

TEST_F(PairingRehearsalTest, AKeyringThatRefusesGivesNoCommandAndNoProblem) {
    // Set before the run, so the new key cannot be saved: the command file is written but empty,
    // no link is made, and the result has no problem to name.
    secrets->failSaves = true;
    run(QStringLiteral("127.0.0.1:9"), 2);
    EXPECT_EQ(command(), QByteArray());
    EXPECT_EQ(result(), QByteArray("not paired: none"));
    EXPECT_FALSE(store.link(project, server));
    expectOwnerOnly();
}

TEST_F(PairingRehearsalTest, AValueWithoutAHostMakesNoLink) {
    for (const char* value : {"", ":::"}) {
        SCOPED_TRACE(value);
        int calls = 0;
        run(QString::fromLatin1(value), 2, [&](const QUuid& p, std::int64_t s) {
            ++calls;
            return store.tryPair(p, s);
        });
        // Without a host the run ends before any attempt, yet it still writes both files and
        // refreshes once, which makes two refreshes for the two values.
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(command(), QByteArray());
        EXPECT_EQ(result(), QByteArray("not paired: no host"));
        EXPECT_TRUE(store.links().empty());
        expectOwnerOnly();
    }
    EXPECT_EQ(refreshes, 2);
}

}  // namespace
}  // namespace corvane
