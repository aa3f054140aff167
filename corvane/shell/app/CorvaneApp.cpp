#include "corvane/shell/app/CorvaneApp.h"

#include <QApplication>
#include <QPointer>
#include <QStandardPaths>
#include <QStyleFactory>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "corvane/CorvaneConfig.h"
#include "corvane/agentui/AgentPanelModel.h"
#include "corvane/agentui/AgentSetupModel.h"
#include "corvane/agentui/DockerPanelModel.h"
#include "corvane/core/AgentConnector.h"
#include "corvane/core/Keychain.h"
#include "corvane/core/Notifier.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/SettingsStore.h"
#include "corvane/core/TokenChecker.h"
#include "corvane/kit/Motion.h"
#include "corvane/kit/SegmentedControl.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/access/Install.h"
#include "corvane/platform/DataFolder.h"
#include "corvane/platform/DefaultsStore.h"
#include "corvane/platform/DesktopNotifications.h"
#include "corvane/platform/IoPool.h"
#include "corvane/platform/LoginItem.h"
#include "corvane/platform/NotificationSettings.h"
#include "corvane/platform/OwnerAuth.h"
#include "corvane/platform/SecretStore.h"
#include "corvane/platform/SleepWatcher.h"
#include "corvane/settings/AboutPage.h"
#include "corvane/settings/SettingsView.h"
#include "corvane/shell/app/AgentStoreAgentSetupModel.h"
#include "corvane/shell/app/AgentStoreContainerPageModel.h"
#include "corvane/shell/app/AgentStoreDockerPanelModel.h"
#include "corvane/shell/app/AppSnapshotHost.h"
#include "corvane/shell/app/DesktopCompositing.h"
#include "corvane/shell/app/MonitorAlertsModel.h"
#include "corvane/shell/app/MonitorCostsModel.h"
#include "corvane/shell/app/MonitorFleetHeadlineModel.h"
#include "corvane/shell/app/MonitorPanelModel.h"
#include "corvane/shell/app/MonitorServerListModel.h"
#include "corvane/shell/app/MonitorServerPageModel.h"
#include "corvane/shell/app/MonitorSettingsModel.h"
#include "corvane/shell/app/MonitorTrayModel.h"
#include "corvane/shell/app/SingleInstance.h"
#include "corvane/shell/app/SnapshotFolder.h"
#include "corvane/shell/panel/PanelFooter.h"
#include "corvane/shell/panel/PanelHeader.h"
#include "corvane/shell/panel/PopoverView.h"
#include "corvane/shell/panel/SearchBar.h"
#include "corvane/shell/tray/SessionStatusItem.h"
#include "corvane/snapshots/SnapshotRun.h"

namespace corvane {

namespace {

/// The exit code of a start that found Corvane running: none when it took the request, else
/// `exitNoAnswer` with what went wrong on the error output.
int exitAfterHandOver(const SingleInstance::Outcome& outcome) {
    if (outcome.role == SingleInstance::Role::failed) {
        std::fprintf(stderr, "corvane: Corvane is already running but did not answer: %s\n",
                     qUtf8Printable(outcome.error));
        return CorvaneApp::exitNoAnswer;
    }
    return 0;
}

}  // namespace

CorvaneApp::Platform CorvaneApp::Platform::system() {
    Platform platform;
    platform.defaults = std::make_shared<JsonFileDefaults>();
    platform.secrets = makeSystemSecretStore();
    platform.loginItem = std::make_shared<AutostartLoginItem>();
    platform.notificationSettings = std::make_shared<DesktopNotificationSettings>();
    platform.folder = std::make_shared<AppDataFolder>();
    platform.monitorServices = [] {
        Monitor::Services services;
        services.notifications = std::make_shared<FreedesktopNotifications>();
        services.sleepWatcher = std::make_shared<LogindSleepWatcher>();
        services.ownerAuth = makeSystemOwnerAuth();
        services.agentConnector = std::make_shared<FernholdAgentConnector>();
        return services;
    };
    platform.makeStatusItem = [] { return std::make_unique<SessionStatusItem>(); };
    platform.makeHotKeyGrabber = [] { return makeSystemHotKeyGrabber(); };
    platform.makeCompositing = [] { return makeDesktopCompositing(); };
    platform.makeUpdateChecker = [defaults = platform.defaults] {
        return Updates::makeController(QString::fromUtf8(config::updateFeed), Updates::isDev(),
                                       defaults);
    };
    return platform;
}

CorvaneApp::Platform CorvaneApp::launchPlatform(Platform platform, bool snapshots) {
    if (snapshots) {
        platform.makeUpdateChecker = nullptr;
    }
    return platform;
}

CorvaneApp::CorvaneApp(Platform platform, QObject* parent)
    : QObject(parent), platform_(std::move(platform)) {
    // Before any view: the panel and the tips connect to the instance as they are built.
    if (platform_.makeCompositing) {
        compositing_ = platform_.makeCompositing();
        if (compositing_) {
            Compositing::setCurrent(compositing_.get());
        }
    }
    store_ = std::make_unique<ProjectStore>(platform_.defaults, Keychain(platform_.secrets),
                                            platform_.loginItem);
    settings_ = std::make_unique<SettingsStore>(platform_.defaults);
    checkToken_ = platform_.checkToken
                      ? platform_.checkToken
                      : CheckToken([checker = TokenChecker()](const std::string& token) {
                            return checker.check(token);
                        });
    updates_ = std::make_unique<Updates>(platform_.makeUpdateChecker ? platform_.makeUpdateChecker()
                                                                     : nullptr);
    aboutModel_ = std::make_unique<UpdatesAboutModel>(*updates_);
    actions_ = std::make_unique<AppActions>();
    shortcut_ = std::make_unique<GlobalShortcut>(platform_.makeHotKeyGrabber());
}

CorvaneApp::~CorvaneApp() {
    // The views go first: the controller's closures in the action hub refer to it, and the panel
    // reads the monitor. A screenshot run reads them all.
    snapshotRun_.reset();
    snapshotHost_.reset();
    statusBar_.reset();
    settingsWindow_.reset();
    settingsModel_.reset();
    alertsModel_.reset();
    generalModel_.reset();
    costsModel_.reset();
    serverListModel_.reset();
    headlineModel_.reset();
    trayModel_.reset();
    panelModel_.reset();
    containerPageModel_.reset();
    dockerModel_.reset();
    serverPageModel_.reset();
    agentSetupModel_.reset();
    monitor_.reset();
    if (compositing_ && &Compositing::current() == compositing_.get()) {
        Compositing::setCurrent(nullptr);
    }
}

void CorvaneApp::launch() {
    startMonitor();
    settingsWindow_ = std::make_unique<SettingsWindow>([this]() -> QWidget* {
        SettingsView::Inputs inputs;
        inputs.model = settingsModel_.get();
        inputs.settings = settings_.get();
        inputs.general = generalModel_.get();
        inputs.alerts = alertsModel_.get();
        inputs.about = aboutModel_.get();
        inputs.actions = actions_.get();
        return new SettingsView(std::move(inputs));
    });
    QPointer<CorvaneApp> self(this);
    actions_->setShowSettings([self] {
        if (self) {
            self->statusBar_->close();
            self->settingsWindow_->show();
        }
    });
    startTray();
    startShortcut();
    startSnapshots();
    startNoTrayGrace();
    // Opening an alert's notification shows the panel.
    monitor_->notifier().onOpen = [self] {
        if (self) {
            self->statusBar_->show();
        }
    };
}

void CorvaneApp::startMonitor() {
    // The monitor builds the pollers and starts the poll loop; its first pass begins at once.
    Monitor::Services services =
        platform_.monitorServices ? platform_.monitorServices() : Monitor::Services{};
    services.folder = platform_.folder;
    services.defaults = platform_.defaults;
    services.secrets = platform_.secrets;
    std::shared_ptr<Clock> clock = services.clock;
    // A child of the application (and owned here), so it is found in the application's tree.
    monitor_ = std::make_unique<Monitor>(*store_, *settings_, std::move(services), this);
    panelModel_ = std::make_unique<MonitorPanelModel>(*monitor_);
    agentSetupModel_ = std::make_unique<AgentStoreAgentSetupModel>(
        monitor_->agents(), clock ? clock : SystemClock::shared());
    containerPageModel_ = std::make_unique<AgentStoreContainerPageModel>(monitor_->agents(), clock);
    dockerModel_ = std::make_unique<AgentStoreDockerPanelModel>(monitor_->agents(), clock);
    serverPageModel_ =
        std::make_unique<MonitorServerPageModel>(*monitor_, *actions_, std::move(clock));
    headlineModel_ = std::make_unique<MonitorFleetHeadlineModel>(*monitor_);
    serverListModel_ = std::make_unique<MonitorServerListModel>(*monitor_);
    costsModel_ = std::make_unique<MonitorCostsModel>(*monitor_, SystemClock::shared());
    MonitorGeneralModel::Desktop desktop;
    if (std::shared_ptr<LoginItem> loginItem = platform_.loginItem) {
        desktop.launchesAtLogin = [loginItem] { return loginItem->isEnabled(); };
        desktop.setLaunchesAtLogin = [loginItem](bool on) { return loginItem->setEnabled(on); };
    }
    if (std::shared_ptr<NotificationSettings> notifications = platform_.notificationSettings) {
        desktop.openNotificationSettings = [notifications] { return notifications->open(); };
    }
    generalModel_ = std::make_unique<MonitorGeneralModel>(*monitor_, std::move(desktop));
    alertsModel_ = std::make_unique<MonitorAlertsModel>(*monitor_);
    settingsModel_ = std::make_unique<MonitorSettingsModel>(*monitor_, checkToken_);
}

void CorvaneApp::startTray() {
    trayModel_ = std::make_unique<MonitorTrayModel>(*store_, *monitor_);
    statusBar_ =
        std::make_unique<StatusBarController>(platform_.makeStatusItem(), *actions_, *trayModel_);
    statusBar_->panel().setContent(makePanel());
}

void CorvaneApp::startShortcut() {
    // The hot key closes an open panel and opens a closed one, unless it was closed 0.3 s ago.
    QPointer<CorvaneApp> self(this);
    shortcut_->action = [self] {
        if (self) {
            self->statusBar_->toggle();
        }
    };
    shortcut_->apply(settings_->value().shortcut);
    actions_->setShortcutChanged([self] {
        if (self) {
            self->shortcut_->apply(self->settings_->value().shortcut);
        }
    });
}

void CorvaneApp::startSnapshots() {
    if (!qEnvironmentVariableIsSet("CORVANE_SNAPSHOTS")) {
        return;
    }
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const std::optional<QString> folder =
        snapshotfolder::folder(downloads, qEnvironmentVariable("CORVANE_SNAPSHOTS"));
    if (!folder) {
        std::fprintf(stderr, "corvane: %s Screenshot mode is off.\n", snapshotfolder::refusal);
        return;
    }
    std::optional<QString> agentTest;
    if (qEnvironmentVariableIsSet("CORVANE_AGENT_TEST")) {
        agentTest = qEnvironmentVariable("CORVANE_AGENT_TEST");
    }
    // The pictures show the agent page's commands with the key masked: no image carries a key.
    agentSetupModel_->setMasksKeys(true);
    snapshotHost_ = std::make_unique<AppSnapshotHost>(*monitor_, *store_, *settings_, *actions_,
                                                      *statusBar_, *settingsWindow_);
    snapshotRun_ =
        std::make_unique<SnapshotRun>(*snapshotHost_, Snapshots(*folder), std::move(agentTest));
    snapshotRun_->start();
}

void CorvaneApp::startNoTrayGrace() {
    // Without a tray the panel is reached through the hot key; it opens once, so that settings
    // and quitting are at hand. A tray that appears within the grace (a panel starting after
    // us) makes that unnecessary. A screenshot run opens the panel itself.
    if (snapshotRun_) {
        return;
    }
    noTrayGrace_.setObjectName(QStringLiteral("noTrayGrace"));
    noTrayGrace_.setSingleShot(true);
    noTrayGrace_.setInterval(platform_.trayGrace);
    connect(&noTrayGrace_, &QTimer::timeout, this, [this] {
        if (!statusBar_->item().hosted()) {
            reachWithoutTray();
        }
    });
    if (!statusBar_->item().hosted()) {
        noTrayGrace_.start();
    }
}

void CorvaneApp::reachWithoutTray() {
    const std::optional<PanelShortcut> key = shortcut_->registered();
    const QString line =
        key ? QStringLiteral("Corvane: this desktop shows no tray; press %1 to open Corvane.")
                  .arg(label(*key))
            : QStringLiteral(
                  "Corvane: this desktop shows no tray and no hot key is available; "
                  "Corvane opens once now, quit it with Ctrl+Q.");
    std::fprintf(stderr, "%s\n", qUtf8Printable(line));
    // A user who opened it meanwhile (the hot key, the toggle command) has reached it already,
    // and may have closed it again.
    if (!statusBar_->everOpened()) {
        statusBar_->show();
    }
}

bool CorvaneApp::hasToggleArgument(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--toggle") == 0) {
            return true;
        }
    }
    return false;
}

int CorvaneApp::main(int argc, char** argv) {
    return main(argc, argv, &Platform::system);
}

int CorvaneApp::main(int argc, char** argv, const std::function<Platform()>& platform) {
    // A screenshot folder outside Downloads is refused before anything is built or written: the
    // run would otherwise go on with the user's own data and write wherever the value points.
    const bool snapshots = qEnvironmentVariableIsSet("CORVANE_SNAPSHOTS");
    if (snapshots &&
        !snapshotfolder::folder(QString(), qEnvironmentVariable("CORVANE_SNAPSHOTS"))) {
        std::fprintf(stderr, "corvane: %s\n", snapshotfolder::refusal);
        return exitBadSnapshots;
    }
    const bool toggle = hasToggleArgument(argc, argv);
    const SingleInstance::Request request =
        toggle ? SingleInstance::Request::toggle : SingleInstance::Request::open;
    // A start that finds Corvane running hands its request over before it starts a graphical
    // interface of its own, which would cost more than the rest of the hand-over (the toggle
    // command is bound to a key and has to act at once).
    if (!snapshots) {
        if (const std::optional<SingleInstance::Outcome> early =
                SingleInstance::handOverBeforeStart(argc, argv, request)) {
            return exitAfterHandOver(*early);
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Corvane"));
    QApplication::setQuitOnLastWindowClosed(false);
    // One Corvane per session: a later start hands over to the running one before anything is
    // built. A screenshot run takes no name (a start meanwhile must not open its panel), and does
    // not run beside the user's Corvane at all.
    SingleInstance instance;
    if (snapshots) {
        if (instance.otherRunning()) {
            std::fprintf(stderr,
                         "corvane: Corvane is already running; quit it before a screenshot "
                         "run.\n");
            return exitAlreadyRunning;
        }
    } else {
        const SingleInstance::Outcome start = instance.start(request);
        if (start.role == SingleInstance::Role::handedOver ||
            start.role == SingleInstance::Role::failed) {
            return exitAfterHandOver(start);
        }
    }
    // The keyboard in every window (Return presses the focused button, the keyboard outlives the
    // control it was on) and what a screen reader hears of every control, in one order.
    access::install();
    // The settings window and dialogs carry the same icon as the About page.
    QApplication::setWindowIcon(AboutPage::applicationIcon());
    // Text fields and combo boxes in the theme's sizes, as labels are, under any platform theme.
    Theme::applyControlFonts();
    // Screenshot mode is chosen before any window exists: the application is built as usual on
    // the system's services, without update checks, and draws every state at once, on one style
    // whose light and dark palettes it sets itself.
    if (snapshots) {
        Motion::setEnabled(false);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }
    int code = 0;
    {
        CorvaneApp corvane(launchPlatform(platform(), snapshots));
        corvane.launch();
        StatusBarController* statusBar = corvane.statusBar();
        instance.setPanel([statusBar] { statusBar->show(); }, [statusBar] { statusBar->toggle(); },
                          [statusBar] { return statusBar->panelVisible(); });
        // Started by the toggle command with none running: the user asked to see the panel.
        if (toggle && !snapshots) {
            statusBar->show();
        }
        code = QApplication::exec();
    }
    // What the application left running on the pools (a poll, an agent read, a keyring call)
    // ends before the application object, whose event dispatcher those tasks report to. A request
    // that takes longer (a slow host, a keyring waiting for its password) does not hold up the
    // quit: the process then ends without tearing the application object down. Nothing is lost,
    // as every setting and file was written when it changed.
    constexpr std::chrono::seconds quitPatience{5};
    if (!finishPoolWork(quitPatience)) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

}  // namespace corvane
