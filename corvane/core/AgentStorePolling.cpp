// Agent polling, the uptime history and the clients of paired agents.

#include <utility>

#include "corvane/core/AgentKeyring.h"
#include "corvane/core/AgentStore.h"
#include "corvane/core/Blocking.h"
#include "corvane/core/Projects.h"

namespace corvane {
namespace {

using fernhold::Instant;

// The time must be exceeded, not just reached: after a fetch at 10:00:00, a poll at 10:15:00 skips
// the history and one at 10:15:01 fetches it.
constexpr std::chrono::seconds historyInterval{900};
constexpr std::chrono::seconds historyOverlap{7'200};
constexpr std::chrono::seconds uptimeKept{2'678'400};  // 31 days

}  // namespace

// The state of one poll, kept alive by the shared pointers its callbacks hold. pollNext collects
// clients, pollRead reads from them all, and pollApply turns the reads into states and reports.
// The two indexes let pollNext and pollApply return for an asynchronous step and later resume
// where they stopped.
struct AgentStore::PollRun {
    struct Pending {
        QString key;
        std::int64_t server;
        std::shared_ptr<AgentConnection> client;
    };
    struct Read {
        QString key;
        std::int64_t server;
        // Empty after a failed read; only then does pollApply use the problem beside it.
        std::optional<fernhold::AgentSnapshot> snapshot;
        AgentProblem problem;
    };

    QUuid project;
    /// Server number → whether the server runs.
    std::map<std::int64_t, bool> running;
    // A copy of links_ from the start of the poll, so links may be added or removed between steps
    // without disturbing the walk. Later steps look up the live link where they need it.
    std::vector<std::pair<QString, AgentLink>> entries;
    std::size_t next = 0;
    // Must be complete before pollRead starts, because its size tells how many reads to wait for.
    std::vector<Pending> pending;
    std::vector<Read> reads;  ///< in the order the reads finished
    std::size_t applied = 0;
    Reports reports;
    QPromise<Reports> promise;
};

// The reports cover only links of this project whose server is in the list, and a server without a
// usable client gets no entry. The future finishes in pollApply, after the last history fetch.
QFuture<AgentStore::Reports> AgentStore::poll(const QUuid& project,
                                              const std::vector<fernhold::Server>& servers) {
    auto run = std::make_shared<PollRun>();
    run->promise.start();
    auto future = run->promise.future();
    run->project = project;
    for (const auto& server : servers) {
        // Any status other than running counts as not running. If an id occurs twice, the last
        // entry decides.
        run->running.insert_or_assign(server.id, server.status == fernhold::ServerStatus::running);
    }
    run->entries.assign(links_.begin(), links_.end());
    pollNext(run);
    return future;
}

// Walks the entries in one loop as long as clients are at hand. When a link needs a rotation or
// the keyring, it returns, and pollAddRead calls it again for the next entry. Such links are
// therefore handled one after another, and pollRead starts only when none is left.
void AgentStore::pollNext(const std::shared_ptr<PollRun>& run) {
    while (run->next < run->entries.size()) {
        // Named copies rather than a structured binding, which lambdas may capture only from
        // C++20 on (clang 16).
        const auto entry = run->entries[run->next++];
        const auto& key = entry.first;
        const auto& link = entry.second;
        auto number = serverNumber(key.toStdString(), run->project);
        if (!number) {
            continue;
        }
        auto server = run->running.find(*number);
        if (server == run->running.end()) {
            continue;
        }
        const bool running = server->second;
        if (link.isPaired()) {
            if (!running) {
                // A server that is not running is not asked, so its silence does not count as a
                // failure; it gets an empty report and its state stays as it is.
                run->reports[*number] = fernhold::AgentReport{};
                continue;
            }
            if (link.isRotating()) {
                // Rotation comes before the read so that a newly proven key is used at once.
                // tryRotation also finishes when the handshake fails, and the read then goes on
                // with the current key.
                thenOn(this, tryRotation(run->project, *number),
                       [this, run, key, server = *number] { pollAddRead(run, key, server); });
                return;
            }
            // The run's copy may be out of date after an earlier asynchronous step, so the client
            // is made from the live link.
            auto stored = links_.find(key);
            if (stored != links_.end()) {
                if (auto ready = client(key, stored->second)) {
                    run->pending.push_back({key, *number, std::move(ready)});
                    continue;
                }
            }
            pollAddRead(run, key, *number);
            return;
        }
        if (running) {
            auto state = states_.find(key);
            // Due when no attempt is recorded or when pairingSpacing has passed since the last one
            // began.
            const bool due = state == states_.end() || !state->second.lastAttempt ||
                             clock_->now() - *state->second.lastAttempt >= pairingSpacing;
            if (due) {
                // The poll goes on meanwhile, so a link paired here is first read by a later poll.
                tryPair(run->project, *number);  // not awaited
            }
        }
    }
    pollRead(run);
}

// Calls pollNext after each of the three lookup results. Without that call the run would stop here
// and its future would never finish.
void AgentStore::pollAddRead(const std::shared_ptr<PollRun>& run, const QString& key,
                             std::int64_t server) {
    clientFor(
        key, [this, run, key, server](ClientLookup lookup, std::shared_ptr<AgentConnection> ready) {
            if (lookup == ClientLookup::ready) {
                run->pending.push_back({key, server, std::move(ready)});
            } else if (lookup == ClientLookup::noKey) {
                setNoKey(key);
            }
            // A locked keyring: no read, no problem; the next poll asks again.
            pollNext(run);
        });
}

void AgentStore::pollRead(const std::shared_ptr<PollRun>& run) {
    // With nothing to read, no callback would ever start pollApply, so it is called directly.
    if (run->pending.empty()) {
        pollApply(run);
        return;
    }
    for (const auto& entry : run->pending) {
        thenOn(this,
               runBlocking([client = entry.client] { return client->snapshot().normalized(); }),
               [this, run, key = entry.key,
                server = entry.server](Outcome<fernhold::AgentSnapshot> outcome) {
                   PollRun::Read read{key, server, std::nullopt, AgentProblem::of(outcome.error())};
                   if (outcome.ok()) {
                       read.snapshot = std::move(outcome).take();
                   }
                   run->reads.push_back(std::move(read));
                   // Failed reads are added too, so the sizes are sure to meet. With three
                   // clients, the callbacks leave 1, 2 and then 3 reads, and only the third starts
                   // pollApply.
                   if (run->reads.size() == run->pending.size()) {
                       pollApply(run);
                   }
               });
    }
}

void AgentStore::pollApply(const std::shared_ptr<PollRun>& run) {
    while (run->applied < run->reads.size()) {
        // The index moves on before the read is handled, so a call that resumes after a history
        // fetch takes the next read and never repeats this one.
        PollRun::Read& read = run->reads[run->applied++];
        bool accepted = false;
        if (!read.snapshot) {
            fail(read.key, read.problem);
        } else if (read.snapshot->host.serverID && *read.snapshot->host.serverID != read.server) {
            // Another server's agent: nothing of it is kept, its history included.
            fail(read.key, AgentProblem::otherServer(*read.snapshot->host.serverID));
        } else {
            accepted = true;
            // Copied before the snapshot is moved into the state below.
            const std::string version = read.snapshot->version;
            // A good read starts from a new state, which clears the failure count and the problem.
            AgentState fresh;
            fresh.snapshot = std::move(read.snapshot);
            fresh.seen = clock_->now();
            putState(read.key, std::move(fresh));
            auto stored = links_.find(read.key);
            // The link is written and persisted only when the version has changed, not on every
            // poll.
            if (stored != links_.end() && stored->second.version != version) {
                AgentLink link = stored->second;
                link.version = version;
                putLink(read.key, link);
                persist();
            }
        }
        fernhold::AgentReport report;
        if (auto state = states_.find(read.key); state != states_.end()) {
            // After a failure the state still holds the last good snapshot, but the report leaves
            // it out. A third failure in a row gives failures = 3 and no current snapshot.
            if (!state->second.problem) {
                report.current = state->second.snapshot;
            }
            report.failures = state->second.failures;
        }
        run->reports[read.server] = std::move(report);

        auto cached = clients_.find(read.key);
        // Only an agent whose snapshot was accepted is asked for its history.
        if (accepted && cached != clients_.end()) {
            auto fetched = historyFetched_.find(read.key);
            if (fetched == historyFetched_.end() ||
                clock_->now() - fetched->second > historyInterval) {
                // History fetches run one at a time, and the callback resumes the loop. A failed
                // fetch resumes it as well, so it delays the reports but does not lose them.
                thenOn(this, refreshHistory(read.key, cached->second),
                       [this, run] { pollApply(run); });
                return;
            }
        }
    }
    run->promise.addResult(run->reports);
    run->promise.finish();
}

// Makes or reuses a client without waiting for the keyring; null means that the fingerprint or the
// token is not at hand. The cache is checked only against the endpoint, so code that changes a
// link's token or fingerprint must also erase its entry in clients_, as beginRotation does.
std::shared_ptr<AgentConnection> AgentStore::client(const QString& key, const AgentLink& link) {
    if (auto cached = clients_.find(key);
        cached != clients_.end() && cached->second->endpoint() == link.endpoint) {
        return cached->second;
    }
    if (!link.fingerprint) {
        return nullptr;
    }
    auto current = token(key);
    if (!current) {
        return nullptr;
    }
    auto made = connector_->connect(link.endpoint, *current, *link.fingerprint);
    clients_[key] = made;
    return made;
}

// Calls done exactly once, either before returning or later from loadToken, so callers must be
// ready for both.
void AgentStore::clientFor(
    const QString& key, std::function<void(ClientLookup, std::shared_ptr<AgentConnection>)> done) {
    auto stored = links_.find(key);
    if (stored == links_.end() || !stored->second.isPaired()) {
        done(ClientLookup::noKey, nullptr);
        return;
    }
    if (auto ready = client(key, stored->second)) {
        done(ClientLookup::ready, std::move(ready));
        return;
    }
    loadToken(key, [this, key, done](SecretRead read) {
        if (read.status == SecretRead::Status::unavailable) {
            done(ClientLookup::keyringUnavailable, nullptr);
            return;
        }
        // The link may have gone or changed during the load. client() takes the token through
        // token(key) and not from the read result.
        auto current = links_.find(key);
        std::shared_ptr<AgentConnection> ready;
        if (current != links_.end()) {
            ready = client(key, current->second);
        }
        done(ready ? ClientLookup::ready : ClientLookup::noKey, std::move(ready));
    });
}

// Gives one result in every case. A missing link, no usable client and a failed read all yield an
// empty optional, and none of them changes the agent's state or failure count.
template <typename History>
QFuture<std::optional<History>> AgentStore::readHistory(
    const QUuid& project, std::int64_t server,
    std::function<History(const AgentConnection&)> read) {
    using Result = std::optional<History>;
    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    auto future = promise->future();
    const QString key = serverKey(project, server);
    if (links_.find(key) == links_.end()) {
        promise->addResult(Result());
        promise->finish();
        return future;
    }
    clientFor(key, [this, read = std::move(read), promise](ClientLookup lookup,
                                                           std::shared_ptr<AgentConnection> ready) {
        if (lookup != ClientLookup::ready) {
            promise->addResult(Result());
            promise->finish();
            return;
        }
        // The captured pointer keeps the connection alive during the read even if clients_ drops
        // it meanwhile.
        thenOn(this, runBlocking([ready, read] { return read(*ready); }),
               [promise](Outcome<History> outcome) {
                   promise->addResult(outcome.ok() ? Result(std::move(outcome).take()) : Result());
                   promise->finish();
               });
    });
    return future;
}

QFuture<std::optional<fernhold::AgentHistory>> AgentStore::history(const QUuid& project,
                                                                   std::int64_t server,
                                                                   Instant since) {
    return readHistory<fernhold::AgentHistory>(
        project, server, [since](const AgentConnection& agent) { return agent.history(since); });
}

QFuture<std::optional<fernhold::ContainerHistory>> AgentStore::containerHistory(
    const QUuid& project, std::int64_t server, const QString& name, Instant since) {
    // The name is converted and owned by the lambda, because the read runs after this call has
    // returned.
    return readHistory<fernhold::ContainerHistory>(
        project, server, [name = name.toStdString(), since](const AgentConnection& agent) {
            return agent.containerHistory(name, since);
        });
}

// Works on a copy of the current state, so the last snapshot, its time and lastAttempt are kept
// while the count rises, for example from 2 to 3.
void AgentStore::fail(const QString& key, const AgentProblem& problem) {
    AgentState state = states_.count(key) > 0 ? states_.at(key) : AgentState{};
    state.failures += 1;
    state.problem = problem;
    putState(key, std::move(state));
}

// Unlike fail, leaves the failure count alone, since no request to the agent has failed.
void AgentStore::setNoKey(const QString& key) {
    AgentState state = states_.count(key) > 0 ? states_.at(key) : AgentState{};
    state.problem = AgentProblem::noKey();
    putState(key, std::move(state));
}

// Fetches the missing part of the history and merges it into the uptime record. The returned
// future finishes after a failure too, which beginPairing and pollApply rely on to go on.
QFuture<void> AgentStore::refreshHistory(const QString& key,
                                         std::shared_ptr<AgentConnection> client) {
    const Instant now = clock_->now();
    const Instant cutoff = now - uptimeKept;
    Instant since = cutoff;
    if (auto stored = uptime_.find(key); stored != uptime_.end()) {
        // From two hours before the record's end; a record that ends more than 31 days ago
        // gains nothing from older hours, which the merge drops anyway.
        since = std::max(stored->second.asOf - historyOverlap, cutoff);
    }
    return thenOn(this, runBlocking([client, since] { return client->history(since); }),
                  [this, key, now, cutoff](Outcome<fernhold::AgentHistory> outcome) {
                      if (!outcome.ok() || links_.find(key) == links_.end()) {
                          return;  // failed, or the agent was removed meanwhile: keep nothing
                      }
                      // Set only on success, and to the time the request began, so the interval
                      // does not grow by the length of the fetch.
                      historyFetched_[key] = now;
                      const fernhold::AgentHistory& fetched = outcome.value();
                      Instant asOf = fetched.time.value_or(now);
                      // An agent whose clock runs ahead must not date the record into the future:
                      // if it says 12:05 when the fetch began at 12:00 here, 12:00 is used.
                      // Otherwise the next fetch would start too late.
                      if (asOf > now) {
                          asOf = now;
                      }
                      fernhold::AgentUptime record = fetched.uptime(asOf);
                      if (auto stored = uptime_.find(key); stored != uptime_.end()) {
                          record = stored->second.merged(record, cutoff);
                      }
                      auto stored = uptime_.find(key);
                      // The signal is sent only when the record is new or differs, so a fetch that
                      // adds nothing does not disturb listeners.
                      if (stored == uptime_.end() || !(stored->second == record)) {
                          uptime_[key] = std::move(record);
                          Q_EMIT uptimeChanged();
                      }
                      saveUptime();
                  });
}

}  // namespace corvane
