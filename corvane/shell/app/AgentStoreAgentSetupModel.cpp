/*
 * Presents the agent store to the setup views through the AgentSetupModel interface. Queries and
 * commands go straight to the store, and its three change signals are merged into one, on which a
 * view reads again what it shows. The model adds three things of its own: it can mask the key in
 * the commands it returns, it takes the time from a given clock, and it opens addresses through a
 * replaceable function.
 */
#include "corvane/shell/app/AgentStoreAgentSetupModel.h"

#include "corvane/core/AgentStore.h"

namespace corvane {

// Keeps a reference to the store, which must therefore outlive the model. An empty open function
// is replaced by openOnDesktop(), so openAddress() can call it untested.
AgentStoreAgentSetupModel::AgentStoreAgentSetupModel(AgentStore& agents,
                                                     std::shared_ptr<Clock> clock,
                                                     std::function<QFuture<bool>(const QUrl&)> open,
                                                     QObject* parent)
    : AgentSetupModel(parent),
      agents_(agents),
      clock_(std::move(clock)),
      open_(open ? std::move(open) : [](const QUrl& address) { return openOnDesktop(address); }) {
    connect(&agents_, &AgentStore::linksChanged, this, &AgentSetupModel::changed);
    connect(&agents_, &AgentStore::statesChanged, this, &AgentSetupModel::changed);
    connect(&agents_, &AgentStore::keysChanged, this, &AgentSetupModel::changed);
}

std::optional<AgentLink> AgentStoreAgentSetupModel::link(const QUuid& project,
                                                         std::int64_t server) const {
    return agents_.link(project, server);
}
std::optional<AgentState> AgentStoreAgentSetupModel::state(const QUuid& project,
                                                           std::int64_t server) const {
    return agents_.state(project, server);
}
// The store's command carries a real key; masked() swaps it for a placeholder when masking is on.
// Any new method that returns a keyed command must take the same way.
std::optional<QString> AgentStoreAgentSetupModel::installCommand(const QUuid& project,
                                                                 std::int64_t server) const {
    return masked(project, server, agents_.installCommand(project, server));
}
std::optional<QString> AgentStoreAgentSetupModel::rotationCommand(const QUuid& project,
                                                                  std::int64_t server) const {
    return masked(project, server, agents_.rotationCommand(project, server));
}
void AgentStoreAgentSetupModel::setMasksKeys(bool masks) {
    // The commands read differently once the switch flips, so views are told to fetch them again;
    // setting the same value stays silent.
    if (masksKeys_ != masks) {
        masksKeys_ = masks;
        Q_EMIT changed();
    }
}
// Builds the command anew from the link and maskedKey instead of searching the text for the key,
// so no part of the real one can remain. A missing command stays missing, so masking never makes
// one appear. With masking on, the install and rotation commands of one server come out the same.
std::optional<QString> AgentStoreAgentSetupModel::masked(const QUuid& project, std::int64_t server,
                                                         std::optional<QString> command) const {
    if (!masksKeys_ || !command) {
        return command;
    }
    // The same command around a key that is no key.
    const std::optional<AgentLink> link = agents_.link(project, server);
    // Without a link no masked command can be built, and null is returned rather than the command
    // with its real key.
    if (!link) {
        return std::nullopt;
    }
    return AgentStore::command(*link, maskedKey);
}
bool AgentStoreAgentSetupModel::needsUpdate(const QUuid& project, std::int64_t server) const {
    return agents_.needsUpdate(project, server);
}
QString AgentStoreAgentSetupModel::latestVersion() const {
    // Passes the length explicitly, so the text need not end in a null character.
    return QString::fromUtf8(AgentStore::latestVersion.data(),
                             static_cast<qsizetype>(AgentStore::latestVersion.size()));
}
// Takes no project or server, so the command is the same for all of them and does not pass through
// masked().
QString AgentStoreAgentSetupModel::updateCommand() const {
    return AgentStore::updateCommand();
}
fernhold::Instant AgentStoreAgentSetupModel::now() const {
    return clock_->now();
}

// The store's own future is handed back, here and in the pairing and rotation calls below, so a
// caller waits for the store's work itself.
QFuture<void> AgentStoreAgentSetupModel::prepare(const QUuid& project, std::int64_t server,
                                                 AgentAddress address, const QString& host,
                                                 std::int64_t port) {
    return agents_.prepare(project, server, address, host, port);
}
QFuture<void> AgentStoreAgentSetupModel::tryPair(const QUuid& project, std::int64_t server) {
    return agents_.tryPair(project, server);
}
QFuture<void> AgentStoreAgentSetupModel::startRotation(const QUuid& project, std::int64_t server) {
    return agents_.startRotation(project, server);
}
QFuture<void> AgentStoreAgentSetupModel::tryRotation(const QUuid& project, std::int64_t server) {
    return agents_.tryRotation(project, server);
}
// Returns no future, unlike starting or trying a rotation; a view learns of a new state through
// changed().
void AgentStoreAgentSetupModel::cancelRotation(const QUuid& project, std::int64_t server) {
    agents_.cancelRotation(project, server);
}
QFuture<bool> AgentStoreAgentSetupModel::openAddress(const QUrl& address) {
    return open_(address);
}
void AgentStoreAgentSetupModel::pairAgain(const QUuid& project, std::int64_t server) {
    agents_.pairAgain(project, server);
}
void AgentStoreAgentSetupModel::remove(const QUuid& project, std::int64_t server) {
    agents_.remove(project, server);
}

}  // namespace corvane
