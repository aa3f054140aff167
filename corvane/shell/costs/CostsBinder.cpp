/*
 * Copies what the costs page shows from the monitor into one `CostsSource` and hands it to the
 * view, once at construction and again on each change signal. The view is the binder's QObject
 * parent, so the binder goes away with it.
 */
#include "corvane/shell/costs/CostsBinder.h"

#include <utility>

#include "corvane/core/Monitor.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/Projects.h"

namespace corvane {

CostsBinder::CostsBinder(Monitor& monitor, CostsView* view, std::shared_ptr<Clock> clock)
    : QObject(view), monitor_(monitor), view_(view), clock_(std::move(clock)) {
    // The monitor's signal also covers the store's changes of projects and scope.
    connect(&monitor_, &Monitor::changed, this, &CostsBinder::refresh);
    // Fills the page at once, without waiting for the first change.
    refresh();
}

CostsSource CostsBinder::read(const Monitor& monitor, fernhold::Instant now) {
    CostsSource source;
    const ProjectStore& store = monitor.store();
    source.projects = store.projects();
    source.scope = store.scope();
    source.now = now;
    for (const Project& project : source.projects) {
        // A project without a report gets no entry, which `costspages` takes as still loading.
        if (std::optional<fernhold::CostReport> report = monitor.costReport(project.id)) {
            source.reports.emplace(project.id, std::move(*report));
        }
        if (const ProjectPoller* poller = monitor.poller(project.id)) {
            source.data.emplace(project.id, poller->data());
        }
    }
    return source;
}

void CostsBinder::refresh() {
    view_->setSource(read(monitor_, clock_->now()));
}

}  // namespace corvane
