/*
 * Connects the settings window to the project store for reading and editing projects, and to the
 * monitor for the servers its pollers have seen. Edits go straight to the store and nothing is
 * kept here, so the window sees their effect when the store's or monitor's signals arrive as
 * changed().
 */
#include "corvane/shell/app/MonitorSettingsModel.h"

#include "corvane/core/Monitor.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/Projects.h"
#include "corvane/kit/DesktopOpen.h"

#include <utility>

namespace corvane {

MonitorSettingsModel::MonitorSettingsModel(Monitor& monitor, CheckToken check, QObject* parent)
    : SettingsModel(parent), monitor_(monitor), store_(monitor.store()), check_(std::move(check)) {
    connect(&store_, &ProjectStore::projectsChanged, this, &SettingsModel::changed);
    connect(&store_, &ProjectStore::selectedIDChanged, this, &SettingsModel::changed);
    connect(&monitor_, &Monitor::pollersChanged, this, &SettingsModel::changed);
    connect(&monitor_, &Monitor::pollerChanged, this, &SettingsModel::changed);
}

std::vector<Project> MonitorSettingsModel::projects() const {
    return store_.projects();
}

std::optional<Project> MonitorSettingsModel::project(const QUuid& id) const {
    return store_.project(id);
}

std::optional<QUuid> MonitorSettingsModel::selectedID() const {
    return store_.selectedID();
}

std::vector<fernhold::Server> MonitorSettingsModel::servers(const QUuid& project) const {
    if (const ProjectPoller* poller = monitor_.poller(project)) {
        return poller->data().servers;
    }
    // No poller and a poller without servers look the same to the window.
    return {};
}

// Checking does not save anything. The token reaches the store only through add() or
// replaceToken(), together with the access level the caller gives.
QFuture<fernhold::TokenCheck> MonitorSettingsModel::checkToken(const std::string& token) {
    return check_(token);
}

QFuture<Outcome<QUuid>> MonitorSettingsModel::add(const std::string& name, const std::string& token,
                                                  fernhold::TokenAccess access) {
    return store_.add(name, token, access);
}

QFuture<Outcome<Done>> MonitorSettingsModel::replaceToken(const QUuid& id, const std::string& token,
                                                          fernhold::TokenAccess access) {
    return store_.replaceToken(id, token, access);
}

QFuture<Outcome<Done>> MonitorSettingsModel::remove(const QUuid& id) {
    return store_.remove(id);
}

// The caller's function edits the Project by reference, and the store decides when it runs and
// what follows from it.
void MonitorSettingsModel::update(const QUuid& id, const std::function<void(Project&)>& change) {
    store_.update(id, change);
}

QFuture<bool> MonitorSettingsModel::openAddress(const QUrl& address) {
    return openOnDesktop(address);
}

}  // namespace corvane
