#include "corvane/shell/app/CorvaneApp.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include <cstdio>

#include "corvane/core/AgentConnector.h"
#include "corvane/core/Keychain.h"
#include "corvane/core/Notifier.h"
#include "corvane/kit/SegmentedControl.h"
#include "corvane/kit/Theme.h"
#include "corvane/platform/DataFolder.h"
#include "corvane/platform/DefaultsStore.h"
#include "corvane/platform/DesktopNotifications.h"
#include "corvane/platform/LoginItem.h"
#include "corvane/platform/OwnerAuth.h"
#include "corvane/platform/SecretStore.h"
#include "corvane/platform/SleepWatcher.h"
#include "corvane/shell/app/MonitorCostsModel.h"
#include "corvane/shell/app/MonitorFleetHeadlineModel.h"
#include "corvane/shell/app/MonitorServerListModel.h"
#include "corvane/shell/costs/CostsView.h"
#include "corvane/shell/panel/FleetHeadline.h"
#include "corvane/shell/panel/LockView.h"
#include "corvane/shell/panel/PanelFooter.h"
#include "corvane/shell/panel/PanelHeader.h"
#include "corvane/shell/panel/PanelModel.h"
#include "corvane/shell/panel/PopoverView.h"
#include "corvane/shell/panel/SearchBar.h"
#include "corvane/shell/servers/ServerList.h"

namespace corvane {

namespace {

QWidget* settingsPlaceholder() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(QStringLiteral("Corvane Settings"), page);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return page;
}

}  // namespace

CorvaneApp::Platform CorvaneApp::Platform::system() {
    Platform platform;
    platform.defaults = std::make_shared<JsonFileDefaults>();
    platform.secrets = makeSystemSecretStore();
    platform.loginItem = std::make_shared<AutostartLoginItem>();
    platform.folder = std::make_shared<AppDataFolder>();
    platform.monitorServices = [] {
        Monitor::Services services;
        services.notifications = std::make_shared<FreedesktopNotifications>();
        services.sleepWatcher = std::make_shared<LogindSleepWatcher>();
        services.ownerAuth = makeSystemOwnerAuth();
        services.agentConnector = std::make_shared<FernholdAgentConnector>();
        return services;
    };
    platform.makeTrayIcon = [] { return std::make_unique<SystemTrayIcon>(); };
    platform.makeHotKeyGrabber = [] { return makeSystemHotKeyGrabber(); };
    return platform;
}

CorvaneApp::CorvaneApp(Platform platform, QObject* parent)
    : QObject(parent), platform_(std::move(platform)) {
    store_ = std::make_unique<ProjectStore>(platform_.defaults, Keychain(platform_.secrets),
                                            platform_.loginItem);
    settings_ = std::make_unique<SettingsStore>(platform_.defaults);
    updates_ = std::make_unique<Updates>(platform_.defaults);
    actions_ = std::make_unique<AppActions>();
    shortcut_ = std::make_unique<GlobalShortcut>(platform_.makeHotKeyGrabber());
}

CorvaneApp::~CorvaneApp() {
    // The views go first: the controller's closures in the action hub refer to it, and the panel
    // reads the monitor.
    statusBar_.reset();
    settingsWindow_.reset();
    costsModel_.reset();
    serverListModel_.reset();
    headlineModel_.reset();
    panelModel_.reset();
    monitor_.reset();
}

void CorvaneApp::launch() {
    startMonitor();
    settingsWindow_ = std::make_unique<SettingsWindow>([] { return settingsPlaceholder(); });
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
    monitor_ = std::make_unique<Monitor>(*store_, *settings_, std::move(services));
    panelModel_ = std::make_unique<MonitorPanelModel>(*monitor_);
    headlineModel_ = std::make_unique<MonitorFleetHeadlineModel>(*monitor_);
    serverListModel_ = std::make_unique<MonitorServerListModel>(*monitor_);
    costsModel_ = std::make_unique<MonitorCostsModel>(*monitor_, SystemClock::shared());
}

StatusBarController::Inputs CorvaneApp::trayInputs() const {
    StatusBarController::Inputs inputs;
    ProjectStore* store = store_.get();
    Monitor* monitor = monitor_.get();
    inputs.hasProjects = [store] { return !store->projects().empty(); };
    inputs.menuDot = [monitor]() -> std::optional<QColor> {
        const std::optional<StatusDot> dot = monitor->menuDot();
        if (!dot) {
            return std::nullopt;
        }
        switch (*dot) {
            case StatusDot::red:
                return Theme::system(SystemColor::red);
            case StatusDot::orange:
                return Theme::system(SystemColor::orange);
            case StatusDot::green:
                return Theme::system(SystemColor::green);
        }
        return std::nullopt;
    };
    inputs.readoutText = [monitor] { return monitor->readoutText(); };
    inputs.refreshIfStale = [monitor] { monitor->refreshIfStale(); };
    return inputs;
}

void CorvaneApp::startTray() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        std::fprintf(stderr,
                     "corvane: this desktop shows no tray; open the panel with the hot key.\n");
    }
    statusBar_ =
        std::make_unique<StatusBarController>(platform_.makeTrayIcon(), *actions_, trayInputs());
    statusBar_->watch(store_.get(), &ProjectStore::projectsChanged);
    statusBar_->watch(monitor_.get(), &Monitor::changed);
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
        snapshotFolder(downloads, qEnvironmentVariable("CORVANE_SNAPSHOTS"));
    if (!folder) {
        std::fprintf(stderr,
                     "corvane: CORVANE_SNAPSHOTS must name one folder inside Downloads; "
                     "screenshot mode is off.\n");
    }
    // ---- Screenshot mode is started here with *folder once it exists. ----
}

QWidget* CorvaneApp::makePanel() {
    Monitor* monitor = monitor_.get();
    PanelPages pages;
    pages.lock = [monitor] {
        return new LockView(
            [monitor](const QString& password) { return monitor->unlock(password); });
    };
    FleetHeadlineModel* headlineModel = headlineModel_.get();
    pages.headline =
        [headlineModel](std::function<void(const QUuid&, std::optional<std::int64_t>)> openAlert) {
            auto* headline = new FleetHeadline;
            headline->bind(*headlineModel);
            QObject::connect(headline, &FleetHeadline::open, headline,
                             [openAlert](const ProjectAlert& alert) {
                                 openAlert(alert.project.id, alert.serverID());
                             });
            return headline;
        };
    ServerListModel* serverListModel = serverListModel_.get();
    pages.serverList = [serverListModel](const ServerListInputs& inputs) {
        auto* list = new ServerList;
        list->bind(*serverListModel);
        list->setQuery(inputs.query);
        list->setHighlighted(inputs.highlighted);
        QObject::connect(list, &ServerList::open, list,
                         [open = inputs.open](const QUuid& project, std::int64_t server) {
                             open(project, server);
                         });
        ServerListPage page;
        page.widget = list;
        page.update = [list](const QString& query, const std::optional<DetailTarget>& highlighted) {
            list->setQuery(query);
            list->setHighlighted(highlighted);
        };
        return page;
    };
    CostsModel* costsModel = costsModel_.get();
    pages.costs = [costsModel](const CostsInputs& inputs) {
        auto* costs = new CostsView;
        costs->bind(*costsModel);
        costs->setFocusedProject(inputs.focus);
        QObject::connect(costs, &CostsView::focusedProjectChanged, costs,
                         [set = inputs.setFocus](std::optional<QUuid> focus) { set(focus); });
        QObject::connect(costs, &CostsView::openSettings, costs,
                         [open = inputs.openSettings] { open(); });
        QObject::connect(
            costs, &CostsView::openServer, costs,
            [open = inputs.openServer](QUuid project, qint64 server) { open(project, server); });
        CostsPage page;
        page.widget = costs;
        page.setFocus = [costs](std::optional<QUuid> focus) { costs->setFocusedProject(focus); };
        return page;
    };
    if (UpdateChecker* controller = updates_->controller()) {
        pages.checkForUpdates = [controller] { controller->checkForUpdates(); };
    }
    pages.quit = [] { QCoreApplication::quit(); };
    return new PopoverView(*store_, *panelModel_, *actions_, std::move(pages));
}

std::optional<QString> CorvaneApp::snapshotFolder(const QString& downloads, const QString& value) {
    if (value.contains(QLatin1Char('/')) || value.contains(QLatin1String(".."))) {
        return std::nullopt;
    }
    if (value.isEmpty()) {
        return downloads;
    }
    return QDir(downloads).filePath(value);
}

int CorvaneApp::main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Corvane"));
    QApplication::setQuitOnLastWindowClosed(false);
    CorvaneApp corvane;
    corvane.launch();
    return QApplication::exec();
}

}  // namespace corvane
