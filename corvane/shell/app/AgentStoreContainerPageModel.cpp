/*
 * Feeds the container page straight from the agent store: states and history are read through on
 * each call and nothing is cached here, while the store's change signal is passed on as the page
 * model's own.
 */
#include "corvane/shell/app/AgentStoreContainerPageModel.h"

#include "corvane/core/AgentStore.h"

namespace corvane {

AgentStoreContainerPageModel::AgentStoreContainerPageModel(AgentStore& agents,
                                                           std::shared_ptr<Clock> clock,
                                                           QObject* parent)
    : ContainerPageModel(parent), agents_(agents), clock_(std::move(clock)) {
    // The relay has no filter, so a page also hears of changes to servers it does not show. Qt
    // drops the connection when either object goes.
    connect(&agents_, &AgentStore::statesChanged, this, &ContainerPageModel::changed);
}

std::optional<AgentState> AgentStoreContainerPageModel::agentState(const QUuid& project,
                                                                   std::int64_t server) const {
    return agents_.state(project, server);
}

QFuture<std::optional<fernhold::ContainerHistory>> AgentStoreContainerPageModel::containerHistory(
    const QUuid& project, std::int64_t server, const QString& name, fernhold::Instant since) {
    return agents_.containerHistory(project, server, name, since);
}

fernhold::Instant AgentStoreContainerPageModel::now() const {
    return clock_->now();
}

}  // namespace corvane
