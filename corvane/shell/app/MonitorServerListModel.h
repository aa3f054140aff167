#pragma once

#include "corvane/shell/servers/ServerListModel.h"

namespace corvane {

class Monitor;

/// The server list's view of the application's monitor: its project store, pollers, settings and
/// agent store. Changes with the project store (the collapsed sections included), the settings,
/// the set of pollers and each poller's data, and the agent store's states.
class MonitorServerListModel final : public ServerListModel {
    Q_OBJECT

public:
    explicit MonitorServerListModel(Monitor& monitor, QObject* parent = nullptr);

    std::vector<Project> scope() const override;
    std::set<QUuid> collapsed() const override;
    void setCollapsed(std::set<QUuid> collapsed) override;
    AppSettings settings() const override;
    const ProjectData* data(const QUuid& project) const override;
    bool hasProblem(const QUuid& project) const override;
    bool awaitingToken(const QUuid& project) const override;
    std::vector<fernhold::FiringAlert> visibleAlerts(const QUuid& project) const override;
    const fernhold::AgentSnapshot* agent(const QUuid& project, std::int64_t server) const override;

private:
    Monitor& monitor_;
};

}  // namespace corvane
