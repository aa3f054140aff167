/*
 * Declares the bridge between a screenshot run and the live application. It works on references to
 * the application's own objects, so what a run changes through it is changed for the application
 * too. It is built once the monitor, tray and settings window exist, and destroyed before them.
 */
#pragma once

#include <memory>

#include "corvane/snapshots/SnapshotRun.h"

namespace corvane {

class PairingRehearsal;
class Monitor;
class ProjectStore;
class SettingsStore;
class SettingsWindow;
class StatusBarController;

/// What a screenshot run reaches of the running application: the monitor, the stores, the action
/// hub, the tray with its panel and the settings window. Main thread only.
class AppSnapshotHost final : public SnapshotHost {
public:
    AppSnapshotHost(Monitor& monitor, ProjectStore& store, SettingsStore& settings,
                    AppActions& actions, StatusBarController& statusBar,
                    SettingsWindow& settingsWindow);
    // Declared here and defined in the source file, since PairingRehearsal is incomplete at this
    // point.
    ~AppSnapshotHost() override;

    bool hasAllProjectsCost() const override;
    std::vector<SnapshotServer> servers() const override;
    std::optional<AgentLink> agentLink(const QUuid& project, std::int64_t server) const override;
    std::set<std::pair<QUuid, std::int64_t>> agentLinks() const override;
    std::optional<AgentState> agentState(const QUuid& project, std::int64_t server) const override;
    std::optional<QUuid> selectedProject() const override;
    // Hands out the application's own store, not a copy, so edits made by a run take effect there.
    SettingsStore& settings() override { return settings_; }
    AppActions& actions() override { return actions_; }
    void pairTestAgent(const Snapshots& folder, const QString& value, const QUuid& project,
                       std::int64_t server, std::function<void()> done) override;
    void refreshNow() override;
    void removeAgent(const QUuid& project, std::int64_t server) override;
    void setAppearance(Appearance appearance) override;
    QImage trayPicture() const override;
    QColor trayBackground() const override;
    void showPanel() override;
    void closePanel() override;
    QWidget* panelContent() const override;
    QString panelFrames() const override;
    void showSettings() override;
    QWidget* settingsWindow() const override;
    void quit(int code) override;

private:
    // None of these six are owned; each must outlive the host.
    Monitor& monitor_;
    ProjectStore& store_;
    SettingsStore& settings_;
    AppActions& actions_;
    StatusBarController& statusBar_;
    SettingsWindow& settingsWindow_;
    // Null until pairTestAgent is first called. It keeps the rehearsal alive after that call
    // returns, until the next call or the host's end.
    std::unique_ptr<PairingRehearsal> pairing_;
};

}  // namespace corvane
