/*
 * Answers the Docker panel's model straight from the agent store, keeping no copy of the group
 * states, and passes the store's change signal on as the model's own.
 */
#include "corvane/agentui/DockerPanelModel.h"

#include <utility>

#include "corvane/core/AgentStore.h"

namespace corvane {

AgentStoreDockerModel::AgentStoreDockerModel(AgentStore& agents, std::shared_ptr<Clock> clock,
                                             QObject* parent)
    : DockerPanelModel(parent), agents_(agents), clock_(std::move(clock)) {
    connect(&agents_, &AgentStore::dockerGroupsChanged, this,
            &DockerPanelModel::dockerGroupsChanged);
}

const std::map<QString, bool>& AgentStoreDockerModel::dockerGroups() const {
    return agents_.dockerGroups();
}

void AgentStoreDockerModel::setDockerGroup(const QString& key, bool expanded) {
    agents_.setDockerGroup(key, expanded);
}

// A null clock is allowed: the shared system clock then gives the time.
fernhold::Instant AgentStoreDockerModel::now() const {
    return clock_ ? clock_->now() : SystemClock::shared()->now();
}

}  // namespace corvane
