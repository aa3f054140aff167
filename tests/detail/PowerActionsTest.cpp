// The server page's power menu and power box over a monitor of fake clients: the offered
// actions, the question, the outcomes by kind of failure, Cancel while sending, Escape before
// back, read-only projects, and grabs of the box asking and reported.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMetaEnum>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>
#include <memory>

#include "core/MonitorFixture.h"
#include "corvane/detail/PowerBox.h"
#include "corvane/detail/PowerMenu.h"
#include "corvane/detail/PowerTexts.h"
#include "corvane/detail/ServerDetailView.h"
#include "corvane/detail/ServerPageState.h"
#include "corvane/kit/AppActions.h"
#include "corvane/kit/FocusRing.h"
#include "corvane/kit/Theme.h"
#include "corvane/shell/app/MonitorServerPageModel.h"
#include "fernhold/client/HTTPTransport.h"
#include "fernhold/client/HetznerError.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/FocusChain.h"
#include "support/ui/Heard.h"
#include "support/ui/Parts.h"
#include "support/ui/Settle.h"

namespace corvane::testing {
namespace {

using fernhold::PowerAction;
using fernhold::ServerStatus;

constexpr std::int64_t powerServerID = 7;

class PowerActionsTest : public MonitorFixture {
protected:
    void TearDown() override {
        page.reset();
        model.reset();
        MonitorFixture::TearDown();
    }

    /// A project with one server in this status; the page opens on it, shown and active.
    ServerDetailView& open(ServerStatus status,
                           fernhold::TokenAccess access = fernhold::TokenAccess::readWrite) {
        project = addProject("Shop", access);
        server = cannedServer(powerServerID, "web-1", status);
        api(project).setServers({server});
        start();
        model = std::make_unique<MonitorServerPageModel>(*monitor, actions, clock);
        ServerDetailView::Inputs inputs;
        for (const Project& each : store->projects()) {
            if (each.id == project) {
                inputs.project = each;
            }
        }
        inputs.server = server;
        inputs.back = [this] { ++backs; };
        page = std::make_unique<ServerDetailView>(*model, actions, std::move(inputs));
        page->resize(390, 600);
        page->show();
        page->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(page.get(), testing::patienceMs));
        return *page;
    }
    PowerMenu& menu() { return *page->findChild<PowerMenu*>(); }
    PowerBox& box() { return *page->findChild<PowerBox*>(); }
    bool boxShown() { return part(*page, "powerControls")->isVisible(); }
    /// The menu's entries as the user sees them: titles, "—" for the divider, "!" after a
    /// destructive one.
    QStringList entries() {
        QStringList out;
        for (QAction* action : menu().menu()->actions()) {
            out << (action->isSeparator()
                        ? QStringLiteral("—")
                        : action->text() + (action->property("destructive").toBool()
                                                ? QStringLiteral("!")
                                                : QString()));
        }
        return out;
    }
    void pick(const QString& title) {
        for (QAction* action : menu().menu()->actions()) {
            if (action->text() == title) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no entry " << title.toStdString();
    }

    QUuid project;
    fernhold::Server server;
    AppActions actions;
    std::unique_ptr<MonitorServerPageModel> model;
    std::unique_ptr<ServerDetailView> page;
    int backs = 0;
};

TEST_F(PowerActionsTest, TheMenuOffersWhatTheStatusAllows) {
    struct Case {
        ServerStatus status;
        QStringList entries;
        bool enabled;
        QString transition;  // the box's hourglass line; empty: the box is hidden
    };
    for (const Case& c : {
             Case{ServerStatus::running,
                  {"Shut Down", "Reboot", "—", "Power Off!", "Reset!"},
                  true,
                  {}},
             Case{ServerStatus::off, {"Start"}, true, {}},
             Case{ServerStatus::starting, {}, false, QStringLiteral("Starting…")},
         }) {
        SCOPED_TRACE(std::string(fernhold::rawValue(c.status)));
        TearDown();
        SetUp();
        open(c.status);
        EXPECT_EQ(entries(), c.entries);
        EXPECT_EQ(menu().isEnabled(), c.enabled);
        EXPECT_EQ(menu().toolTip(), "Power");
        EXPECT_EQ(menu().size(), QSize(28, 28));
        EXPECT_EQ(boxShown(), !c.transition.isEmpty());
        if (!c.transition.isEmpty()) {
            EXPECT_TRUE(part<QLabel>(box(), "powerTransition")->isVisible());
            EXPECT_EQ(part<QLabel>(box(), "powerTransition")->text(), c.transition);
        }
    }
}

TEST_F(PowerActionsTest, PickingAsksAndNothingIsSentUntilConfirmed) {
    open(ServerStatus::running);
    pick(QStringLiteral("Power Off"));
    ASSERT_TRUE(boxShown());
    EXPECT_EQ(part<QLabel>(box(), "powerQuestion")->text(), "Power Off web-1?");
    // The question is heard as it opens, whichever button takes the keyboard.
    EXPECT_EQ(heardAnswer(part<QLabel>(box(), "powerQuestion")), "Power Off web-1?");
    EXPECT_EQ(part<QLabel>(box(), "powerDetail")->text(),
              "Cuts power at once, like pulling the plug. Unsaved data can be lost.");
    EXPECT_EQ(part<QPushButton>(box(), "powerConfirm")->text(), "Power Off");
    EXPECT_TRUE(part<QPushButton>(box(), "powerConfirm")->isEnabled());
    EXPECT_FALSE(part(box(), "powerSpinner")->isVisible());
    // The destructive button is red.
    const QImage button = part<QPushButton>(box(), "powerConfirm")->grab().toImage();
    const QColor middle = button.pixelColor(4, button.height() / 2);
    EXPECT_EQ(middle.rgb(), Theme::red().rgb());
    EXPECT_EQ(api(project).count(Endpoint::power), 0);
    // A screen reader hears both buttons, the confirming one with the question it answers.
    EXPECT_EQ(testing::heard(part<QPushButton>(box(), "powerCancel")),
              (testing::Heard{"Cancel", "button", ""}));
    EXPECT_EQ(testing::heard(part<QPushButton>(box(), "powerConfirm")),
              (testing::Heard{"Power Off", "button", ""}));
    EXPECT_EQ(testing::heardDescription(part<QPushButton>(box(), "powerConfirm")).toStdString(),
              "Power Off web-1? Cuts power at once, like pulling the plug. Unsaved data can be "
              "lost.");

    // Cancel closes the question; nothing was sent.
    QTest::mouseClick(part<QPushButton>(box(), "powerCancel"), Qt::LeftButton);
    EXPECT_FALSE(page->state().confirming());
    EXPECT_FALSE(boxShown());
    EXPECT_EQ(api(project).count(Endpoint::power), 0);
}

TEST_F(PowerActionsTest, TheOutcomeSaysWhatHappened) {
    struct Case {
        const char* name;
        std::exception_ptr failure;  // none: accepted
        QString message;
    };
    const std::vector<Case> cases{
        {"accepted", nullptr, "Reboot sent. The status updates in a few seconds."},
        {"refused", std::make_exception_ptr(fernhold::HetznerError::api(423, "locked", "busy")),
         "Hetzner refused: locked."},
        {"write not allowed",
         std::make_exception_ptr(fernhold::HetznerError::writeNotAllowed("/servers/7")),
         "Could not send reboot."},
        {"transport",
         std::make_exception_ptr(
             fernhold::TransportError(fernhold::TransportError::Kind::cannotConnect, "offline")),
         "Could not reach Hetzner."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        open(ServerStatus::running);
        if (c.failure) {
            api(project).fail(Endpoint::power, c.failure);
        }
        pick(QStringLiteral("Reboot"));
        QTest::mouseClick(part<QPushButton>(box(), "powerConfirm"), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return page->state().powerMessage().has_value(); }));
        EXPECT_EQ(*page->state().powerMessage(), c.message);
        EXPECT_EQ(part<QLabel>(box(), "powerMessage")->text(), c.message);
        // Heard as it is given, the keyboard staying where it is.
        EXPECT_EQ(heardEcho(&box()), c.message);
        EXPECT_FALSE(page->state().confirming());
        EXPECT_FALSE(page->state().powering());
        EXPECT_TRUE(boxShown());
        ASSERT_EQ(api(project).count(Endpoint::power), 1);
        EXPECT_EQ(api(project).calls(Endpoint::power)[0].action, PowerAction::reboot);
        // The next pick clears the message.
        pick(QStringLiteral("Shut Down"));
        EXPECT_FALSE(page->state().powerMessage());
        EXPECT_FALSE(part<QLabel>(box(), "powerMessage")->isVisible());
    }
    // Without a poller the monitor answers "invalid response": a provider error.
    EXPECT_EQ(
        powertexts::message(PowerAction::powerOff,
                            std::make_exception_ptr(fernhold::HetznerError::invalidResponse())),
        "Could not send power off.");
}

TEST_F(PowerActionsTest, CancelWhileSendingStillGetsTheMessage) {
    open(ServerStatus::running);
    api(project).hold(Endpoint::power);
    pick(QStringLiteral("Reset"));
    QTest::mouseClick(part<QPushButton>(box(), "powerConfirm"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return api(project).waiting(Endpoint::power) == 1; }));
    EXPECT_TRUE(page->state().powering());
    EXPECT_FALSE(part<QPushButton>(box(), "powerConfirm")->isEnabled());
    EXPECT_TRUE(part(box(), "powerSpinner")->isVisible());
    // Another pick while it runs asks, but cannot send a second request.
    pick(QStringLiteral("Reboot"));
    EXPECT_EQ(part<QLabel>(box(), "powerQuestion")->text(), "Reboot web-1?");
    EXPECT_FALSE(part<QPushButton>(box(), "powerConfirm")->isEnabled());
    QTest::mouseClick(part<QPushButton>(box(), "powerConfirm"), Qt::LeftButton);

    ASSERT_TRUE(part<QPushButton>(box(), "powerCancel")->isEnabled());
    QTest::mouseClick(part<QPushButton>(box(), "powerCancel"), Qt::LeftButton);
    EXPECT_FALSE(page->state().confirming());
    api(project).release(Endpoint::power);
    ASSERT_TRUE(spinUntil([&] { return page->state().powerMessage().has_value(); }));
    EXPECT_EQ(*page->state().powerMessage(), "Reset sent. The status updates in a few seconds.");
    EXPECT_FALSE(page->state().powering());
    EXPECT_EQ(api(project).count(Endpoint::power), 1);
    // The question closed before the answer came: heard once the box shows it.
    EXPECT_EQ(heardEcho(&box()), "Reset sent. The status updates in a few seconds.");
}

// The outcome answers the action: heard as it is given, it ends with the page. The page shown
// again (the panel closed and opened once more) still shows the line, which a review reads, but
// does not say it again; the next outcome is heard.
TEST_F(PowerActionsTest, TheOutcomeIsHeardOnceAndNotAgainWhenThePageShowsAgain) {
    open(ServerStatus::running);
    const QString sent = QStringLiteral("Reboot sent. The status updates in a few seconds.");
    pick(QStringLiteral("Reboot"));
    QTest::mouseClick(part<QPushButton>(box(), "powerConfirm"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return page->state().powerMessage().has_value(); }));
    EXPECT_EQ(heardEcho(&box()), sent);

    page->hide();
    page->show();
    ASSERT_TRUE(spinUntil([&] { return page->isVisible(); }));
    auto* line = part<QLabel>(box(), "powerMessage");
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), sent);
    EXPECT_EQ(heard(line).name, sent);
    // Nothing that shows again says it as it shows.
    EXPECT_TRUE(heardAnswer(line).startsWith(QStringLiteral("(not told")))
        << heardAnswer(line).toStdString();
    EXPECT_EQ(heardEcho(&box()), "(not shown)");
    // A poll, which refreshes the box, says nothing of it either.
    Q_EMIT page->state().serverChanged();
    EXPECT_EQ(heardEcho(&box()), "(not shown)");

    pick(QStringLiteral("Shut Down"));
    QTest::mouseClick(part<QPushButton>(box(), "powerConfirm"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return page->state().powerMessage().has_value(); }));
    EXPECT_EQ(heardEcho(&box()), "Shut Down sent. The status updates in a few seconds.");
}

TEST_F(PowerActionsTest, EscapeClosesTheQuestionBeforeItGoesBack) {
    open(ServerStatus::running);
    pick(QStringLiteral("Shut Down"));
    ASSERT_TRUE(page->state().confirming());
    QTest::keyClick(page.get(), Qt::Key_Escape);
    EXPECT_FALSE(page->state().confirming());
    EXPECT_EQ(backs, 0);
    QTest::keyClick(page.get(), Qt::Key_Escape);
    EXPECT_EQ(backs, 1);
}

/// The widget with the keyboard, by object name.
std::string powerKeyboardAt() {
    return focusChainName(QApplication::focusWidget()).toStdString();
}

/// A key pressed where the keyboard is, as the user does.
void pressPowerKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers);
}

/// By keys alone: Tab to the power button, Return, then Down until "Reboot" is the menu's
/// active entry, and Return on it. The menu runs a loop of its own: its keys are pressed from
/// inside it. The page's window is active again once the menu closed, as the desktop makes it
/// (the offscreen platform does not by itself).
void askRebootByKeys(QWidget& page) {
    for (int tab = 0; tab < 30 && powerKeyboardAt() != "PowerMenu.powerMenuButton"; ++tab) {
        pressTab();
    }
    ASSERT_EQ(powerKeyboardAt(), "PowerMenu.powerMenuButton");
    bool answered = false;
    QTimer::singleShot(0, [&answered] {
        if (spinUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); })) {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            for (int down = 0; down < 8 && (menu->activeAction() == nullptr ||
                                            menu->activeAction()->text() != "Reboot");
                 ++down) {
                QTest::keyClick(menu, Qt::Key_Down);
            }
            QTest::keyClick(menu, Qt::Key_Return);
        }
        answered = true;
    });
    pressPowerKey(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&answered] { return answered; }));
    ASSERT_TRUE(spinUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page, testing::patienceMs));
}

TEST_F(PowerActionsTest, TheKeyboardMovesIntoTheQuestionAndEveryKeyPressesItsButtons) {
    for (const char* button : {"powerCancel", "powerConfirm"}) {
        for (const auto& [key, modifiers] : std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
                 {Qt::Key_Return, Qt::NoModifier},
                 {Qt::Key_Enter, Qt::KeypadModifier},
                 {Qt::Key_Space, Qt::NoModifier}}) {
            SCOPED_TRACE(std::string(button) + ", key " +
                         QMetaEnum::fromType<Qt::Key>().valueToKey(key));
            TearDown();
            SetUp();
            open(ServerStatus::running);
            api(project).hold(Endpoint::power);
            askRebootByKeys(*page);
            ASSERT_EQ(page->state().confirming(), PowerAction::reboot);
            EXPECT_EQ(part<QLabel>(box(), "powerQuestion")->text(), "Reboot web-1?");
            // The keyboard is in the question, on the button that changes nothing, ringed.
            EXPECT_EQ(powerKeyboardAt(), "QPushButton.powerCancel");
            EXPECT_TRUE(focusring::shown(QApplication::focusWidget()));
            const bool confirms = std::string(button) == "powerConfirm";
            if (confirms) {
                pressTab();
                ASSERT_EQ(powerKeyboardAt(), "ProminentButton.powerConfirm");
            }
            pressPowerKey(key, modifiers);
            if (!confirms) {
                EXPECT_FALSE(page->state().confirming());
                EXPECT_FALSE(boxShown());
                EXPECT_EQ(api(project).count(Endpoint::power), 0);
                // Back where the question was asked from; the next Return opens the menu again.
                EXPECT_EQ(powerKeyboardAt(), "PowerMenu.powerMenuButton");
                askRebootByKeys(*page);
                EXPECT_EQ(page->state().confirming(), PowerAction::reboot);
                continue;
            }
            ASSERT_TRUE(spinUntil([&] { return api(project).waiting(Endpoint::power) == 1; }));
            EXPECT_EQ(api(project).calls(Endpoint::power)[0].action, PowerAction::reboot);
            // The pressed button is off while the request runs: the keyboard stays in the
            // question, on Cancel.
            EXPECT_EQ(powerKeyboardAt(), "QPushButton.powerCancel");
            api(project).release(Endpoint::power);
            ASSERT_TRUE(spinUntil([&] { return page->state().powerMessage().has_value(); }));
            EXPECT_EQ(api(project).count(Endpoint::power), 1);
            EXPECT_EQ(powerKeyboardAt(), "PowerMenu.powerMenuButton");
        }
    }
}

TEST_F(PowerActionsTest, EscapeInTheQuestionCancelsItWithoutSending) {
    open(ServerStatus::running);
    askRebootByKeys(*page);
    ASSERT_EQ(powerKeyboardAt(), "QPushButton.powerCancel");
    pressTab();
    ASSERT_EQ(powerKeyboardAt(), "ProminentButton.powerConfirm");
    pressPowerKey(Qt::Key_Escape);
    EXPECT_FALSE(page->state().confirming());
    EXPECT_FALSE(boxShown());
    EXPECT_EQ(backs, 0);
    EXPECT_EQ(powerKeyboardAt(), "PowerMenu.powerMenuButton");
    // Nothing went out, not even later.
    EXPECT_TRUE(deliverPosted());
    EXPECT_EQ(api(project).count(Endpoint::power), 0);
    // The next Escape goes back.
    pressPowerKey(Qt::Key_Escape);
    EXPECT_EQ(backs, 1);
}

TEST_F(PowerActionsTest, GrabOfTheQuestionReachedByKeyboard) {
    open(ServerStatus::running);
    askRebootByKeys(*page);
    ASSERT_EQ(powerKeyboardAt(), "QPushButton.powerCancel");
    ASSERT_TRUE(waitUntilSettled(*page));
    keepGrab(page->grab().toImage(), QStringLiteral("power-question-by-keys"), Appearance::light);
    pressTab();
    ASSERT_TRUE(waitUntilSettled(*page));
    keepGrab(page->grab().toImage(), QStringLiteral("power-question-by-keys-confirm"),
             Appearance::light);
}

TEST_F(PowerActionsTest, AReadOnlyProjectShowsNeitherMenuNorBox) {
    open(ServerStatus::starting, fernhold::TokenAccess::readOnly);
    EXPECT_FALSE(part(*page, "powerMenu")->isVisible());
    EXPECT_FALSE(boxShown());
    // Escape goes straight back.
    QTest::keyClick(page.get(), Qt::Key_Escape);
    EXPECT_EQ(backs, 1);
}

TEST_F(PowerActionsTest, GrabsOfTheMenuAndTheBoxAskingAndReported) {
    open(ServerStatus::running);
    std::vector<QImage> grabs;
    inLightAndDark([&](Appearance appearance) {
        auto save = [&](const QImage& image, const char* name) {
            ASSERT_FALSE(image.isNull());
            grabs.push_back(image);
            keepGrab(image, QString::fromLatin1(name), appearance);
        };
        page->state().setPowerMessage(std::nullopt);
        pick(QStringLiteral("Reset"));
        EXPECT_TRUE(waitUntilSettled(*page));
        save(page->grab(QRect(0, 0, page->width(), 260)).toImage(), "power-asking");
        menu().menu()->popup(page->mapToGlobal(QPoint(200, 40)));
        EXPECT_TRUE(waitUntilSettled(*menu().menu()));
        save(menu().menu()->grab().toImage(), "power-menu");
        menu().menu()->hide();
        page->state().setConfirming(std::nullopt);
        page->state().setPowerMessage(
            QStringLiteral("Reboot sent. The status updates in a few seconds."));
        EXPECT_TRUE(waitUntilSettled(*page));

        // The box holds the message alone: no room is left for the closed question.
        EXPECT_LT(box().height(), 60);
        save(page->grab(QRect(0, 0, page->width(), 260)).toImage(), "power-reported");
    });
    ASSERT_EQ(grabs.size(), 6u);
    EXPECT_NE(grabs[0], grabs[3]);
    EXPECT_NE(grabs[0], grabs[2]);
}

}  // namespace
}  // namespace corvane::testing
