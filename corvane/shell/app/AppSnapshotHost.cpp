/*
 * Carries out a screenshot run's requests on the running application. Reads go to the project
 * store and the monitor's pollers and agent store at the moment of the call, and commands act on
 * the live tray, settings window and palette. The pairing rehearsal is the one piece of work this
 * object starts and keeps itself.
 */
#include "corvane/shell/app/AppSnapshotHost.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

#include "corvane/core/AgentStore.h"
#include "corvane/core/Monitor.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/Projects.h"
#include "corvane/core/SettingsStore.h"
#include "corvane/kit/AppearancePalette.h"
#include "corvane/shell/app/PairingRehearsal.h"
#include "corvane/shell/app/SettingsWindow.h"
#include "corvane/shell/tray/StatusBarController.h"

namespace corvane {

AppSnapshotHost::AppSnapshotHost(Monitor& monitor, ProjectStore& store, SettingsStore& settings,
                                 AppActions& actions, StatusBarController& statusBar,
                                 SettingsWindow& settingsWindow)
    : monitor_(monitor),
      store_(store),
      settings_(settings),
      actions_(actions),
      statusBar_(statusBar),
      settingsWindow_(settingsWindow) {}

// Defined here, where PairingRehearsal is a complete type, because the header only
// forward-declares it and unique_ptr needs the full type to delete it.
AppSnapshotHost::~AppSnapshotHost() = default;

bool AppSnapshotHost::hasAllProjectsCost() const {
    return monitor_.allProjectsCost().has_value();
}

std::vector<SnapshotServer> AppSnapshotHost::servers() const {
    std::vector<SnapshotServer> out;
    for (const Project& project : store_.projects()) {
        // A project without a poller adds no servers. The rest follow the store's project order,
        // and within a project the poller's order.
        if (const ProjectPoller* poller = monitor_.poller(project.id)) {
            for (const fernhold::Server& server : poller->data().servers) {
                out.push_back({project.id, server});
            }
        }
    }
    return out;
}

std::optional<AgentLink> AppSnapshotHost::agentLink(const QUuid& project,
                                                    std::int64_t server) const {
    return monitor_.agents().link(project, server);
}

std::set<std::pair<QUuid, std::int64_t>> AppSnapshotHost::agentLinks() const {
    // The store keys its links by server key: the project's identity, ":" and the server number.
    std::set<std::pair<QUuid, std::int64_t>> out;
    for (const auto& entry : monitor_.agents().links()) {
        const QString& key = entry.first;
        // The last colon splits the key. For a 36-character identity P, "P:42" gives colon 36,
        // server 42 and the first 36 characters as the project. Without a colon the index is -1,
        // which is raised to 0 below because a view cannot be cut to a negative length.
        const qsizetype colon = key.lastIndexOf(QLatin1Char(':'));
        bool number = false;
        const std::int64_t server = key.mid(colon + 1).toLongLong(&number);
        const QUuid project =
            QUuid::fromString(QStringView(key).left(std::max<qsizetype>(colon, 0)));
        // Keys that do not parse are skipped: ":7" has its colon at 0, "P:x" has no number, and
        // text that is no identity gives a null QUuid.
        if (colon > 0 && number && !project.isNull()) {
            out.insert({project, server});
        }
    }
    return out;
}

std::optional<AgentState> AppSnapshotHost::agentState(const QUuid& project,
                                                      std::int64_t server) const {
    return monitor_.agents().state(project, server);
}

std::optional<QUuid> AppSnapshotHost::selectedProject() const {
    if (const std::optional<Project> project = store_.selected()) {
        return project->id;
    }
    return std::nullopt;
}

void AppSnapshotHost::pairTestAgent(const Snapshots& folder, const QString& value,
                                    const QUuid& project, std::int64_t server,
                                    std::function<void()> done) {
    // The closure takes the monitor's pointer rather than this, so it depends only on the monitor
    // staying alive.
    Monitor* monitor = &monitor_;
    // A second call replaces the earlier rehearsal and destroys it, which also drops its
    // connection, so its done is no longer called.
    pairing_ = std::make_unique<PairingRehearsal>(monitor_.agents(), folder,
                                                  [monitor] { monitor->refreshNow(); });
    // Connected before the pairing starts, so that a finish reported during the call below is not
    // missed.
    QObject::connect(pairing_.get(), &PairingRehearsal::finished, pairing_.get(),
                     [done = std::move(done)] { done(); });
    pairing_->pairTestAgent(value, project, server);
}

void AppSnapshotHost::refreshNow() {
    monitor_.refreshNow();
}

void AppSnapshotHost::removeAgent(const QUuid& project, std::int64_t server) {
    monitor_.agents().remove(project, server);
}

void AppSnapshotHost::setAppearance(Appearance appearance) {
    // This changes the palette of the whole application, and trayBackground reads the same
    // palette, so set the appearance before asking for the background.
    QApplication::setPalette(appearancePalette(appearance));
}

QImage AppSnapshotHost::trayPicture() const {
    return statusBar_.picture(Snapshots::scale);
}

QColor AppSnapshotHost::trayBackground() const {
    return QApplication::palette().color(QPalette::Window);
}

void AppSnapshotHost::showPanel() {
    statusBar_.show();
}

void AppSnapshotHost::closePanel() {
    statusBar_.close();
}

QWidget* AppSnapshotHost::panelContent() const {
    return statusBar_.panel().content();
}

QString AppSnapshotHost::panelFrames() const {
    return statusBar_.frames();
}

void AppSnapshotHost::showSettings() {
    settingsWindow_.show();
}

QWidget* AppSnapshotHost::settingsWindow() const {
    return settingsWindow_.window();
}

void AppSnapshotHost::quit(int code) {
    // Only asks the event loop to stop: the call returns, and the code becomes the result of exec
    // in the application's main.
    QCoreApplication::exit(code);
}

}  // namespace corvane
