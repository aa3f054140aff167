/*
 * Gives the panel its answers from the monitor and the project store, and turns their signals into
 * one changed(). Signals that bear directly on an answer announce at once. The polling and lock
 * signals are first compared with the values noted at the last announcement, so they pass only
 * when polling() or locked() gives a different result. Commands from the panel go to the same
 * stores, whose signals then bring the change back here.
 */
#include "corvane/shell/app/MonitorPanelModel.h"

#include "corvane/core/Monitor.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/Projects.h"
#include "corvane/core/SettingsStore.h"

namespace corvane {

// The initial values come from locked() and polling(), which read monitor_, so monitor_ must stay
// declared before the two flags.
MonitorPanelModel::MonitorPanelModel(Monitor& monitor, QObject* parent)
    : PanelModel(parent), monitor_(monitor), locked_(locked()), polling_(polling()) {
    // The projects, the selection and the scope; the collapsed sections are not read here.
    ProjectStore& store = monitor_.store();
    connect(&store, &ProjectStore::projectsChanged, this, &MonitorPanelModel::announce);
    connect(&store, &ProjectStore::selectedIDChanged, this, &MonitorPanelModel::announce);
    connect(&store, &ProjectStore::showsAllChanged, this, &MonitorPanelModel::announce);
    connect(&monitor_.settings(), &SettingsStore::changed, this, &MonitorPanelModel::announce);
    // Which projects have a poller or wait for their token; a poller's data and problem.
    connect(&monitor_, &Monitor::pollersChanged, this, &MonitorPanelModel::announce);
    connect(&monitor_, &Monitor::pollerChanged, this, &MonitorPanelModel::announce);
    // A poll's start or end, and the lock's problem text, matter only when they change an answer.
    connect(&monitor_, &Monitor::pollingChanged, this, [this] {
        // Scope can hold several projects. If one is loading and a second starts, polling() stays
        // true and nothing is announced; the change comes when the last of them ends.
        if (polling() != polling_) {
            announce();
        }
    });
    connect(&monitor_.lock(), &PanelLock::changed, this, [this] {
        if (locked() != locked_) {
            announce();
        }
    });
}

// Both flags are noted whatever the cause, since a new scope, for example, can change polling()
// too. They are stored before the signal goes out, so a slot that sets off another check compares
// against current values.
void MonitorPanelModel::announce() {
    locked_ = locked();
    polling_ = polling();
    Q_EMIT changed();
}

bool MonitorPanelModel::locked() const {
    return monitor_.locked();
}

std::vector<Project> MonitorPanelModel::projects() const {
    return monitor_.store().projects();
}

std::vector<Project> MonitorPanelModel::scope() const {
    return monitor_.store().scope();
}

std::optional<QUuid> MonitorPanelModel::selectedID() const {
    return monitor_.store().selectedID();
}

bool MonitorPanelModel::showsAll() const {
    return monitor_.store().showsAll();
}

std::optional<QString> MonitorPanelModel::problem() const {
    return monitor_.problem();
}

std::optional<fernhold::Instant> MonitorPanelModel::lastUpdated() const {
    return monitor_.lastUpdated();
}

std::optional<fernhold::RateLimit> MonitorPanelModel::rateLimit() const {
    return monitor_.rateLimit();
}

bool MonitorPanelModel::polling() const {
    for (const Project& project : monitor_.store().scope()) {
        // A project without a poller counts as not loading.
        if (const ProjectPoller* poller = monitor_.poller(project.id);
            poller != nullptr && poller->isLoading()) {
            return true;
        }
    }
    return false;
}

std::vector<fernhold::Server> MonitorPanelModel::servers(const QUuid& project) const {
    const ProjectPoller* poller = monitor_.poller(project);
    return poller == nullptr ? std::vector<fernhold::Server>{} : poller->data().servers;
}

AppSettings MonitorPanelModel::settings() const {
    return monitor_.settings().value();
}

void MonitorPanelModel::refreshNow() {
    monitor_.refreshNow();
}

void MonitorPanelModel::refreshIfStale() {
    monitor_.refreshIfStale();
}

void MonitorPanelModel::chooseProject(const std::optional<QUuid>& project) {
    ProjectStore& store = monitor_.store();
    // The selection is set before the scope is narrowed, so the panel does not pass through a
    // state that shows the previously selected project alone. Without a project only showsAll
    // changes, and the stored selection is left as it was.
    if (project) {
        store.setSelectedID(*project);
        store.setShowsAll(false);
    } else {
        store.setShowsAll(true);
    }
}

void MonitorPanelModel::setCompactList(bool compact) {
    monitor_.settings().modify([compact](AppSettings& s) { s.compactList = compact; });
}

}  // namespace corvane
