/*
 * Serves the setup page from the agent store: reads and operations go straight to it, and its
 * signals come back as the one inherited `changed`. The install and rotation commands are the
 * exception, since they pass through masked(), which can put a placeholder where the key stands.
 * The masking flag is kept here and not in the store, so switching it leaves the real keys as they
 * are.
 */
#include "corvane/agentui/AgentSetupModel.h"

#include "corvane/core/AgentStore.h"

namespace corvane {

AgentSetupStoreModel::AgentSetupStoreModel(AgentStore& agents, std::shared_ptr<Clock> clock,
                                           QObject* parent)
    : AgentSetupModel(parent), agents_(agents), clock_(std::move(clock)) {
    connect(&agents_, &AgentStore::linksChanged, this, &AgentSetupModel::changed);
    connect(&agents_, &AgentStore::statesChanged, this, &AgentSetupModel::changed);
    // The commands carry a key, so a page showing one has to read it again when the keys change.
    connect(&agents_, &AgentStore::keysChanged, this, &AgentSetupModel::changed);
    connect(&agents_, &AgentStore::uptimeChanged, this, &AgentSetupModel::changed);
}

std::optional<AgentLink> AgentSetupStoreModel::link(const QUuid& project,
                                                    std::int64_t server) const {
    return agents_.link(project, server);
}
std::optional<AgentState> AgentSetupStoreModel::state(const QUuid& project,
                                                      std::int64_t server) const {
    return agents_.state(project, server);
}
std::optional<QString> AgentSetupStoreModel::installCommand(const QUuid& project,
                                                            std::int64_t server) const {
    return masked(project, server, agents_.installCommand(project, server));
}
std::optional<QString> AgentSetupStoreModel::rotationCommand(const QUuid& project,
                                                             std::int64_t server) const {
    return masked(project, server, agents_.rotationCommand(project, server));
}
// The command texts depend on this flag, so a switch counts as a change and makes listeners read
// again. Setting the same value stays silent, which spares a needless refresh.
void AgentSetupStoreModel::setMasksKeys(bool masks) {
    if (masksKeys_ != masks) {
        masksKeys_ = masks;
        Q_EMIT changed();
    }
}
// Without masking, or with no command to show, the argument is returned as it came. Otherwise the
// real command only proves that there is one: its text is dropped and a new one is built from the
// link and maskedKey, for installation and rotation alike.
std::optional<QString> AgentSetupStoreModel::masked(const QUuid& project, std::int64_t server,
                                                    std::optional<QString> command) const {
    if (!masksKeys_ || !command) {
        return command;
    }
    // The same command around a key that is no key.
    const std::optional<AgentLink> link = agents_.link(project, server);
    // Without a link the command can't be rebuilt, and returning the real one would show its key
    // while masking is on.
    if (!link) {
        return std::nullopt;
    }
    return AgentStore::command(*link, maskedKey);
}
bool AgentSetupStoreModel::needsUpdate(const QUuid& project, std::int64_t server) const {
    return agents_.needsUpdate(project, server);
}
fernhold::Instant AgentSetupStoreModel::now() const {
    return clock_->now();
}

// The store's future is handed on as it is, here and in the three operations below; the model adds
// no step of its own.
QFuture<void> AgentSetupStoreModel::prepare(const QUuid& project, std::int64_t server,
                                            AgentAddress address, const QString& host,
                                            std::int64_t port) {
    return agents_.prepare(project, server, address, host, port);
}
QFuture<void> AgentSetupStoreModel::tryPair(const QUuid& project, std::int64_t server) {
    return agents_.tryPair(project, server);
}
QFuture<void> AgentSetupStoreModel::startRotation(const QUuid& project, std::int64_t server) {
    return agents_.startRotation(project, server);
}
QFuture<void> AgentSetupStoreModel::tryRotation(const QUuid& project, std::int64_t server) {
    return agents_.tryRotation(project, server);
}
void AgentSetupStoreModel::cancelRotation(const QUuid& project, std::int64_t server) {
    agents_.cancelRotation(project, server);
}
void AgentSetupStoreModel::pairAgain(const QUuid& project, std::int64_t server) {
    agents_.pairAgain(project, server);
}
void AgentSetupStoreModel::remove(const QUuid& project, std::int64_t server) {
    agents_.remove(project, server);
}

}  // namespace corvane
