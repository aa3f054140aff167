/*
 * Passes the Docker panel's reads and writes of group expansion to the agent store, whose change
 * signal comes back as the panel model's own, so the store holds the only copy.
 */
#include "corvane/shell/app/AgentStoreDockerPanelModel.h"

#include <utility>

#include "corvane/core/AgentStore.h"

namespace corvane {

AgentStoreDockerPanelModel::AgentStoreDockerPanelModel(AgentStore& agents,
                                                       std::shared_ptr<Clock> clock,
                                                       QObject* parent)
    : DockerPanelModel(parent), agents_(agents), clock_(std::move(clock)) {
    connect(&agents_, &AgentStore::dockerGroupsChanged, this, &DockerPanelModel::changed);
}

std::map<QString, bool> AgentStoreDockerPanelModel::dockerGroups() const {
    return agents_.dockerGroups();
}

void AgentStoreDockerPanelModel::setDockerGroup(const QString& key, bool expanded) {
    agents_.setDockerGroup(key, expanded);
}

fernhold::Instant AgentStoreDockerPanelModel::now() const {
    // A null clock is allowed and means the system clock.
    return clock_ ? clock_->now() : SystemClock::shared()->now();
}

}  // namespace corvane
