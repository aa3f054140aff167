#pragma once

#include "corvane/shell/panel/FleetHeadlineModel.h"

namespace corvane {

class Monitor;

/// The fleet headline's view of the application's monitor: the projects in view, their pollers'
/// data, every visible alert and the month's cost so far. Changes with the projects, the scope and
/// the selection, the settings, the set of pollers and each poller's data, and the price list.
class MonitorFleetHeadlineModel final : public FleetHeadlineModel {
    Q_OBJECT

public:
    explicit MonitorFleetHeadlineModel(Monitor& monitor, QObject* parent = nullptr);

    std::vector<Project> scope() const override;
    std::optional<QUuid> selectedID() const override;
    const ProjectData* data(const QUuid& project) const override;
    std::vector<ProjectAlert> alerts() const override;
    std::optional<fernhold::Decimal> monthToDate() const override;
    QString currency() const override;
    void snooze(const ProjectAlert& alert) override;

private:
    Monitor& monitor_;
};

}  // namespace corvane
