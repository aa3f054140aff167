// Pairing a server's agent, and rotating its key.

#include <utility>

#include "corvane/core/AgentKeyring.h"
#include "corvane/core/AgentStore.h"
#include "corvane/core/AgentStoreShared.h"
#include "corvane/core/Blocking.h"
#include "corvane/core/Projects.h"

namespace corvane {

using namespace agentstore;

namespace {

using fernhold::Instant;

// Limits only the pair() calls of rotation and first pairing; the connect and snapshot calls in
// beginPairing do not receive it.
constexpr fernhold::TimeInterval handshakeTimeout{5.0};

}  // namespace

// ---- Key rotation ----

QFuture<void> AgentStore::startRotation(const QUuid& project, std::int64_t server) {
    // Saves a new token under the pending account, beside the key in use. That key stays in force
    // until tryRotation has proven the new one to the agent. An unknown or unpaired link gets a
    // future that is already finished.
    QString key = serverKey(project, server);
    auto stored = links_.find(key);
    if (stored == links_.end() || !stored->second.isPaired()) {
        return readyVoid();
    }
    auto promise = startedPromise();
    const QString account = nextAccount(key);
    std::string fresh = connector_->newToken();
    // Lets the callback see whether a later write overtook this save. If this call counts 1 and a
    // second call counts 2 before the save returns, the first callback finds 2 instead of 1 and
    // leaves tokens_ and the link alone.
    const std::uint64_t writes = ++keyWrites_[account];
    thenOn(this, keyring_->save(fresh, account),
           [this, key, account, fresh, writes, promise](bool saved) {
               // Looked up again because the link can be removed while the save runs; the iterator
               // from above must not be used here.
               auto current = links_.find(key);
               if (saved && keyWrites_[account] == writes && current != links_.end()) {
                   tokens_[account] = fresh;
                   Q_EMIT keysChanged();
                   AgentLink link = current->second;
                   link.rotating = true;
                   putLink(key, link);
                   persist();
               }
               // Finished after a failed or overtaken save too, so the future says only that the
               // attempt is over, not that a rotation is pending.
               promise->finish();
           });
    return promise->future();
}

// Gives up the pending key and leaves the current key and fingerprint as they are. A handshake
// already under way is not stopped; its callback in beginRotation finds the link no longer
// rotating and discards the proof.
void AgentStore::cancelRotation(const QUuid& project, std::int64_t server) {
    QString key = serverKey(project, server);
    forgetKey(nextAccount(key));
    if (auto stored = links_.find(key); stored != links_.end()) {
        AgentLink link = stored->second;
        link.rotating.reset();
        putLink(key, link);
    }
    persist();
}

// Does nothing unless the link is rotating and its key is not in pairing_. tryPair uses the same
// set, so one link never has two handshakes at once.
QFuture<void> AgentStore::tryRotation(const QUuid& project, std::int64_t server) {
    QString key = serverKey(project, server);
    auto stored = links_.find(key);
    if (stored == links_.end() || !stored->second.isRotating() || pairing_.count(key) > 0) {
        return readyVoid();
    }
    auto promise = startedPromise();
    loadToken(nextAccount(key), [this, key, promise](SecretRead pending) {
        // Everything is checked again, since the link may have changed or a handshake may have
        // begun while the token was loading. If the pending token cannot be read, the link stays
        // rotating and a later call can try again.
        auto current = links_.find(key);
        if (!pending.found() || current == links_.end() || !current->second.isRotating() ||
            pairing_.count(key) > 0) {
            promise->finish();
            return;
        }
        beginRotation(key, pending.secret, promise);
    });
    return promise->future();
}

void AgentStore::beginRotation(const QString& key, const std::string& pending,
                               std::shared_ptr<QPromise<void>> promise) {
    // Marks the key as busy until done() runs, which is after the keyring save and not just after
    // the handshake. Every exit below must call done(), or tryPair and tryRotation would return
    // early for this key from then on.
    pairing_.insert(key);
    // at() throws for a missing key, so callers must have found the link just before, as
    // tryRotation does.
    const fernhold::AgentEndpoint endpoint = links_.at(key).endpoint;
    auto done = [this, key, promise] {
        pairing_.erase(key);
        promise->finish();
    };
    // The blocking lambda holds its own copies of the connector, endpoint and token and does not
    // capture the store, so the store's maps are touched only in the callback.
    thenOn(this, runBlocking([connector = connector_, endpoint, pending] {
               return connector->pair(endpoint, pending, handshakeTimeout);
           }),
           [this, key, endpoint, pending, done](Outcome<fernhold::AgentPairing> outcome) {
               auto stored = links_.find(key);
               // Cancelled, removed or moved to another endpoint during the handshake: the proof is
               // about an agent this link no longer names.
               if (!outcome.ok() || stored == links_.end() || !stored->second.isRotating() ||
                   stored->second.endpoint != endpoint) {
                   done();
                   return;
               }
               const fernhold::AgentPairing proven = outcome.value();
               // The same overtaking check as in startRotation, here for the account of the key in
               // use.
               const std::uint64_t writes = ++keyWrites_[key];
               thenOn(this, keyring_->save(pending, key),
                      [this, key, pending, proven, writes, done](bool saved) {
                          auto current = links_.find(key);
                          // A failed save keeps the current key in the keyring, and so the pin that
                          // goes with it: the rotation stays pending.
                          if (!saved || keyWrites_[key] != writes || current == links_.end()) {
                              done();
                              return;
                          }
                          tokens_[key] = pending;
                          // The pending copy goes only after the save over the current key has
                          // succeeded. In the reverse order, a failed save would lose the token
                          // the agent has just accepted.
                          forgetKey(nextAccount(key));
                          Q_EMIT keysChanged();
                          AgentLink link = current->second;
                          link.fingerprint = proven.fingerprint;
                          link.version = proven.version;
                          link.rotating.reset();
                          putLink(key, link);
                          // The cached client was made with the old token and fingerprint, and
                          // client() compares only endpoints, so it would keep returning it.
                          // Without the entry, the next request builds one from the new values.
                          clients_.erase(key);
                          clearProblem(key);
                          persist();
                          done();
                      });
           });
}

// ---- Pairing ----

QFuture<void> AgentStore::tryPair(const QUuid& project, std::int64_t server) {
    // Tries the token stored under the link's own key. A missing token is recorded as a problem,
    // an unreadable one changes nothing, and a found one leads to beginPairing.
    QString key = serverKey(project, server);
    auto stored = links_.find(key);
    if (stored == links_.end() || stored->second.isPaired() || pairing_.count(key) > 0) {
        return readyVoid();
    }
    auto promise = startedPromise();
    loadToken(key, [this, key, server, promise](SecretRead current) {
        auto link = links_.find(key);
        if (link == links_.end() || link->second.isPaired() || pairing_.count(key) > 0) {
            promise->finish();
            return;
        }
        if (current.status == SecretRead::Status::absent) {
            // No lastAttempt is set on this path, so a missing key does not start the wait that
            // poll keeps between attempts.
            setNoKey(key);
            promise->finish();
            return;
        }
        if (!current.found()) {
            promise->finish();  // the keyring is locked: try again later, change nothing
            return;
        }
        beginPairing(key, server, current.secret, promise);
    });
    return promise->future();
}

void AgentStore::beginPairing(const QString& key, std::int64_t server, const std::string& token,
                              std::shared_ptr<QPromise<void>> promise) {
    pairing_.insert(key);
    // Starts from the existing state so that earlier failures and the last problem survive.
    // lastAttempt is set before the handshake, so the spacing in pollNext counts from the start of
    // an attempt, however long it takes.
    AgentState started = states_.count(key) > 0 ? states_.at(key) : AgentState{};
    started.lastAttempt = clock_->now();
    putState(key, std::move(started));

    // Carries the results of three blocking calls to the callback as one value, so a failure in
    // any of them leaves the link unpaired.
    struct Paired {
        fernhold::AgentPairing pairing;
        std::shared_ptr<AgentConnection> client;
        fernhold::AgentSnapshot snapshot;
    };
    const fernhold::AgentEndpoint endpoint = links_.at(key).endpoint;
    auto done = [this, key, promise] {
        pairing_.erase(key);
        promise->finish();
    };
    thenOn(this, runBlocking([connector = connector_, endpoint, token] {
               Paired paired;
               paired.pairing = connector->pair(endpoint, token, handshakeTimeout);
               // Uses the fingerprint the handshake has just returned. The snapshot is then read
               // over this connection, so pairing is recorded only after a real read has worked.
               paired.client = connector->connect(endpoint, token, paired.pairing.fingerprint);
               paired.snapshot = paired.client->snapshot().normalized();
               return paired;
           }),
           [this, key, server, endpoint, done](Outcome<Paired> outcome) {
               if (!outcome.ok()) {
                   fail(key, AgentProblem::of(outcome.error()));
                   done();
                   return;
               }
               Paired paired = std::move(outcome).take();
               const auto& reported = paired.snapshot.host.serverID;
               // An agent that reports no server number is accepted. If the link is for server 12
               // and the agent reports 40, the attempt fails with otherServer(40) and neither link
               // nor client is stored.
               if (reported && *reported != server) {
                   fail(key, AgentProblem::otherServer(*reported));
                   done();
                   return;
               }
               auto stored = links_.find(key);
               if (stored == links_.end() || stored->second.endpoint != endpoint) {
                   done();  // the link was removed or now names another endpoint
                   return;
               }
               const Instant now = clock_->now();
               AgentLink link = stored->second;
               link.fingerprint = paired.pairing.fingerprint;
               link.version = paired.snapshot.version;
               link.pairedAt = now;
               putLink(key, link);
               clients_[key] = paired.client;
               // A new state drops the failure count and problem left by earlier attempts.
               AgentState fresh;
               fresh.snapshot = std::move(paired.snapshot);
               fresh.seen = now;
               putState(key, std::move(fresh));
               // If the fetch below fails, the entry stays missing and the next accepted poll asks
               // for the history without waiting for the interval.
               historyFetched_.erase(key);
               persist();
               // The key stays in pairing_ and the caller's future stays open until the history
               // fetch ends, whether or not it succeeds.
               thenOn(this, refreshHistory(key, paired.client), [done] { done(); });
           });
}

}  // namespace corvane
