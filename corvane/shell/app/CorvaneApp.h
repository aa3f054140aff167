#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

#include "corvane/core/CheckToken.h"
#include "corvane/core/Monitor.h"
#include "corvane/core/Projects.h"
#include "corvane/kit/AppActions.h"
#include "corvane/kit/Compositing.h"
#include "corvane/shell/app/GlobalShortcut.h"
#include "corvane/shell/app/MonitorGeneralModel.h"
#include "corvane/shell/app/SettingsWindow.h"
#include "corvane/shell/app/Updates.h"
#include "corvane/shell/app/UpdatesAboutModel.h"
#include "corvane/shell/tray/StatusBarController.h"

namespace corvane {

class AgentStoreAgentSetupModel;
class AppSnapshotHost;
class SnapshotRun;
class DataFolder;
class DefaultsStore;
class LoginItem;
class Monitor;
class MonitorAlertsModel;
class MonitorCostsModel;
class MonitorFleetHeadlineModel;
class MonitorPanelModel;
class MonitorServerPageModel;
class AgentStoreContainerPageModel;
class AgentStoreDockerPanelModel;
class MonitorServerListModel;
class MonitorSettingsModel;
class MonitorTrayModel;
class NotificationSettings;
class PopoverView;
class SecretStore;
class SettingsStore;

/// The application: creates its long-lived objects, wires them together when launching ends and
/// keeps them for the life of the process. There is no main window; closing a window never ends
/// the process; Ctrl+Q (or "Quit Corvane" in the tray's menu) does. Main thread only.
class CorvaneApp final : public QObject {
    Q_OBJECT

public:
    /// The platform services the application stands on; the defaults are the system's.
    struct Platform {
        std::shared_ptr<DefaultsStore> defaults;
        std::shared_ptr<SecretStore> secrets;
        std::shared_ptr<LoginItem> loginItem;
        /// The desktop's notification settings; none opens nothing.
        std::shared_ptr<NotificationSettings> notificationSettings;
        std::shared_ptr<DataFolder> folder;
        /// The monitor's remaining services (notifications, sleep watcher, owner check, agent
        /// client, clock, pollers); `folder`, `defaults` and `secrets` above are filled in.
        std::function<Monitor::Services()> monitorServices;
        /// The tray item; the system's follows the session's tray (StatusNotifier or XEmbed).
        std::function<std::unique_ptr<StatusItem>()> makeStatusItem;
        std::function<std::unique_ptr<HotKeyGrabber>()> makeHotKeyGrabber;
        /// Whether the desktop composites windows, for the panel and the tips; none (or a null
        /// one) leaves the process's instance, which always composites.
        std::function<std::unique_ptr<Compositing>()> makeCompositing;
        /// How long a session without a tray is given for one to appear (a panel that starts
        /// after us) before the panel opens by itself.
        std::chrono::milliseconds trayGrace{3000};
        /// How a token is checked before it is stored; none checks it with the provider.
        CheckToken checkToken;
        /// The update wrapper's checker; none (or a null checker) means updates are off.
        std::function<std::unique_ptr<UpdateChecker>()> makeUpdateChecker;

        static Platform system();
    };

    /// Creates, in this order, the desktop's compositing (made the process's instance), the
    /// project store, the settings store, the update wrapper, the action hub and the global
    /// shortcut (without a registered hot key).
    explicit CorvaneApp(Platform platform = Platform::system(), QObject* parent = nullptr);
    ~CorvaneApp() override;

    /// Builds the views and wires them: the settings window, the status bar controller, the hot
    /// key and screenshot mode when asked for. Without any tray to show the item in, it says so in
    /// one line that names the hot key, and opens the panel once.
    void launch();

    /// Exit codes of a start that ends at once (a hand-over to the running Corvane ends with 0).
    static constexpr int exitNoAnswer = 1;      ///< the running Corvane did not take the request
    static constexpr int exitBadSnapshots = 2;  ///< CORVANE_SNAPSHOTS names no folder in Downloads
    static constexpr int exitAlreadyRunning = 3;  ///< a screenshot run beside a running Corvane

    /// The process entry: the application object, one CorvaneApp, the event loop. A screenshot
    /// folder that would lie outside Downloads ends the process before anything is built. With
    /// a Corvane already running in the session, the start asks it to open its panel (or, with
    /// `--toggle`, to toggle it) and ends, before it starts a graphical interface of its own;
    /// `--toggle` with none running starts one with its panel open. A screenshot run beside a
    /// running Corvane is refused.
    static int main(int argc, char** argv);
    /// The same on other platform services, made once the application object exists.
    static int main(int argc, char** argv, const std::function<Platform()>& platform);

    /// The platform of a launch: the given one, except that a screenshot run checks for no
    /// updates (nothing may open a dialog over the pictures or reach the network for it).
    static Platform launchPlatform(Platform platform, bool snapshots);

    ProjectStore& store() { return *store_; }
    SettingsStore& settings() { return *settings_; }
    Updates& updates() { return *updates_; }
    AppActions& actions() { return *actions_; }
    StatusBarController* statusBar() const { return statusBar_.get(); }
    SettingsWindow* settingsWindow() const { return settingsWindow_.get(); }

private:
    /// Whether the command line asks to toggle the panel (`--toggle`).
    static bool hasToggleArgument(int argc, char** argv);
    /// The monitor and the read models of the views over it.
    void startMonitor();
    /// The tray controller with its panel.
    void startTray();
    /// The global hot key, following the settings.
    void startShortcut();
    /// Screenshot mode, when asked for.
    void startSnapshots();
    /// Watches, for a short grace, whether a tray shows the item; without one the panel opens.
    void startNoTrayGrace();
    /// The panel's root view with every page it places.
    QWidget* makePanel();
    /// Without a tray: one line naming the hot key, and the panel opens once, unless the user has
    /// opened it already.
    void reachWithoutTray();

    Platform platform_;
    std::unique_ptr<Compositing> compositing_;
    std::unique_ptr<ProjectStore> store_;
    std::unique_ptr<SettingsStore> settings_;
    /// Tests a token with the provider, for the settings window and the panel's onboarding.
    CheckToken checkToken_;
    std::unique_ptr<Updates> updates_;
    std::unique_ptr<AppActions> actions_;
    std::unique_ptr<GlobalShortcut> shortcut_;
    std::unique_ptr<Monitor> monitor_;
    // The read models of the views, one per page, each over the monitor.
    std::unique_ptr<MonitorPanelModel> panelModel_;
    /// What every agent setup page and the agent panels of every server page read of the agent
    /// store.
    std::unique_ptr<AgentStoreAgentSetupModel> agentSetupModel_;
    /// What every server page reads of the monitor.
    std::unique_ptr<MonitorServerPageModel> serverPageModel_;
    std::unique_ptr<AgentStoreContainerPageModel> containerPageModel_;
    /// The remembered open state of the Docker tabs' groups.
    std::unique_ptr<AgentStoreDockerPanelModel> dockerModel_;
    std::unique_ptr<MonitorFleetHeadlineModel> headlineModel_;
    std::unique_ptr<MonitorServerListModel> serverListModel_;
    std::unique_ptr<MonitorCostsModel> costsModel_;
    std::unique_ptr<MonitorTrayModel> trayModel_;
    std::unique_ptr<MonitorGeneralModel> generalModel_;
    std::unique_ptr<UpdatesAboutModel> aboutModel_;
    std::unique_ptr<MonitorAlertsModel> alertsModel_;
    std::unique_ptr<MonitorSettingsModel> settingsModel_;
    std::unique_ptr<SettingsWindow> settingsWindow_;
    std::unique_ptr<StatusBarController> statusBar_;
    std::unique_ptr<AppSnapshotHost> snapshotHost_;
    std::unique_ptr<SnapshotRun> snapshotRun_;
    QTimer noTrayGrace_;
};

}  // namespace corvane
