/*
 * Answers questions about one server's agent by asking the store at the moment of the call,
 * keeping no copy that could go stale. The store's signals are merged into the inherited
 * `changed`, on which a panel reads again; the time comes from the clock handed in.
 */
#include "corvane/agentui/AgentPanelModel.h"

#include <utility>

#include "corvane/core/AgentStore.h"

namespace corvane {

// The store is kept by reference and must outlive this object, while the clock is shared.
// `changed` doesn't say which signal fired, so listeners read everything again.
AgentStorePanelModel::AgentStorePanelModel(AgentStore& agents, std::shared_ptr<Clock> clock,
                                           QObject* parent)
    : AgentPanelModel(parent), agents_(agents), clock_(std::move(clock)) {
    connect(&agents_, &AgentStore::linksChanged, this, &AgentPanelModel::changed);
    connect(&agents_, &AgentStore::statesChanged, this, &AgentPanelModel::changed);
    connect(&agents_, &AgentStore::uptimeChanged, this, &AgentPanelModel::changed);
}

std::optional<AgentLink> AgentStorePanelModel::link(const QUuid& project,
                                                    std::int64_t server) const {
    return agents_.link(project, server);
}

std::optional<AgentState> AgentStorePanelModel::state(const QUuid& project,
                                                      std::int64_t server) const {
    return agents_.state(project, server);
}

bool AgentStorePanelModel::needsUpdate(const QUuid& project, std::int64_t server) const {
    return agents_.needsUpdate(project, server);
}

fernhold::Instant AgentStorePanelModel::now() const {
    return clock_->now();
}

void AgentStorePanelModel::pairAgain(const QUuid& project, std::int64_t server) {
    agents_.pairAgain(project, server);
}

void AgentStorePanelModel::remove(const QUuid& project, std::int64_t server) {
    agents_.remove(project, server);
}

}  // namespace corvane
