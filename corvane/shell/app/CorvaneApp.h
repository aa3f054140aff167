#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "corvane/core/AppSettings.h"
#include "corvane/core/Monitor.h"
#include "corvane/core/Projects.h"
#include "corvane/kit/AppActions.h"
#include "corvane/shell/app/GlobalShortcut.h"
#include "corvane/shell/app/SettingsWindow.h"
#include "corvane/shell/app/Updates.h"
#include "corvane/shell/tray/StatusBarController.h"

namespace corvane {

class DataFolder;
class DefaultsStore;
class LoginItem;
class Monitor;
class MonitorCostsModel;
class MonitorFleetHeadlineModel;
class MonitorPanelModel;
class MonitorServerListModel;
class PopoverView;
class SecretStore;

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
        std::shared_ptr<DataFolder> folder;
        /// The monitor's remaining services (notifications, sleep watcher, owner check, agent
        /// client, clock, pollers); `folder`, `defaults` and `secrets` above are filled in.
        std::function<Monitor::Services()> monitorServices;
        std::function<std::unique_ptr<TrayIcon>()> makeTrayIcon;
        std::function<std::unique_ptr<HotKeyGrabber>()> makeHotKeyGrabber;

        static Platform system();
    };

    /// Creates, in this order, the project store, the settings store, the update wrapper, the
    /// action hub and the global shortcut (without a registered hot key).
    explicit CorvaneApp(Platform platform = Platform::system(), QObject* parent = nullptr);
    ~CorvaneApp() override;

    /// Builds the views and wires them: the settings window, the status bar controller, the hot
    /// key and screenshot mode when asked for.
    void launch();

    /// The process entry: the application object, one CorvaneApp, the event loop.
    static int main(int argc, char** argv);

    /// Screenshot mode's folder: `value` appended to the Downloads folder as one path component.
    /// None when the value holds "/" or "..", so the folder cannot lie outside Downloads.
    static std::optional<QString> snapshotFolder(const QString& downloads, const QString& value);

    ProjectStore& store() { return *store_; }
    SettingsStore& settings() { return *settings_; }
    Updates& updates() { return *updates_; }
    AppActions& actions() { return *actions_; }
    GlobalShortcut& shortcut() { return *shortcut_; }
    StatusBarController* statusBar() const { return statusBar_.get(); }
    Monitor* monitor() const { return monitor_.get(); }
    SettingsWindow* settingsWindow() const { return settingsWindow_.get(); }

private:
    /// The monitor and the read models of the views over it.
    void startMonitor();
    /// What the tray controller reads of the store and the monitor.
    StatusBarController::Inputs trayInputs() const;
    /// The tray controller with its panel.
    void startTray();
    /// The global hot key, following the settings.
    void startShortcut();
    /// Screenshot mode, when asked for.
    void startSnapshots();
    /// The panel's root view with every page it places.
    QWidget* makePanel();

    Platform platform_;
    std::unique_ptr<ProjectStore> store_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<Updates> updates_;
    std::unique_ptr<AppActions> actions_;
    std::unique_ptr<GlobalShortcut> shortcut_;
    std::unique_ptr<Monitor> monitor_;
    // The read models of the views, one per page, each over the monitor.
    std::unique_ptr<MonitorPanelModel> panelModel_;
    std::unique_ptr<MonitorFleetHeadlineModel> headlineModel_;
    std::unique_ptr<MonitorServerListModel> serverListModel_;
    std::unique_ptr<MonitorCostsModel> costsModel_;
    std::unique_ptr<SettingsWindow> settingsWindow_;
    std::unique_ptr<StatusBarController> statusBar_;
};

}  // namespace corvane
