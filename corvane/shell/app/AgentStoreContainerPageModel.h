/*
 * Declares an adapter that answers the container page's questions from the agent store and a
 * clock, holding no agent data of its own.
 */
#pragma once

#include <memory>

#include "corvane/core/Clock.h"
#include "corvane/detail/ContainerPageModel.h"

namespace corvane {

class AgentStore;

/// The container page's view of the application's agent store.
class AgentStoreContainerPageModel final : public ContainerPageModel {
    Q_OBJECT

public:
    AgentStoreContainerPageModel(AgentStore& agents,
                                 std::shared_ptr<Clock> clock = SystemClock::shared(),
                                 QObject* parent = nullptr);

    std::optional<AgentState> agentState(const QUuid& project, std::int64_t server) const override;
    QFuture<std::optional<fernhold::ContainerHistory>> containerHistory(
        const QUuid& project, std::int64_t server, const QString& name,
        fernhold::Instant since) override;
    fernhold::Instant now() const override;

private:
    // Held by reference, so the store must outlive this model; the application destroys its models
    // before the monitor that provides the store.
    AgentStore& agents_;
    std::shared_ptr<Clock> clock_;
};

}  // namespace corvane
