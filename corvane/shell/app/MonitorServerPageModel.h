#pragma once

#include <memory>

#include "corvane/core/Clock.h"
#include "corvane/detail/ServerPageModel.h"

namespace corvane {

class Monitor;

/// The server page's view of the application's monitor.
class MonitorServerPageModel final : public ServerPageModel {
    Q_OBJECT

public:
    MonitorServerPageModel(Monitor& monitor, std::shared_ptr<Clock> clock = SystemClock::shared(),
                           QObject* parent = nullptr);

    ProjectPoller* poller(const QUuid& project) const override;
    std::optional<AgentLink> agentLink(const QUuid& project, std::int64_t server) const override;
    std::optional<AgentState> agentState(const QUuid& project, std::int64_t server) const override;
    std::optional<fernhold::AgentUptime> agentUptime(const QUuid& project,
                                                     std::int64_t server) const override;
    QFuture<std::optional<fernhold::AgentHistory>> agentHistory(const QUuid& project,
                                                                std::int64_t server,
                                                                fernhold::Instant since) override;
    fernhold::UptimeHistory::Hours recordedHours(std::int64_t server) const override;
    fernhold::Instant now() const override;
    fernhold::AlertSettings alertSettings(const Project& project) const override;
    SettingsStore& settings() const override;
    std::optional<fernhold::CostReport> costReport(const QUuid& project) const override;
    fernhold::CostEstimator costEstimator(const QUuid& project) const override;
    QString consoleBase() const override;
    QFuture<Outcome<Done>> power(fernhold::PowerAction action, std::int64_t server,
                                 const QUuid& project) override;

private:
    Monitor& monitor_;
    std::shared_ptr<Clock> clock_;
};

}  // namespace corvane
