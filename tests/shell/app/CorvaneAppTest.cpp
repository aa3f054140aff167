/*
 * Starts the whole application over fakes and checks how the tray icon, the panel, the settings
 * window, quitting and the update wrapper act together. fakePlatform fills a CorvaneApp::Platform
 * with in-memory stores and factories, which the app calls to build what it needs. The status bar
 * is null until launch(), so tests that touch the panel launch first. Posted and timed work needs
 * a turning event loop, which the tests provide with waitOut, spinUntil, deliverPosted or exec().
 */
#include "corvane/shell/app/CorvaneApp.h"

#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "corvane/core/Blocking.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/SettingsStore.h"
#include "corvane/detail/ServerDetailView.h"
#include "corvane/detail/ServerPageState.h"
#include "corvane/kit/SegmentedControl.h"
#include "corvane/settings/AboutPage.h"
#include "corvane/settings/SettingsView.h"
#include "corvane/shell/panel/PanelHeader.h"
#include "corvane/shell/panel/PopoverView.h"
#include "corvane/shell/panel/SearchBar.h"
#include "support/core/FakeAgentClient.h"
#include "support/core/FakeDesktopNotifications.h"
#include "support/core/FakeHetznerClient.h"
#include "support/core/FakeOwnerAuth.h"
#include "support/core/FakeSleepWatcher.h"
#include "support/core/Fakes.h"
#include "support/ui/FakeStatusItem.h"
#include "support/ui/PanelParts.h"
#include "support/ui/Parts.h"
#include "support/ui/Settle.h"
#include "support/ui/ShownSettingsPage.h"

namespace corvane {
namespace {

using testing::findPart;
using testing::showsPage;

// Reports that there are no global keys and refuses each grab, so a run takes no key combination
// from the desktop. Nothing is ever held, so release has nothing to do.
struct Unavailable final : HotKeyGrabber {
    bool available() const override { return false; }
    bool grab(KeyChord) override { return false; }
    void release(KeyChord) override {}
};

// Writes `*tray` only when the app calls makeStatusItem, so the variable behind it must still be
// alive then. The pointer does not own the icon: the unique_ptr handed to the app does, and
// `*tray` must not be used once that owner is gone.
CorvaneApp::Platform fakePlatform(testing::FakeStatusItem** tray, bool hosted = true) {
    CorvaneApp::Platform platform;
    platform.defaults = std::make_shared<testing::MemoryDefaults>();
    platform.secrets = std::make_shared<testing::MemorySecretStore>();
    platform.makeStatusItem = [tray, hosted] {
        auto icon = std::make_unique<testing::FakeStatusItem>();
        icon->host = hosted;
        *tray = icon.get();
        return icon;
    };
    platform.makeHotKeyGrabber = [] { return std::make_unique<Unavailable>(); };
    // With a grace of zero the check for a tray comes due as soon as the event loop turns, so
    // waitOut(0) is enough to get past it.
    platform.trayGrace = std::chrono::milliseconds(0);
    platform.folder = std::make_shared<testing::MemoryDataFolder>();
    platform.loginItem = std::make_shared<testing::FakeLoginItem>();
    // Makes a fresh set of fakes on each call. A test can wrap this function and swap a single
    // service while keeping the rest.
    platform.monitorServices = [] {
        Monitor::Services services;
        services.notifications = std::make_shared<testing::FakeDesktopNotifications>();
        services.sleepWatcher = std::make_shared<testing::FakeSleepWatcher>();
        services.ownerAuth = std::make_shared<testing::FakeOwnerAuth>();
        services.agentConnector = std::make_shared<testing::FakeAgentClient>();
        services.makePoller = [](const QUuid& project, const std::string&,
                                 fernhold::TokenAccess access) {
            // With a readWrite token the same fake is passed twice, so a change made through one
            // argument is seen through the other. A readOnly project gets null as the last
            // argument.
            auto api = std::make_shared<testing::FakeHetznerClient>(access);
            return std::make_shared<ProjectPoller>(
                project, access, api, access == fernhold::TokenAccess::readWrite ? api : nullptr);
        };
        return services;
    };
    return platform;
}

TEST(CorvaneAppTest, StartsAndQuits) {
    testing::FakeStatusItem* tray = nullptr;
    CorvaneApp app(fakePlatform(&tray));
    EXPECT_EQ(app.statusBar(), nullptr);
    app.launch();
    ASSERT_NE(app.statusBar(), nullptr);
    ASSERT_NE(tray, nullptr);
    EXPECT_TRUE(tray->shown);
    EXPECT_FALSE(app.statusBar()->panelVisible());

    // Quitting from the tray's menu ends the event loop.
    QAction* quit = tray->menu->actions().last();
    EXPECT_EQ(quit->text(), QStringLiteral("Quit Corvane"));
    EXPECT_EQ(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    // exec() has to be running when Quit fires: a quit before the loop starts has no effect, and
    // the test would hang. The zero timer puts the trigger inside the loop.
    QTimer::singleShot(0, quit, &QAction::trigger);
    EXPECT_EQ(QApplication::exec(), 0);
}

// With a host the grace ends with the panel closed and opened() at 0; without one the panel opens
// by itself and opened() is 1. Right after launch() both cases look the same, because the decision
// waits for the grace.
TEST(CorvaneAppTest, WithoutATrayThePanelOpensOnceAtStart) {
    for (const bool hosted : {true, false}) {
        testing::FakeStatusItem* tray = nullptr;
        CorvaneApp app(fakePlatform(&tray, hosted));
        app.launch();
        EXPECT_FALSE(app.statusBar()->panelVisible()) << "a tray may still appear";
        ASSERT_TRUE(testing::waitOut(std::chrono::milliseconds(0)));  // the grace has ended
        EXPECT_EQ(app.statusBar()->panelVisible(), !hosted) << hosted;
        EXPECT_EQ(app.actions().opened(), hosted ? 0 : 1) << hosted;
        app.statusBar()->close();
    }
}

TEST(CorvaneAppTest, AUsersToggleAtStartWithoutATrayIsNeverLost) {
    // Right after the panel opened by itself: the toggle is the user's, no double click.
    {
        testing::FakeStatusItem* tray = nullptr;
        CorvaneApp app(fakePlatform(&tray, false));
        app.launch();
        ASSERT_TRUE(testing::waitOut(std::chrono::milliseconds(0)));  // the grace has ended
        ASSERT_TRUE(app.statusBar()->panelVisible());
        // Hardly any time passes between the opening and this toggle, so a double-click guard that
        // also counted the app's own opening would swallow it.
        app.statusBar()->toggle();
        EXPECT_FALSE(app.statusBar()->panelVisible())
            << "the toggle right after the start's opening";
    }
    // Opened and closed again by the user before the grace ended: it does not open again.
    {
        testing::FakeStatusItem* tray = nullptr;
        CorvaneApp app(fakePlatform(&tray, false));
        app.launch();
        app.statusBar()->toggle();
        ASSERT_TRUE(app.statusBar()->panelVisible());
        app.statusBar()->close();
        ASSERT_TRUE(testing::waitOut(std::chrono::milliseconds(0)));  // the grace has ended
        EXPECT_FALSE(app.statusBar()->panelVisible()) << "opened again after the user closed it";
        EXPECT_EQ(app.actions().opened(), 1);
    }
}

// The host turns up after launch() but before the loop gets a turn, so the panel stays closed only
// if the tray is judged when the grace ends, not just at the start.
TEST(CorvaneAppTest, ATrayThatAppearsInTimeKeepsThePanelClosed) {
    testing::FakeStatusItem* tray = nullptr;
    CorvaneApp app(fakePlatform(&tray, false));
    app.launch();
    tray->host = true;  // the panel with its tray started after us
    ASSERT_TRUE(testing::waitOut(std::chrono::milliseconds(0)));  // the grace has ended
    EXPECT_FALSE(app.statusBar()->panelVisible());
    EXPECT_EQ(app.actions().opened(), 0);
}

TEST(CorvaneAppTest, SettingsCloseThePanelFirst) {
    testing::FakeStatusItem* tray = nullptr;
    CorvaneApp app(fakePlatform(&tray));
    app.launch();
    app.statusBar()->show();
    ASSERT_TRUE(app.statusBar()->panelVisible());
    ASSERT_EQ(app.settingsWindow()->window(), nullptr);

    // A page asked for before the window exists is the page it opens on.
    app.settings().setRequestedPage(SettingsPage::about());
    app.actions().showSettings();
    EXPECT_FALSE(app.statusBar()->panelVisible());
    ASSERT_NE(app.settingsWindow()->window(), nullptr);
    EXPECT_TRUE(app.settingsWindow()->window()->isVisible());
    auto* view = app.settingsWindow()->window()->findChild<SettingsView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(showsPage(*view, SettingsPage::about()));
    EXPECT_NE(findPart<AboutPage>(*view, "aboutPage"), nullptr);
    EXPECT_EQ(app.settingsWindow()->window()->windowTitle(), QStringLiteral("About"));
    // Opening the page uses up the request, so a later showSettings() is not sent back to About by
    // a stale one.
    EXPECT_EQ(app.settings().requestedPage(), std::nullopt);
    app.settingsWindow()->window()->close();
}

// activateWindow() only asks the windowing system, while setActiveWindow() tells Qt directly.
// Callers still wait for the window to become active before they send keys, since shortcuts need
// an active window.
void activate(QWidget& window) {
    window.activateWindow();
    QApplication::setActiveWindow(&window);
}

// Both states are tried because the footer brings shortcuts of its own, and in Qt two enabled
// shortcuts on the same keys are ambiguous, so that neither action is triggered.
TEST(CorvaneAppTest, CtrlQInThePanelQuitsWithAndWithoutProjects) {
    for (const bool withProject : {false, true}) {
        SCOPED_TRACE(withProject ? "a project" : "no project");
        testing::FakeStatusItem* tray = nullptr;
        CorvaneApp::Platform platform = fakePlatform(&tray);
        if (withProject) {
            // The footer, with its own shortcuts, shows once a project exists.
            ProjectStore stored(platform.defaults, Keychain(platform.secrets), nullptr);
            // This store shares its defaults and secrets with the platform, so the project is
            // already there when the app reads them. It has to be added before the platform is
            // moved into the app.
            testing::resultOf(stored.add("Shop", "token-Shop", fernhold::TokenAccess::readOnly));
        }
        {
            CorvaneApp app(std::move(platform));
            app.launch();
            app.statusBar()->show();
            QWidget& panel = app.statusBar()->panel();
            activate(panel);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&panel, testing::patienceMs));
            testing::waitUntilSettled(panel);
            QTimer::singleShot(0, [&] { QTest::keyClick(&panel, Qt::Key_Q, Qt::ControlModifier); });
            // Should Ctrl+Q not quit, the loop ends with 1 instead of hanging the test.
            QTimer guard;
            guard.setSingleShot(true);
            QObject::connect(&guard, &QTimer::timeout, [] { QApplication::exit(1); });
            guard.start(testing::patience);
            EXPECT_EQ(QApplication::exec(), 0);
        }
        // What the monitor started on its pool ends before the fakes go.
        ioPool().waitForDone();
        testing::deliverPosted();
    }
}

TEST(CorvaneAppTest, AServerOpensItsPageAndEscapeGoesBackToTheList) {
    testing::FakeStatusItem* tray = nullptr;
    CorvaneApp::Platform platform = fakePlatform(&tray);
    auto client = std::make_shared<testing::FakeHetznerClient>();
    client->setServers({testing::cannedServer(42, "web-1")});
    // `base` is copied in the capture before the assignment replaces the function, so calling it
    // gives the usual fakes and not this lambda again. Only makePoller is then swapped.
    platform.monitorServices = [base = platform.monitorServices, client] {
        Monitor::Services services = base();
        services.makePoller = [client](const QUuid& project, const std::string&,
                                       fernhold::TokenAccess access) {
            return std::make_shared<ProjectPoller>(project, access, client, nullptr);
        };
        return services;
    };
    CorvaneApp app(std::move(platform));
    const QUuid project =
        testing::resultOf(app.store().add("Shop", "token", fernhold::TokenAccess::readOnly));
    app.launch();
    // The first poll is asynchronous: the poller may not exist yet, or may have no data. Opening
    // server 42 before lastUpdated is set could find no server to show.
    ASSERT_TRUE(testing::spinUntil([&] {
        ProjectPoller* poller = app.findChild<Monitor*>()->poller(project);
        return poller && poller->data().lastUpdated.has_value();
    }));
    app.statusBar()->show();
    QWidget& panel = app.statusBar()->panel();
    activate(panel);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel, testing::patienceMs));
    auto* view = qobject_cast<PopoverView*>(app.statusBar()->panel().content());
    ASSERT_NE(view, nullptr);

    view->open(project, 42);
    auto* page = qobject_cast<ServerDetailView*>(testing::shownPage(*view));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(testing::part<QLabel>(*page, "serverName")->text(), "web-1");
    // The page follows the project's poller.
    const std::optional<PolledServer> polled = page->state().model().polled(project, 42);
    ASSERT_TRUE(polled.has_value());
    EXPECT_EQ(page->state().poller(), polled->poller);

    QTest::keyClick(page, Qt::Key_Escape);
    testing::deliverPosted();

    EXPECT_EQ(view->page(), PanelPage::list);
    EXPECT_TRUE(app.statusBar()->panelVisible());
}

// Updates are settled when the app is built, so no launch() is needed. The same makeUpdateChecker
// is set in both rounds, and launchPlatform makes the difference: with `snapshots` false the
// controller exists, with true it is null.
TEST(CorvaneAppTest, AScreenshotRunGetsNoUpdateWrapper) {
    testing::FakeStatusItem* tray = nullptr;
    auto checker = [] {
        return std::make_unique<UpdateChecker>(QUrl(QStringLiteral("https://127.0.0.1:9/feed")),
                                               QStringLiteral("1.0.0"), nullptr);
    };
    for (bool snapshots : {false, true}) {
        SCOPED_TRACE(snapshots ? "screenshot run" : "usual launch");
        CorvaneApp::Platform platform = fakePlatform(&tray);
        platform.makeUpdateChecker = checker;
        CorvaneApp app(CorvaneApp::launchPlatform(std::move(platform), snapshots));
        EXPECT_EQ(app.updates().controller() == nullptr, snapshots);
    }
    // A platform without the seam has no updates either.
    CorvaneApp plain(fakePlatform(&tray));
    EXPECT_EQ(plain.updates().controller(), nullptr);
}

}  // namespace
}  // namespace corvane
