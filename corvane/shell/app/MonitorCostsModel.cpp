#include "corvane/shell/app/MonitorCostsModel.h"

#include <utility>

#include "corvane/core/Monitor.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/Projects.h"

namespace corvane {

MonitorCostsModel::MonitorCostsModel(Monitor& monitor, std::shared_ptr<Clock> clock,
                                     QObject* parent)
    : CostsModel(parent), monitor_(monitor), clock_(std::move(clock)) {
    // The monitor's signal also covers the store's changes of projects and scope.
    connect(&monitor_, &Monitor::changed, this, &CostsModel::changed);
}

CostsSource MonitorCostsModel::source() const {
    CostsSource source;
    const ProjectStore& store = monitor_.store();
    source.projects = store.projects();
    source.scope = store.scope();
    source.now = clock_->now();
    for (const Project& project : source.projects) {
        if (std::optional<fernhold::CostReport> report = monitor_.costReport(project.id)) {
            source.reports.emplace(project.id, std::move(*report));
        }
        if (const ProjectPoller* poller = monitor_.poller(project.id)) {
            source.data.emplace(project.id, poller->data());
        }
    }
    return source;
}

}  // namespace corvane
