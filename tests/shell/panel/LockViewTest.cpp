#include "corvane/kit/AppearancePalette.h"
#include "corvane/shell/panel/LockView.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include "corvane/core/PanelLock.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/SettingsStore.h"
#include "corvane/kit/Spinner.h"
#include "corvane/kit/Theme.h"
#include "corvane/platform/IoPool.h"
#include "corvane/shell/app/CorvaneApp.h"
#include "corvane/shell/tray/StatusBarController.h"
#include "support/core/FakeAgentClient.h"
#include "support/core/FakeDesktopNotifications.h"
#include "support/core/FakeHetznerClient.h"
#include "support/core/FakeOwnerAuth.h"
#include "support/core/FakeSleepWatcher.h"
#include "support/core/Fakes.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/FakeStatusItem.h"
#include "support/ui/FocusChain.h"
#include "support/ui/Heard.h"
#include "support/ui/Parts.h"
#include "support/ui/Settle.h"
#include "support/ui/TextInk.h"

namespace corvane {
namespace {

using testing::part;

using Kind = OwnerAuthAnswer::Kind;

const QString lockUnlockTitle = QStringLiteral("Unlock");
const QString lockCheckingTitle = QStringLiteral("Checking password…");
const QString lockWrongPassword = QStringLiteral("Wrong password. Try again.");

/// A locked panel lock over the fake owner check (its password is "secret"), and the lock page
/// over it, at the panel's width.
struct LockedPage {
    std::shared_ptr<testing::FakeOwnerAuth> auth = std::make_shared<testing::FakeOwnerAuth>();
    PanelLock lock{auth};
    LockView view{[this](const QString& password) { return lock.unlock(password); }};

    LockedPage() {
        lock.lock();
        view.resize(390, view.sizeHint().height());
    }
    // A check the test held back ends before the fakes go.
    ~LockedPage() {
        auth->gate.open();
        ioPool().waitForDone();
    }

    QLineEdit& field() { return *part<QLineEdit>(view, "passwordField"); }
    QPushButton& button() { return *part<QPushButton>(view, "unlockButton"); }
    Spinner& spinner() { return *part<Spinner>(view, "lockSpinner"); }
    QLabel& message() { return *part<QLabel>(view, "lockMessage"); }
    /// The complaint under the button as the user sees it: empty while the line is hidden.
    QString complaint() { return message().isHidden() ? QString() : message().text(); }

    /// Types the password and sends it with the button, holding the check back at the gate until
    /// the system sits on it.
    void sendHeld(const QString& password) {
        auth->gate.close();
        field().setText(password);
        QTest::mouseClick(&button(), Qt::LeftButton);
        ASSERT_TRUE(testing::spinUntil([&] { return auth->gate.waiting() == 1; }));
    }
    /// Lets the held check answer and waits until the page has taken the answer.
    bool release() {
        QSignalSpy spy(&view, &LockView::answered);
        auth->gate.open();
        return testing::spinUntil([&] { return spy.count() > 0; });
    }
    /// Sends the password and waits for the page to take the answer.
    bool send(const QString& password) {
        QSignalSpy spy(&view, &LockView::answered);
        field().setText(password);
        QTest::mouseClick(&button(), Qt::LeftButton);
        return testing::spinUntil([&] { return spy.count() > 0; });
    }
};

TEST(LockViewTest, AnswersDecideWhatThePageSaysAndTheWaitShows) {
    struct Case {
        const char* name;
        QString typed;
        std::optional<OwnerAuthAnswer> fixed;
        bool unlocked;
        QString message;
    };
    const Case cases[] = {
        {"right password", QStringLiteral("secret"), std::nullopt, true, QString()},
        {"wrong password", QStringLiteral("guess"), std::nullopt, false, lockWrongPassword},
        {"cannot check", QStringLiteral("secret"),
         OwnerAuthAnswer{Kind::unavailable, QStringLiteral("No PAM service.")}, false,
         QStringLiteral("Your password cannot be checked, so Corvane stays locked: No PAM "
                        "service.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LockedPage page;
        if (c.fixed) {
            page.auth->answerAlways(*c.fixed);
        }
        page.view.show();
        // An earlier wrong password: its complaint gives way to the new check.
        ASSERT_TRUE(page.send(QStringLiteral("earlier")));
        ASSERT_FALSE(page.complaint().isEmpty());

        page.sendHeld(c.typed);
        // The click came back while the system still sits on the password: the panel is free.
        EXPECT_FALSE(page.button().isEnabled());
        EXPECT_FALSE(page.field().isEnabled());
        EXPECT_EQ(page.button().text(), lockCheckingTitle);
        EXPECT_TRUE(page.spinner().isVisible());
        EXPECT_TRUE(page.complaint().isEmpty());
        EXPECT_TRUE(page.lock.locked());

        ASSERT_TRUE(page.release());
        EXPECT_EQ(page.auth->asked(), (QStringList{QStringLiteral("earlier"), c.typed}));
        EXPECT_EQ(!page.lock.locked(), c.unlocked);
        EXPECT_EQ(page.complaint(), c.message);
        EXPECT_TRUE(page.field().text().isEmpty()) << "the field is cleared";
        EXPECT_TRUE(page.button().isEnabled()) << "another try is possible";
        EXPECT_TRUE(page.field().isEnabled());
        EXPECT_EQ(page.button().text(), lockUnlockTitle);
        EXPECT_FALSE(page.spinner().isVisible());
    }
}

TEST(LockViewTest, AScreenReaderHearsTheFieldAndTheButtonAndWhyATryFailed) {
    using testing::Heard;
    LockedPage page;
    page.view.show();
    page.field().setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(testing::spinUntil([&] { return page.field().hasFocus(); }));
    std::vector<Heard> stops;
    const std::vector<QWidget*> walked = testing::walkFocusChain(false, [](QWidget*) {});
    for (QWidget* stop : walked) {
        stops.push_back(testing::heard(stop));
    }
    EXPECT_EQ(stops, (std::vector<Heard>{{"Password", "text field", ""},
                                         {"Unlock", "button", ""},
                                         {"Password", "text field", ""}}));

    page.sendHeld(QStringLiteral("guess"));
    EXPECT_EQ(testing::heard(&page.field()), (Heard{"Password", "text field", "disabled"}));
    EXPECT_EQ(testing::heard(&page.button()), (Heard{lockCheckingTitle, "button", "disabled"}));
    ASSERT_TRUE(page.release());
    // Heard once, as it shows: the field the keyboard comes back to does not say it again.
    EXPECT_EQ(testing::heardAnswer(&page.message()).toStdString(), lockWrongPassword.toStdString());
    EXPECT_TRUE(page.field().isEnabled());
    EXPECT_FALSE(testing::heardDescription(&page.field()).contains(lockWrongPassword))
        << testing::heardDescription(&page.field()).toStdString();
    EXPECT_FALSE(testing::heard(&page.field()).name.contains(lockWrongPassword));
}

/// Counts the times a widget starts showing: each is told to a screen reader.
class ShowingsCount final : public QObject {
public:
    explicit ShowingsCount(QWidget& widget) : QObject(&widget) { widget.installEventFilter(this); }
    int showings = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        showings += event->type() == QEvent::Show ? 1 : 0;
        return false;
    }
};

/// A refusal answers its try: the panel closed, it is over, and the panel opened again does not
/// show it for a moment (a screen reader would say "notification" for it, its words already gone).
TEST(LockViewTest, ARefusalEndsWithThePanel) {
    LockedPage page;
    page.view.show();
    page.sendHeld(QStringLiteral("guess"));
    ASSERT_TRUE(page.release());
    ASSERT_EQ(page.complaint(), lockWrongPassword);
    auto* count = new ShowingsCount(page.message());
    page.view.hide();
    page.view.show();
    ASSERT_TRUE(testing::spinUntil([&] { return page.view.isVisible(); }));
    EXPECT_EQ(count->showings, 0);
    EXPECT_EQ(testing::heardAnswer(&page.message()), "(not shown)");

    // The next refusal is heard.
    page.sendHeld(QStringLiteral("guess again"));
    ASSERT_TRUE(page.release());
    EXPECT_EQ(count->showings, 1);
    EXPECT_EQ(testing::heardAnswer(&page.message()), lockWrongPassword);
}

TEST(LockViewTest, TheButtonKeepsItsWidthAndPlaceWhileChecking) {
    LockedPage page;
    page.view.show();
    testing::waitUntilSettled(page.view);
    const QRect before = page.button().geometry();
    page.sendHeld(QStringLiteral("guess"));
    testing::waitUntilSettled(page.view);
    EXPECT_EQ(page.button().geometry(), before);
    EXPECT_NEAR(before.center().x(), page.view.width() / 2, 1) << "the button stays centred";
    // The spinner stands left of the button, clear of it.
    EXPECT_LT(page.spinner().geometry().right(), before.left());
    EXPECT_GT(page.spinner().geometry().left(), 24);
}

TEST(LockViewTest, ReturnStartsTheUnlockLikeTheButton) {
    LockedPage page;
    QSignalSpy spy(&page.view, &LockView::answered);
    page.field().setText(QStringLiteral("guess"));
    QTest::keyClick(&page.field(), Qt::Key_Return);
    ASSERT_TRUE(testing::spinUntil([&] { return spy.count() == 1; }));
    EXPECT_EQ(page.auth->asked(), QStringList{QStringLiteral("guess")});

    page.field().setText(QStringLiteral("secret"));
    QTest::keyClick(&page.view, Qt::Key_Enter);
    ASSERT_TRUE(testing::spinUntil([&] { return spy.count() == 2; }));
    EXPECT_FALSE(page.lock.locked());
    EXPECT_TRUE(page.complaint().isEmpty()) << "an accepted password clears the earlier complaint";
}

TEST(LockViewTest, AnEmptyFieldAsksNothingAndAttemptsDoNotOverlap) {
    LockedPage page;
    QTest::mouseClick(&page.button(), Qt::LeftButton);
    QTest::keyClick(&page.field(), Qt::Key_Return);
    QTest::keyClick(&page.view, Qt::Key_Enter);
    ioPool().waitForDone();
    testing::deliverPosted();
    EXPECT_TRUE(page.auth->asked().isEmpty());

    // While the first check runs, Enter on the page starts no second one.
    page.sendHeld(QStringLiteral("guess"));
    page.field().setText(QStringLiteral("secret"));
    QTest::keyClick(&page.view, Qt::Key_Enter);
    ASSERT_TRUE(page.release());
    ioPool().waitForDone();
    EXPECT_EQ(page.auth->asked(), QStringList{QStringLiteral("guess")});
    EXPECT_TRUE(page.lock.locked());
}

/// The widget as drawn on the panel: over the panel's opaque surface (the view alone fills no
/// background of its own).
QImage lockOnPanel(QWidget& widget) {
    return testing::drawnOver(widget, Theme::surfaceOf(QApplication::palette(), ThemeColor::panel));
}

TEST(LockViewTest, ComplaintsAreLegibleRedAndGoneWhenThePageIsShownAnew) {
    testing::inLightAndDark([](Appearance appearance) {
        SCOPED_TRACE(testing::appearanceName(appearance).toStdString());
        LockedPage page;
        page.view.show();
        testing::waitUntilSettled(page.view);
        testing::keepGrab(lockOnPanel(page.view), QStringLiteral("lock-page"), appearance);

        page.sendHeld(QStringLiteral("guess"));
        testing::keepGrab(lockOnPanel(page.view), QStringLiteral("lock-page-checking"), appearance);
        ASSERT_TRUE(page.release());
        ASSERT_EQ(page.complaint(), lockWrongPassword);
        testing::keepGrab(lockOnPanel(page.view), QStringLiteral("lock-page-wrong"), appearance);

        // As painted on the panel: legible, and red rather than a grey.
        const QColor surface = Theme::surfaceOf(QApplication::palette(), ThemeColor::panel);
        const QColor ink = testing::inkOf(lockOnPanel(page.message()), surface);
        EXPECT_GE(Theme::contrast(ink, surface), 4.5);
        EXPECT_GT(ink.red(), ink.green() + 80);
        EXPECT_GT(ink.red(), ink.blue() + 80);
        EXPECT_GE(ink.hsvSaturationF(), 0.5);

        // The panel closes and opens again later: the complaint is over, and a password typed
        // meanwhile but not sent did not wait in the closed panel.
        page.field().setText(QStringLiteral("half-typ"));
        page.view.hide();
        page.view.show();
        EXPECT_TRUE(page.complaint().isEmpty());
        EXPECT_TRUE(page.field().text().isEmpty());
        EXPECT_EQ(page.auth->asked(), QStringList{QStringLiteral("guess")});
    });
}

/// While the system checks the password, the button says so at 4.5:1 on its faded fill, in
/// light and dark.
TEST(LockViewTest, TheRunningCheckReadsOnItsButton) {
    testing::inLightAndDark([](Appearance appearance) {
        SCOPED_TRACE(testing::appearanceName(appearance).toStdString());
        LockedPage page;
        page.view.show();
        testing::waitUntilSettled(page.view);
        page.sendHeld(QStringLiteral("guess"));
        ASSERT_EQ(page.button().text(), lockCheckingTitle);
        const auto read =
            testing::readText(page.view, page.button(), lockCheckingTitle,
                              Theme::surfaceOf(QApplication::palette(), ThemeColor::panel));
        ASSERT_TRUE(read.has_value());
        EXPECT_GE(read->contrast, 4.5)
            << read->ink.name().toStdString() << " on " << read->surface.name().toStdString();
        testing::keepGrab(lockOnPanel(page.view), QStringLiteral("status-text-lock-checking"),
                          appearance);
        ASSERT_TRUE(page.release());
    });
}

TEST(LockViewTest, AComplaintFollowsASwitchBetweenLightAndDark) {
    for (const Appearance from : {Appearance::light, Appearance::dark}) {
        const Appearance to = from == Appearance::light ? Appearance::dark : Appearance::light;
        testing::ScopedAppearance before(from);
        LockedPage page;
        page.view.show();
        ASSERT_TRUE(page.send(QStringLiteral("guess")));
        testing::ScopedAppearance after(to);
        testing::waitUntilSettled(page.view);
        const QColor surface = Theme::surfaceOf(QApplication::palette(), ThemeColor::panel);
        const QColor ink = testing::inkOf(lockOnPanel(page.message()), surface);
        EXPECT_GE(Theme::contrast(ink, surface), 4.5) << testing::appearanceName(to).toStdString();
    }
}

TEST(LockViewTest, UnlockIsALargeDefaultButtonFilledWithTheAccent) {
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        QApplication::setPalette(appearancePalette(appearance));
        LockedPage page;
        page.view.show();
        testing::waitUntilSettled(page.view);
        QPushButton& button = page.button();
        EXPECT_TRUE(button.isDefault());
        EXPECT_GE(button.height(), 28);
        EXPECT_GE(button.width(), 120);
        const QImage image = button.grab().toImage();
        // The fill away from the title and the rounded corners.
        const QColor fill = image.pixelColor(6, image.height() / 2);
        const QColor accent = Theme::accent(AccentUse::mark, ThemeColor::panel);
        EXPECT_NEAR(fill.red(), accent.red(), 3) << static_cast<int>(appearance);
        EXPECT_NEAR(fill.green(), accent.green(), 3);
        EXPECT_NEAR(fill.blue(), accent.blue(), 3);
    }
    QApplication::setPalette(QApplication::style()->standardPalette());
}

TEST(LockViewTest, TheHintWrapsCentredInANarrowPanel) {
    LockedPage page;
    page.view.resize(200, 400);
    page.view.show();
    bool found = false;
    for (QLabel* label : page.view.findChildren<QLabel*>()) {
        if (label->text().startsWith(QStringLiteral("Unlock with your password"))) {
            found = true;
            EXPECT_TRUE(label->wordWrap());
            EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
            // The page is as narrow as its button row allows; the hint keeps 24 px each side
            // and takes more than one line.
            EXPECT_LE(label->width(), page.view.width() - 48);
            EXPECT_GT(label->height(), label->fontMetrics().height() * 3 / 2);
        }
    }
    EXPECT_TRUE(found);
}

// ---- The lock page in the running application ----

struct NoHotKeyForTheLock final : HotKeyGrabber {
    bool available() const override { return false; }
    bool grab(KeyChord) override { return false; }
    void release(KeyChord) override {}
};

/// The application over fakes, with one project, whose computer the test sends to sleep and
/// wakes, and whose owner's password is "secret".
struct LockedApp {
    testing::FakeStatusItem* tray = nullptr;
    std::shared_ptr<testing::FakeSleepWatcher> sleep =
        std::make_shared<testing::FakeSleepWatcher>();
    std::shared_ptr<testing::FakeOwnerAuth> auth = std::make_shared<testing::FakeOwnerAuth>();
    std::unique_ptr<CorvaneApp> app;

    LockedApp() {
        CorvaneApp::Platform platform;
        platform.defaults = std::make_shared<testing::MemoryDefaults>();
        platform.secrets = std::make_shared<testing::MemorySecretStore>();
        platform.makeStatusItem = [this] {
            auto icon = std::make_unique<testing::FakeStatusItem>();
            icon->host = true;
            tray = icon.get();
            return icon;
        };
        platform.makeHotKeyGrabber = [] { return std::make_unique<NoHotKeyForTheLock>(); };
        platform.trayGrace = std::chrono::milliseconds(0);
        platform.folder = std::make_shared<testing::MemoryDataFolder>();
        platform.loginItem = std::make_shared<testing::FakeLoginItem>();
        platform.monitorServices = [this] {
            Monitor::Services services;
            services.notifications = std::make_shared<testing::FakeDesktopNotifications>();
            services.sleepWatcher = sleep;
            services.ownerAuth = auth;
            services.agentConnector = std::make_shared<testing::FakeAgentClient>();
            services.makePoller = [](const QUuid& project, const std::string&,
                                     fernhold::TokenAccess access) {
                auto api = std::make_shared<testing::FakeHetznerClient>(access);
                return std::make_shared<ProjectPoller>(project, access, api, nullptr);
            };
            return services;
        };
        ProjectStore stored(platform.defaults, Keychain(platform.secrets), nullptr);
        testing::resultOf(stored.add("Shop", "token-Shop", fernhold::TokenAccess::readOnly));
        app = std::make_unique<CorvaneApp>(std::move(platform));
        app->launch();
        app->settings().modify([](AppSettings& s) { s.lockWithTouchID = true; });
    }
    ~LockedApp() {
        auth->gate.open();
        app.reset();
        // What the monitor started on its pool ends before the fakes go.
        ioPool().waitForDone();
        testing::deliverPosted();
    }

    QWidget& panel() { return app->statusBar()->panel(); }
    /// A click on the tray item: the panel opens and takes the keyboard.
    bool open() {
        app->statusBar()->show();
        panel().activateWindow();
        QApplication::setActiveWindow(&panel());
        const bool active = QTest::qWaitForWindowActive(&panel(), testing::patienceMs);
        testing::waitUntilSettled(panel());
        return active;
    }
    QString focusName() const {
        QWidget* focus = QApplication::focusWidget();
        return focus == nullptr ? QStringLiteral("(none)") : focus->objectName();
    }
    /// Types as the user does: into whatever has the keyboard.
    void typeIn(const QString& text) {
        QTest::keyClicks(static_cast<QWidget*>(nullptr), text);
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
    }
};

TEST(LockViewTest, TheFieldHasTheKeyboardWheneverThePanelShowsTheLockPage) {
    struct Case {
        const char* name;
        bool panelOpenAtSleep;
    };
    const Case cases[] = {
        {"panel closed while the computer sleeps", false},
        {"panel left open when the computer sleeps", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LockedApp world;
        if (c.panelOpenAtSleep) {
            ASSERT_TRUE(world.open());
        }
        world.sleep->sleep();
        world.sleep->wake();
        ASSERT_TRUE(world.app->findChild<Monitor*>()->locked());
        ASSERT_TRUE(world.open());
        EXPECT_EQ(world.focusName(), QStringLiteral("passwordField"));
        // A screen reader says where the keyboard came: into the page named by its title, once.
        EXPECT_EQ(testing::heardPanesAround(QApplication::focusWidget()),
                  QStringList{QStringLiteral("Corvane is locked")});

        world.typeIn(QStringLiteral("guess"));
        ASSERT_TRUE(testing::spinUntil([&] { return !world.auth->asked().isEmpty(); }));
        EXPECT_EQ(world.auth->asked(), QStringList{QStringLiteral("guess")});
        auto* message = part<QLabel>(world.panel(), "lockMessage");
        ASSERT_NE(message, nullptr);
        ASSERT_TRUE(testing::spinUntil([&] { return message->isVisible(); }));
        EXPECT_EQ(message->text(), lockWrongPassword);
        EXPECT_EQ(world.focusName(), QStringLiteral("passwordField")) << "after the answer";

        // Closed and opened again: the complaint is gone and the field has the keyboard.
        world.app->statusBar()->close();
        ASSERT_TRUE(world.open());
        EXPECT_FALSE(message->isVisible());
        EXPECT_EQ(world.focusName(), QStringLiteral("passwordField")) << "after reopening";

        world.typeIn(QStringLiteral("secret"));
        ASSERT_TRUE(
            testing::spinUntil([&] { return !world.app->findChild<Monitor*>()->locked(); }));
    }
}

}  // namespace
}  // namespace corvane
