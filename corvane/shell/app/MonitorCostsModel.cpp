#include "corvane/shell/app/MonitorCostsModel.h"

#include <utility>

#include "corvane/core/Monitor.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/Projects.h"
#include "corvane/core/SettingsStore.h"

namespace corvane {

MonitorCostsModel::MonitorCostsModel(Monitor& monitor, std::shared_ptr<Clock> clock,
                                     QObject* parent)
    : CostsModel(parent), monitor_(monitor), clock_(std::move(clock)) {
    // The projects and their scope (not the collapsed sections), the settings that hide costs or
    // set prices, the pollers' data and the price list: the inputs of the source and of the
    // monitor's cost reports.
    const ProjectStore& store = monitor_.store();
    connect(&store, &ProjectStore::projectsChanged, this, &CostsModel::changed);
    connect(&store, &ProjectStore::selectedIDChanged, this, &CostsModel::changed);
    connect(&store, &ProjectStore::showsAllChanged, this, &CostsModel::changed);
    connect(&monitor_.settings(), &SettingsStore::changed, this, &CostsModel::changed);
    connect(&monitor_, &Monitor::pollersChanged, this, &CostsModel::changed);
    connect(&monitor_, &Monitor::pollerChanged, this, &CostsModel::changed);
    connect(&monitor_, &Monitor::pricingChanged, this, &CostsModel::changed);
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
