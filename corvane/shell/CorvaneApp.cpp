#include "corvane/shell/CorvaneApp.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include <cstdio>

#include "corvane/core/Keychain.h"
#include "corvane/platform/DefaultsStore.h"
#include "corvane/platform/LoginItem.h"
#include "corvane/platform/SecretStore.h"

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
    // The views go first: the controller's closures in the action hub refer to it.
    statusBar_.reset();
    settingsWindow_.reset();
}

void CorvaneApp::launch() {
    // ---- The monitor ----
    // The coordinator creates the Monitor here, from store_ and settings_, before any view, and
    // points the status bar's inputs below at its menuDot, readoutText and refreshIfStale (and
    // watches its change signal); its notifier's open action then shows the panel (see the end).

    settingsWindow_ = std::make_unique<SettingsWindow>([] { return settingsPlaceholder(); });

    QPointer<CorvaneApp> self(this);
    actions_->setShowSettings([self] {
        if (self) {
            self->statusBar_->close();
            self->settingsWindow_->show();
        }
    });

    StatusBarController::Inputs inputs;
    ProjectStore* store = store_.get();
    inputs.hasProjects = [store] { return !store->projects().empty(); };
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        std::fprintf(stderr,
                     "corvane: this desktop shows no tray; open the panel with the hot key.\n");
    }
    statusBar_ = std::make_unique<StatusBarController>(platform_.makeTrayIcon(), *actions_,
                                                       std::move(inputs));
    statusBar_->watch(store_.get(), &ProjectStore::projectsChanged);

    // The hot key closes an open panel and opens a closed one, unless it was closed 0.3 s ago.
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

    // Screenshot mode.
    if (qEnvironmentVariableIsSet("CORVANE_SNAPSHOTS")) {
        const QString downloads =
            QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        const std::optional<QString> folder =
            snapshotFolder(downloads, qEnvironmentVariable("CORVANE_SNAPSHOTS"));
        if (!folder) {
            std::fprintf(stderr,
                         "corvane: CORVANE_SNAPSHOTS must name one folder inside Downloads; "
                         "screenshot mode is off.\n");
        }
        // ---- Screenshot mode is started here with *folder once it exists. ----
    }

    // ---- monitor.notifier().onOpen = show the panel (statusBar_->show()), once the monitor
    // exists. ----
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
