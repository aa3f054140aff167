/*
 * Holds what the application knows about the agents on its servers, in maps that share one server
 * key, and writes links, docker groups and uptime records back as whole documents. The constructor
 * fills these maps from storage and starts loading pairing keys into a cache. The command builders
 * read that cache without waiting, so they return nothing until a key has arrived and keysChanged
 * has been emitted. Setting up goes from prepare through ensureKey to applyPrepare, so a link is
 * stored only once its key is in the keyring. The put helpers change memory and emit signals but
 * save nothing; their callers follow link changes with persist.
 */
#include "corvane/core/AgentStore.h"

#include "corvane/core/Keychain.h"
#include "corvane/core/Projects.h"

#include <arpa/inet.h>

#include <utility>

#include "corvane/CorvaneConfig.h"
#include "corvane/core/AgentKeyring.h"
#include "corvane/core/AgentStoreShared.h"
#include "corvane/core/Blocking.h"
#include "fernhold/support/JsonWriter.h"

namespace corvane {
namespace {

/// A pairing key goes into a shell command: only the characters a key is made of pass.
bool isShellSafeKey(const std::string& token) {
    // The loop below would let an empty key through, and the command would then carry --pair with
    // no value after it.
    if (token.empty()) {
        return false;
    }
    for (char c : token) {
        bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
        if (!safe) {
            return false;
        }
    }
    return true;
}

}  // namespace

using namespace agentstore;

AgentStore::AgentStore(std::shared_ptr<DefaultsStore> defaults, std::shared_ptr<DataFolder> folder,
                       std::shared_ptr<SecretStore> secrets,
                       std::shared_ptr<AgentConnector> connector, std::shared_ptr<Clock> clock,
                       QObject* parent)
    : QObject(parent),
      defaults_(std::move(defaults)),
      folder_(std::move(folder)),
      keyring_(std::make_unique<AgentKeyring>(std::move(secrets))),
      connector_(std::move(connector)),
      clock_(std::move(clock)) {
    // readLinks has to run before the loop below, which walks the links it loaded.
    readDockerGroups();
    readLinks();
    readUptime();
    // Warm the key cache so that the commands of existing links are ready when a view asks.
    for (const auto& [key, link] : links_) {
        // The callback is empty because the useful effect is inside loadToken: a key that is found
        // enters the cache and keysChanged is emitted.
        loadToken(key, [](SecretRead) {});
        // The rotating mark is stored with the link, so a rotation begun in an earlier run still
        // has its pending key to fetch from its own account.
        if (link.isRotating()) {
            loadToken(nextAccount(key), [](SecretRead) {});
        }
    }
}

// Defined here and not in the header, where AgentKeyring is only forward-declared: unique_ptr
// needs the complete type to delete it.
AgentStore::~AgentStore() = default;

QString AgentStore::serverKey(const QUuid& project, std::int64_t server) {
    return QString::fromStdString(corvane::serverKey(project, server));
}

// ---- Start-up and persistence ----

void AgentStore::readDockerGroups() {
    auto stored = defaults_->value(dockerGroupsKey);
    if (!stored || !stored->is_object()) {
        return;
    }
    // Collected in a local map first, so one value that is not a boolean discards the whole
    // document and leaves dockerGroups_ untouched.
    std::map<QString, bool> groups;
    for (const auto& [name, expanded] : stored->items()) {
        if (!expanded.is_boolean()) {
            return;
        }
        groups[QString::fromStdString(name)] = expanded.get<bool>();
    }
    dockerGroups_ = std::move(groups);
}

void AgentStore::readLinks() {
    auto stored = defaults_->value(linksKey);
    if (!stored || !stored->is_object()) {
        return;
    }
    // Link by link: an unreadable link is dropped alone, the others keep their pins.
    for (const auto& [key, value] : stored->items()) {
        try {
            fernhold::JsonReader reader(value, fernhold::DateStrategy::referenceSeconds);
            // The right side is evaluated before the map is indexed, so a link that fails to read
            // throws without leaving a default entry behind.
            links_[QString::fromStdString(key)] = reader.value<AgentLink>();
        } catch (const std::exception&) {
        }
    }
}

void AgentStore::readUptime() {
    auto bytes = folder_->read(QString::fromLatin1(uptimeFile));
    if (!bytes) {
        return;
    }
    try {
        auto document = fernhold::JsonReader::parse(std::string_view(bytes->data(), bytes->size()),
                                                    fernhold::DateStrategy::referenceSeconds);
        document.expectObject();
        document.forEachMember([&](const std::string& key, const fernhold::JsonReader& record) {
            // This inner try drops a single unreadable record; the outer one handles text that is
            // not JSON or not an object and leaves no records at all.
            try {
                uptime_[QString::fromStdString(key)] = record.value<fernhold::AgentUptime>();
            } catch (const std::exception&) {
            }
        });
    } catch (const std::exception&) {
        uptime_.clear();
    }
}

void AgentStore::persist() {
    // No links read the same as an empty document: the key goes, so that setting an agent up and
    // removing it again leaves the settings file as it was.
    if (links_.empty()) {
        defaults_->remove(linksKey);
        return;
    }
    try {
        auto document = nlohmann::ordered_json::object();
        for (const auto& [key, link] : links_) {
            document[key.toStdString()] = link;
        }
        defaults_->setValue(linksKey, std::move(document));
    } catch (const std::exception&) {
        defaults_->remove(linksKey);
    }
}

void AgentStore::saveUptime() {
    try {
        auto document = nlohmann::ordered_json::object();
        for (const auto& [key, record] : uptime_) {
            document[key.toStdString()] = fernhold::toJson(record);
        }
        auto text = document.dump();
        folder_->write(QString::fromLatin1(uptimeFile), QByteArray::fromStdString(text));
    } catch (const std::exception&) {
    }
}

// Skips the signal when nothing differs. Nothing is saved here, so a caller that wants the change
// to outlive the process must call persist afterwards.
void AgentStore::putLink(const QString& key, const AgentLink& link) {
    auto it = links_.find(key);
    if (it != links_.end() && it->second == link) {
        return;
    }
    links_[key] = link;
    Q_EMIT linksChanged();
}

void AgentStore::putState(const QString& key, AgentState state) {
    states_[key] = std::move(state);
    Q_EMIT statesChanged();
}

void AgentStore::clearProblem(const QString& key) {
    if (auto state = states_.find(key); state != states_.end()) {
        // Edits a copy so that the snapshot, its arrival time and the last pairing attempt
        // survive. A server without a state does not gain one.
        AgentState changed = state->second;
        changed.problem.reset();
        changed.failures = 0;
        putState(key, std::move(changed));
    }
}

// ---- Reads ----

void AgentStore::setStates(std::map<QString, AgentState> states) {
    states_ = std::move(states);
    Q_EMIT statesChanged();
}

std::optional<AgentLink> AgentStore::link(const QUuid& project, std::int64_t server) const {
    auto it = links_.find(serverKey(project, server));
    if (it == links_.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::optional<AgentState> AgentStore::state(const QUuid& project, std::int64_t server) const {
    auto it = states_.find(serverKey(project, server));
    if (it == states_.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::optional<fernhold::AgentUptime> AgentStore::uptime(const QUuid& project,
                                                        std::int64_t server) const {
    auto it = uptime_.find(serverKey(project, server));
    if (it == uptime_.end()) {
        return std::nullopt;
    }
    return it->second;
}

// ---- Pairing keys ----

std::optional<std::string> AgentStore::token(const QString& account) const {
    auto it = tokens_.find(account);
    if (it == tokens_.end()) {
        return std::nullopt;
    }
    return it->second;
}

// Calls done at once when the key is cached, otherwise after the keyring has answered, so callers
// must cope with both. A failed read is handed on with its status, which lets ensureKey tell a
// missing key from an unavailable keyring.
void AgentStore::loadToken(const QString& account, std::function<void(SecretRead)> done) {
    if (auto cached = token(account)) {
        done({SecretRead::Status::found, *cached, {}});
        return;
    }
    // Remembers the write count at the start of the read. If it is 2 here and forgetKey raises it
    // to 3 before the answer comes, that answer may hold the deleted key, so it is thrown away and
    // the read is repeated.
    const std::uint64_t writes = keyWrites_[account];
    thenOn(this, keyring_->read(account), [this, account, writes, done](SecretRead read) {
        if (keyWrites_[account] != writes) {
            // A save or delete was asked for while this read ran: ask again behind it.
            loadToken(account, done);
            return;
        }
        // Another read of the same account may have filled the cache meanwhile; using its value
        // avoids a second keysChanged.
        if (auto cached = token(account)) {
            done({SecretRead::Status::found, *cached, {}});
            return;
        }
        if (read.found()) {
            tokens_[account] = read.secret;
            Q_EMIT keysChanged();
        }
        done(std::move(read));
    });
}

// Finds or makes the key of one server. Calls that overlap share a single lookup, because two of
// them each making a key would overwrite one another in the keyring.
void AgentStore::ensureKey(const QString& key, std::function<void(bool)> done) {
    if (token(key)) {
        done(true);
        return;
    }
    auto& waiting = keyWaiters_[key];
    waiting.push_back(std::move(done));
    if (waiting.size() > 1) {
        return;  // this server's key is already being looked up or made
    }
    auto finish = [this, key](bool ok) {
        // The list is taken out and its entry erased before anyone is called: a caller may ask for
        // the same key again, which must start a new list and not grow the one being walked.
        auto callers = std::move(keyWaiters_[key]);
        keyWaiters_.erase(key);
        for (auto& caller : callers) {
            caller(ok);
        }
    };
    loadToken(key, [this, key, finish](SecretRead read) {
        if (read.found()) {
            finish(true);
            return;
        }
        if (read.status == SecretRead::Status::unavailable) {
            // A locked keyring is no missing key: making a new one would replace the real one.
            finish(false);
            return;
        }
        std::string fresh = connector_->newToken();
        // Counted before the save starts, so a read already under way is treated as stale and
        // asked again.
        const std::uint64_t writes = ++keyWrites_[key];
        thenOn(this, keyring_->save(fresh, key), [this, key, fresh, writes, finish](bool saved) {
            // A different count means the key was deleted or written again during the save, so
            // this one must not enter the cache.
            if (!saved || keyWrites_[key] != writes) {
                finish(false);
                return;
            }
            // Cached only after the keyring has confirmed the save; otherwise a command could show
            // a key that is lost at the next start.
            tokens_[key] = fresh;
            Q_EMIT keysChanged();
            finish(true);
        });
    });
}

void AgentStore::forgetKey(const QString& account) {
    // Raised before the removal so that a read still running cannot put the deleted key back into
    // the cache.
    ++keyWrites_[account];
    keyring_->remove(account);
    if (tokens_.erase(account) > 0) {
        Q_EMIT keysChanged();
    }
}

// ---- Setting an agent up ----

QFuture<void> AgentStore::prepare(const QUuid& project, std::int64_t server, AgentAddress address,
                                  const QString& host, std::int64_t port) {
    auto promise = startedPromise();
    QString key = serverKey(project, server);
    // The future finishes in both cases and carries no result; a caller learns whether it worked
    // by looking at the link.
    ensureKey(key, [this, key, address, host, port, promise](bool ready) {
        if (ready) {
            applyPrepare(key, address, host, port);
        }
        promise->finish();
    });
    return promise->future();
}

void AgentStore::applyPrepare(const QString& key, AgentAddress address, const QString& host,
                              std::int64_t port) {
    const std::string trimmed = host.trimmed().toStdString();
    auto stored = links_.find(key);
    if (stored != links_.end() && stored->second.address == address &&
        stored->second.endpoint.host == trimmed && stored->second.endpoint.port == port) {
        return;
    }
    // Starting from the stored link carries over the fingerprint, version, pairing date and
    // rotating mark; only address and endpoint are replaced.
    AgentLink link = stored != links_.end() ? stored->second : AgentLink{};
    link.address = address;
    link.endpoint = fernhold::AgentEndpoint{trimmed, port};
    putLink(key, link);
    // The cached client was made for the former endpoint, so the next request has to build a new
    // one.
    clients_.erase(key);
    clearProblem(key);
    persist();
}

bool AgentStore::isIPAddress(const QString& text) {
    if (text.contains(QChar(u'\0'))) {
        return false;  // inet_pton would stop at the NUL and judge only the text before it
    }
    const std::string bytes = text.toStdString();
    // Sized for an IPv6 address, the larger of the two forms, so either call can write into it.
    // The bytes are not used, only the verdict.
    unsigned char buffer[sizeof(struct in6_addr)];
    return inet_pton(AF_INET, bytes.c_str(), buffer) == 1 ||
           inet_pton(AF_INET6, bytes.c_str(), buffer) == 1;
}

QString AgentStore::command(const AgentLink& link, const std::string& token) {
    QString text = QStringLiteral(" curl -fsSL ") + QString::fromUtf8(config::agentInstallUrl) +
                   QStringLiteral(" | sudo sh -s -- --pair ") + QString::fromStdString(token);
    if (link.endpoint.port != fernhold::AgentEndpoint::defaultPort) {
        text += QStringLiteral(" --port ") + QString::number(link.endpoint.port);
    }
    const QString host = QString::fromStdString(link.endpoint.host);
    // The host is typed text going into a shell command. The literal check limits it to hex
    // digits, dots and colons; a host name is left out.
    if ((link.address == AgentAddress::privateNetwork || link.address == AgentAddress::custom) &&
        isIPAddress(host)) {
        text += QStringLiteral(" --listen ") + host;
    }
    return text;
}

QString AgentStore::updateCommand() {
    return QStringLiteral(" curl -fsSL ") + QString::fromUtf8(config::agentInstallUrl) +
           QStringLiteral(" | sudo sh");
}

std::optional<QString> AgentStore::installCommand(const QUuid& project, std::int64_t server) const {
    QString key = serverKey(project, server);
    auto stored = links_.find(key);
    if (stored == links_.end()) {
        return std::nullopt;
    }
    // Looks only in the cache and never starts a keyring read, so this const method can answer at
    // once.
    auto current = token(key);
    if (!current || !isShellSafeKey(*current)) {
        return std::nullopt;
    }
    return command(stored->second, *current);
}

std::optional<QString> AgentStore::rotationCommand(const QUuid& project,
                                                   std::int64_t server) const {
    QString key = serverKey(project, server);
    auto stored = links_.find(key);
    if (stored == links_.end() || !stored->second.isRotating()) {
        return std::nullopt;
    }
    // The pending key lives under its own account, so the current key stays usable until the
    // rotation is completed.
    auto pending = token(nextAccount(key));
    if (!pending || !isShellSafeKey(*pending)) {
        return std::nullopt;
    }
    return command(stored->second, *pending);
}

// ---- Small edits ----

bool AgentStore::needsUpdate(const QUuid& project, std::int64_t server) const {
    auto stored = links_.find(serverKey(project, server));
    // A link whose version is not known yet counts as needing no update.
    if (stored == links_.end() || !stored->second.version) {
        return false;
    }
    return fernhold::compareVersionTexts(*stored->second.version, latestVersion) < 0;
}

void AgentStore::pairAgain(const QUuid& project, std::int64_t server) {
    QString key = serverKey(project, server);
    if (auto stored = links_.find(key); stored != links_.end()) {
        AgentLink link = stored->second;
        // Only the pin goes, which is what isPaired looks at; address, version and rotating mark
        // stay.
        link.fingerprint.reset();
        putLink(key, link);
    }
    clients_.erase(key);
    // An empty state also drops the time of the last attempt, so no earlier attempt remains to
    // count the pairing spacing from.
    putState(key, AgentState{});
    persist();
}

// Clears memory and keyring but writes neither the settings nor the uptime file. Callers do that
// afterwards, which lets removeProject save once for many servers. Each signal is sent only if its
// map really held an entry.
void AgentStore::removeKey(const QString& key) {
    forgetKey(key);
    forgetKey(nextAccount(key));
    if (links_.erase(key) > 0) {
        Q_EMIT linksChanged();
    }
    if (states_.erase(key) > 0) {
        Q_EMIT statesChanged();
    }
    clients_.erase(key);
    if (uptime_.erase(key) > 0) {
        Q_EMIT uptimeChanged();
    }
    historyFetched_.erase(key);
}

void AgentStore::remove(const QUuid& project, std::int64_t server) {
    removeKey(serverKey(project, server));
    persist();
    saveUptime();
}

void AgentStore::removeProject(const QUuid& project) {
    const QString prefix = QString::fromStdString(uuidText(project)) + QLatin1Char(':');
    // Keys are gathered before anything is removed, because removeKey erases from the very maps
    // walked below. The set merges a server found in several of them.
    std::set<QString> keys;
    auto collect = [&](const QString& key) {
        if (key.startsWith(prefix)) {
            // The token cache is keyed by keyring account, so a pending key appears with the
            // suffix. Cutting its 5 characters turns "ID:42:next" into "ID:42", and removeKey then
            // forgets both accounts.
            keys.insert(key.endsWith(QStringLiteral(":next")) ? key.chopped(5) : key);
        }
    };
    for (const auto& entry : links_) {
        collect(entry.first);
    }
    // The other maps are searched too, since a state, uptime record or cached key can exist for a
    // server that has no link.
    for (const auto& entry : states_) {
        collect(entry.first);
    }
    for (const auto& entry : uptime_) {
        collect(entry.first);
    }
    for (const auto& entry : tokens_) {
        collect(entry.first);
    }
    for (const auto& key : keys) {
        removeKey(key);
    }
    persist();
    saveUptime();
}

void AgentStore::setDockerGroup(const QString& name, bool expanded) {
    auto it = dockerGroups_.find(name);
    // Worked out before the assignment below, after which old and new would always match. A name
    // not seen before counts as changed even when the flag is false. The document is saved either
    // way; only the signal depends on this.
    bool changed = it == dockerGroups_.end() || it->second != expanded;
    dockerGroups_[name] = expanded;
    auto document = nlohmann::ordered_json::object();
    for (const auto& [group, flag] : dockerGroups_) {
        document[group.toStdString()] = flag;
    }
    defaults_->setValue(dockerGroupsKey, std::move(document));
    if (changed) {
        Q_EMIT dockerGroupsChanged();
    }
}

}  // namespace corvane
