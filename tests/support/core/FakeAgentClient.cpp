/*
 * Plays the agent side of pairing and reads for a test. pair() and the reads of a FakeConnection
 * end in answer(), which records the call, passes the matching gate and then runs the scripted
 * function on the calling thread. A connection holds no answers of its own: it fills in a ReadCall
 * and hands it back to the client that made it. One mutex guards scripts, records and tokens,
 * while each gate has its own, so a call held at a gate blocks neither the setters nor the
 * recorded lists.
 */
#include "support/core/FakeAgentClient.h"

#include <stdexcept>
#include <utility>

#include "fernhold/agent/AgentError.h"

namespace corvane::testing {

void Gate::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
}

void Gate::open() {
    {
        std::lock_guard lock(mutex_);
        closed_ = false;
    }
    opened_.notify_all();
}

void Gate::pass() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    // The wait gives up the mutex, so held() and open() can run meanwhile. The condition is
    // checked again on waking, so a call that wakes after the gate was closed once more goes on
    // waiting.
    opened_.wait(lock, [&] { return !closed_; });
    --waiting_;
}

int Gate::held() const {
    std::lock_guard lock(mutex_);
    // waiting_ drops only as the calls wake, so just after open() with two calls held it may still
    // be 2; testing closed_ makes the answer 0 at once.
    return closed_ ? waiting_ : 0;
}

namespace {

class FakeConnection final : public AgentConnection {
public:
    FakeConnection(std::shared_ptr<FakeAgentClient> owner, FakeAgentClient::ReadCall call)
        : owner_(std::move(owner)), call_(std::move(call)) {}

    const fernhold::AgentEndpoint& endpoint() const override { return call_.endpoint; }
    fernhold::AgentSnapshot snapshot() const override { return owner_->readSnapshot(call_); }
    fernhold::AgentHistory history(fernhold::Instant since) const override {
        // Working on a copy keeps the window of one read out of the next.
        auto call = call_;
        call.since = since;
        return owner_->readHistory(call);
    }
    fernhold::ContainerHistory containerHistory(std::string_view name,
                                                fernhold::Instant since) const override {
        auto call = call_;
        call.since = since;
        call.container = std::string(name);
        return owner_->readContainerHistory(call);
    }

private:
    std::shared_ptr<FakeAgentClient> owner_;
    FakeAgentClient::ReadCall call_;
};

}  // namespace

fernhold::AgentSnapshot agentSnapshot(std::string version, std::optional<std::int64_t> serverID) {
    fernhold::AgentSnapshot snapshot;
    snapshot.version = std::move(version);
    snapshot.host.hostname = "web-1";
    snapshot.host.serverID = serverID;
    return snapshot;
}

FakeAgentClient::FakeAgentClient()
    : pair_([](const PairCall&) {
          return fernhold::AgentPairing{"f1", "0.2.0"};
      }),
      snapshot_([](const ReadCall&) { return agentSnapshot("0.2.0"); }),
      history_([](const ReadCall&) { return fernhold::AgentHistory{}; }),
      containerHistory_([](const ReadCall&) { return fernhold::ContainerHistory{}; }) {}

void FakeAgentClient::onPair(PairFn fn) {
    std::lock_guard lock(mutex_);
    pair_ = std::move(fn);
}

void FakeAgentClient::onSnapshot(SnapshotFn fn) {
    std::lock_guard lock(mutex_);
    snapshot_ = std::move(fn);
}

void FakeAgentClient::onHistory(HistoryFn fn) {
    std::lock_guard lock(mutex_);
    history_ = std::move(fn);
}

void FakeAgentClient::onContainerHistory(ContainerHistoryFn fn) {
    std::lock_guard lock(mutex_);
    containerHistory_ = std::move(fn);
}

std::vector<FakeAgentClient::PairCall> FakeAgentClient::pairs() const {
    std::lock_guard lock(mutex_);
    return pairs_;
}

std::vector<FakeAgentClient::ReadCall> FakeAgentClient::snapshots() const {
    std::lock_guard lock(mutex_);
    return snapshots_;
}

std::vector<FakeAgentClient::ReadCall> FakeAgentClient::histories() const {
    std::lock_guard lock(mutex_);
    return histories_;
}

std::vector<FakeAgentClient::ReadCall> FakeAgentClient::containerHistories() const {
    std::lock_guard lock(mutex_);
    return containerHistories_;
}

std::vector<std::string> FakeAgentClient::madeTokens() const {
    std::lock_guard lock(mutex_);
    return tokens_;
}

template <typename Call, typename Fn>
auto FakeAgentClient::answer(std::vector<Call>& calls, const Fn& script, Gate& gate,
                             const Call& call) {
    // Copied under the lock and run without it: the script may use the client's own setters and
    // lists without a deadlock, and a script replaced while this call is held does not change its
    // answer.
    Fn fn;
    {
        std::lock_guard lock(mutex_);
        // Recorded before the gate, so a test can find a held call in the list.
        calls.push_back(call);
        fn = script;
    }
    gate.pass();
    return fn(call);
}

std::string FakeAgentClient::newToken() {
    std::lock_guard lock(mutex_);
    // The size is read before the push, so the first token ends in 1 and the second in 2.
    tokens_.push_back("cvk_fake" + std::to_string(tokens_.size() + 1));
    return tokens_.back();
}

fernhold::AgentPairing FakeAgentClient::pair(const fernhold::AgentEndpoint& endpoint,
                                             const std::string& token,
                                             fernhold::TimeInterval timeout) {
    return answer(pairs_, pair_, pairGate, PairCall{endpoint, token, timeout.count()});
}

std::shared_ptr<AgentConnection> FakeAgentClient::connect(const fernhold::AgentEndpoint& endpoint,
                                                          const std::string& token,
                                                          const std::string& fingerprint) {
    // shared_from_this() throws std::bad_weak_ptr unless a shared_ptr owns the client. Nothing is
    // recorded here; token and fingerprint show up with the reads.
    return std::make_shared<FakeConnection>(shared_from_this(),
                                            ReadCall{endpoint, token, fingerprint, {}, {}});
}

fernhold::AgentSnapshot FakeAgentClient::readSnapshot(const ReadCall& call) {
    return answer(snapshots_, snapshot_, snapshotGate, call);
}

fernhold::AgentHistory FakeAgentClient::readHistory(const ReadCall& call) {
    return answer(histories_, history_, historyGate, call);
}

fernhold::ContainerHistory FakeAgentClient::readContainerHistory(const ReadCall& call) {
    return answer(containerHistories_, containerHistory_, containerHistoryGate, call);
}

}  // namespace corvane::testing
