#pragma once

#include <memory>

#include "corvane/agentui/DockerPanelModel.h"
#include "corvane/core/Clock.h"

namespace corvane {

class AgentStore;

/// The Docker panel's view of the application's agent store. It hears of the store's remembered
/// groups.
class AgentStoreDockerPanelModel final : public DockerPanelModel {
    Q_OBJECT

public:
    AgentStoreDockerPanelModel(AgentStore& agents,
                               std::shared_ptr<Clock> clock = SystemClock::shared(),
                               QObject* parent = nullptr);

    std::map<QString, bool> dockerGroups() const override;
    void setDockerGroup(const QString& key, bool expanded) override;
    fernhold::Instant now() const override;

private:
    AgentStore& agents_;
    std::shared_ptr<Clock> clock_;
};

}  // namespace corvane
