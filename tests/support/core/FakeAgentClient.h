#pragma once

// A scripted stand-in for the agent client: pairing, snapshots and histories answer through
// functions the test sets, every call is recorded, and gates hold calls until the test lets them
// go.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "corvane/core/AgentConnector.h"

namespace corvane::testing {

/// Holds the calls that pass it while closed.
class Gate {
public:
    void close();
    void open();
    /// Blocks while closed.
    void pass();
    /// How many calls wait at the gate while it is closed (none once it is opened, also before
    /// they have woken).
    int held() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable opened_;
    bool closed_ = false;
    int waiting_ = 0;
};

/// Made shared: a connection it hands out keeps it, as a read on the pool may outlast the test
/// that started it.
class FakeAgentClient final : public AgentConnector,
                              public std::enable_shared_from_this<FakeAgentClient> {
public:
    struct PairCall {
        fernhold::AgentEndpoint endpoint;
        std::string token;
        double timeout = 0;
    };
    struct ReadCall {
        fernhold::AgentEndpoint endpoint;
        std::string token;
        std::string fingerprint;
        fernhold::Instant since{};  ///< history reads only
        std::string container;      ///< container history reads only
    };
    using PairFn = std::function<fernhold::AgentPairing(const PairCall&)>;
    using SnapshotFn = std::function<fernhold::AgentSnapshot(const ReadCall&)>;
    using HistoryFn = std::function<fernhold::AgentHistory(const ReadCall&)>;
    using ContainerHistoryFn = std::function<fernhold::ContainerHistory(const ReadCall&)>;

    /// Without scripts: pairing succeeds with fingerprint "f1" and version "0.2.0", snapshots
    /// carry version "0.2.0" and no server number, histories and container histories are empty.
    FakeAgentClient();

    void onPair(PairFn fn);
    void onSnapshot(SnapshotFn fn);
    void onHistory(HistoryFn fn);
    void onContainerHistory(ContainerHistoryFn fn);

    std::vector<PairCall> pairs() const;
    std::vector<ReadCall> snapshots() const;
    std::vector<ReadCall> histories() const;
    std::vector<ReadCall> containerHistories() const;
    std::vector<std::string> madeTokens() const;

    Gate pairGate;
    Gate snapshotGate;
    Gate historyGate;
    Gate containerHistoryGate;

    std::string newToken() override;
    fernhold::AgentPairing pair(const fernhold::AgentEndpoint& endpoint, const std::string& token,
                                fernhold::TimeInterval timeout) override;
    std::shared_ptr<AgentConnection> connect(const fernhold::AgentEndpoint& endpoint,
                                             const std::string& token,
                                             const std::string& fingerprint) override;

    // Used by the connections it makes.
    fernhold::AgentSnapshot readSnapshot(const ReadCall& call);
    fernhold::AgentHistory readHistory(const ReadCall& call);
    fernhold::ContainerHistory readContainerHistory(const ReadCall& call);

private:
    /// Records the call, then lets the gate hold it before the script answers.
    template <typename Call, typename Fn>
    auto answer(std::vector<Call>& calls, const Fn& script, Gate& gate, const Call& call);

    mutable std::mutex mutex_;
    PairFn pair_;
    SnapshotFn snapshot_;
    HistoryFn history_;
    ContainerHistoryFn containerHistory_;
    std::vector<PairCall> pairs_;
    std::vector<ReadCall> snapshots_;
    std::vector<ReadCall> histories_;
    std::vector<ReadCall> containerHistories_;
    std::vector<std::string> tokens_;
};

/// A snapshot as an agent of `version` on server `serverID` sends it.
fernhold::AgentSnapshot agentSnapshot(std::string version,
                                      std::optional<std::int64_t> serverID = std::nullopt);

}  // namespace corvane::testing
