#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QUuid>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/AgentConnector.h"
#include "corvane/core/AgentLink.h"
#include "corvane/core/Clock.h"
#include "corvane/platform/DataFolder.h"
#include "corvane/platform/DefaultsStore.h"
#include "corvane/platform/SecretStore.h"
#include "fernhold/agent/AgentHistory.h"
#include "fernhold/agent/AgentSnapshot.h"
#include "fernhold/agent/AgentUptime.h"
#include "fernhold/engine/AgentReport.h"
#include "fernhold/models/Server.h"

namespace corvane {

class AgentKeyring;

/// The record of the agent daemons installed on servers: one link per server (persisted under
/// "agentLinks"), the state of its last reads (memory only), its hourly uptime record (the file
/// "agent-uptime.json") and its pairing keys (only in the keyring, cached here).
///
/// Confined to the main thread. Network and keyring calls run off it; the operations that wait
/// for them return a future that finishes once their result has been applied. No operation throws:
/// agent failures become the server's state problem and failure count, keyring, defaults and file
/// failures make the operation do nothing.
///
/// Every per-server map is keyed by the server key: the project's identity as upper-case UUID
/// text, ":" and the server number in decimal.
class AgentStore final : public QObject {
    Q_OBJECT

public:
    /// Agent reports of one poll, by server number.
    using Reports = std::map<std::int64_t, fernhold::AgentReport>;

    AgentStore(std::shared_ptr<DefaultsStore> defaults, std::shared_ptr<DataFolder> folder,
               std::shared_ptr<SecretStore> secrets, std::shared_ptr<AgentConnector> connector,
               std::shared_ptr<Clock> clock, QObject* parent = nullptr);
    ~AgentStore() override;

    static QString serverKey(const QUuid& project, std::int64_t server);

    /// The user-defaults keys and the file name of the uptime records.
    static constexpr const char* linksKey = "agentLinks";
    static constexpr const char* dockerGroupsKey = "dockerGroups";
    static constexpr const char* uptimeFile = "agent-uptime.json";
    /// A pairing attempt from a poll waits this long after the previous one.
    static constexpr std::chrono::seconds pairingSpacing{20};

    // ---- Reads (each has a change signal) ----

    const std::map<QString, AgentLink>& links() const { return links_; }
    const std::map<QString, AgentState>& states() const { return states_; }
    /// Replaces every state at once.
    void setStates(std::map<QString, AgentState> states);
    const std::map<QString, fernhold::AgentUptime>& uptime() const { return uptime_; }
    /// Docker compose group name → shown expanded.
    const std::map<QString, bool>& dockerGroups() const { return dockerGroups_; }

    std::optional<AgentLink> link(const QUuid& project, std::int64_t server) const;
    std::optional<AgentState> state(const QUuid& project, std::int64_t server) const;
    std::optional<fernhold::AgentUptime> uptime(const QUuid& project, std::int64_t server) const;

    // ---- Setting an agent up ----

    /// Makes sure the server has a pairing key (made and saved to the keyring when missing), then
    /// creates or updates its link with the address, the trimmed host and the port. Changing the
    /// link keeps its pin and keys and clears the state's problem and failure count. When the key
    /// cannot be saved (or the keyring cannot be asked) nothing changes.
    QFuture<void> prepare(const QUuid& project, std::int64_t server, AgentAddress address,
                          const QString& host, std::int64_t port);
    /// The command that installs the agent with the server's current key; none without link or
    /// key in the cache (keysChanged tells when a key arrives).
    std::optional<QString> installCommand(const QUuid& project, std::int64_t server) const;
    /// The command that gives the agent the key waiting in a rotation; none unless rotating.
    std::optional<QString> rotationCommand(const QUuid& project, std::int64_t server) const;
    /// Makes and saves a pending key for a paired link and marks it rotating.
    QFuture<void> startRotation(const QUuid& project, std::int64_t server);
    /// Drops the pending key and the rotating mark.
    void cancelRotation(const QUuid& project, std::int64_t server);
    /// Once the agent proves it holds the pending key: it becomes the current key and the new
    /// pin is kept. A failure changes nothing; the next call tries again.
    QFuture<void> tryRotation(const QUuid& project, std::int64_t server);
    /// Pairs an unpaired link: handshake, first snapshot, pin, then the uptime history.
    QFuture<void> tryPair(const QUuid& project, std::int64_t server);

    // ---- Polling ----

    /// Agent reports for one poll of a project over the servers its poller holds: reads every
    /// paired running agent at once, reports stopped servers without reading, starts pairing
    /// unpaired running ones (not awaited, at most every 20 s), rotates waiting keys first. The
    /// future finishes, on the main thread, with the reports once every read was applied.
    QFuture<Reports> poll(const QUuid& project, const std::vector<fernhold::Server>& servers);
    /// A client of the link's paired agent, reused while its endpoint fits; none when the link
    /// is not paired or its key is not in the cache.
    std::shared_ptr<AgentConnection> client(const QString& key, const AgentLink& link);
    /// The agent's history since the date, for the server page; none on any failure.
    QFuture<std::optional<fernhold::AgentHistory>> history(const QUuid& project,
                                                           std::int64_t server,
                                                           fernhold::Instant since);
    /// One container's history since the date, for the container page; none without a link or
    /// client, and on any failure.
    QFuture<std::optional<fernhold::ContainerHistory>> containerHistory(const QUuid& project,
                                                                        std::int64_t server,
                                                                        const QString& name,
                                                                        fernhold::Instant since);

    // ---- Small edits ----

    /// The newest agent version known to this application; an older agent is offered an update.
    static constexpr std::string_view latestVersion = fernhold::AgentSnapshot::readOnlyVersion;
    /// True when the linked agent's version orders before latestVersion.
    bool needsUpdate(const QUuid& project, std::int64_t server) const;
    /// Forgets the pin (keeping the key) so that the next poll pairs anew.
    void pairAgain(const QUuid& project, std::int64_t server);
    /// Removes every trace of the server's agent: keys, link, state, client, uptime record.
    void remove(const QUuid& project, std::int64_t server);
    void setDockerGroup(const QString& name, bool expanded);
    /// Removes every trace of the agents of a project that is being removed.
    void removeProject(const QUuid& project);

    /// The one-line install command for `link` with `token`. The host is added (as --listen)
    /// only when it is an IP literal.
    static QString command(const AgentLink& link, const std::string& token);
    /// The one-line command that updates an installed agent in place: no key, no options (the
    /// agent keeps its key and settings). Starts with a blank, like the install command.
    static QString updateCommand();
    /// True for an IPv4 or IPv6 literal (inet_pton); brackets, ports, zones and names are not.
    static bool isIPAddress(const QString& text);

Q_SIGNALS:
    void linksChanged();
    void statesChanged();
    void uptimeChanged();
    void dockerGroupsChanged();
    /// A pairing key entered or left the cache: the commands may read differently.
    void keysChanged();

private:
    struct PollRun;
    enum class ClientLookup { ready, noKey, keyringUnavailable };

    std::optional<std::string> token(const QString& account) const;
    void loadToken(const QString& account, std::function<void(SecretRead)> done);
    void ensureKey(const QString& key, std::function<void(bool)> done);
    void forgetKey(const QString& account);
    void clientFor(const QString& key,
                   std::function<void(ClientLookup, std::shared_ptr<AgentConnection>)> done);
    /// One history read through the server's agent off the main thread (`history`,
    /// `containerHistory`); none without a link or client, and on any failure.
    template <typename History>
    QFuture<std::optional<History>> readHistory(
        const QUuid& project, std::int64_t server,
        std::function<History(const AgentConnection&)> read);

    void applyPrepare(const QString& key, AgentAddress address, const QString& host,
                      std::int64_t port);
    void beginRotation(const QString& key, const std::string& pending,
                       std::shared_ptr<QPromise<void>> promise);
    void beginPairing(const QString& key, std::int64_t server, const std::string& token,
                      std::shared_ptr<QPromise<void>> promise);

    void pollNext(const std::shared_ptr<PollRun>& run);
    void pollAddRead(const std::shared_ptr<PollRun>& run, const QString& key, std::int64_t server);
    void pollRead(const std::shared_ptr<PollRun>& run);
    void pollApply(const std::shared_ptr<PollRun>& run);

    void fail(const QString& key, const AgentProblem& problem);
    void setNoKey(const QString& key);
    QFuture<void> refreshHistory(const QString& key, std::shared_ptr<AgentConnection> client);
    void saveUptime();
    void persist();
    void putLink(const QString& key, const AgentLink& link);
    void putState(const QString& key, AgentState state);
    /// Clears the server's problem and failure count (a new endpoint, a finished rotation).
    void clearProblem(const QString& key);
    void removeKey(const QString& key);

    void readLinks();
    void readDockerGroups();
    void readUptime();

    std::shared_ptr<DefaultsStore> defaults_;
    std::shared_ptr<DataFolder> folder_;
    std::unique_ptr<AgentKeyring> keyring_;
    std::shared_ptr<AgentConnector> connector_;
    std::shared_ptr<Clock> clock_;

    std::map<QString, AgentLink> links_;
    std::map<QString, AgentState> states_;
    std::map<QString, fernhold::AgentUptime> uptime_;
    std::map<QString, bool> dockerGroups_;
    /// Keyring account → key.
    std::map<QString, std::string> tokens_;
    std::map<QString, std::shared_ptr<AgentConnection>> clients_;
    std::map<QString, fernhold::Instant> historyFetched_;
    /// Servers with a pairing or rotation handshake in flight.
    std::set<QString> pairing_;
    /// Keyring account → count of saves and deletes asked for; a read answered across one of
    /// them is stale.
    std::map<QString, std::uint64_t> keyWrites_;
    /// Server key → callers waiting for the key being made for it.
    std::map<QString, std::vector<std::function<void(bool)>>> keyWaiters_;
};

}  // namespace corvane
