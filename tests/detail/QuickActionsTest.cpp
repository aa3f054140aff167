// The server page's quick actions and environment menu: SSH addresses (and the ones refused),
// copied addresses, the console address, what the page says when the desktop refuses one, the
// Alerts tile, the environment label and its entries, and grabs in light and dark.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QUrl>
#include <QtTest/QTest>

#include <array>
#include <memory>
#include <vector>

#include "corvane/core/SettingsPage.h"
#include "corvane/detail/EnvironmentMenu.h"
#include "corvane/detail/QuickActions.h"
#include "corvane/detail/QuickAddresses.h"
#include "corvane/detail/ServerDetailView.h"
#include "corvane/detail/ServerPageState.h"
#include "corvane/kit/EnvironmentBadge.h"
#include "corvane/kit/LinkOpener.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/DrawnTexts.h"
#include "support/ui/Heard.h"
#include "support/ui/Parts.h"
#include "support/ui/ServerPageFixture.h"
#include "support/ui/Settle.h"
#include "support/ui/StandInOpener.h"

namespace corvane::testing {
namespace {

fernhold::PublicNet::Address quickAddressOf(const char* ip) {
    fernhold::PublicNet::Address address;
    address.ip = ip;
    return address;
}

class QuickActionsTest : public ::testing::Test {
protected:
    ServerDetailView& open() {
        ServerDetailView::Inputs inputs;
        inputs.project = world.project;
        inputs.server = world.server;
        page = std::make_unique<ServerDetailView>(world.model, world.actions, std::move(inputs));
        view = page.get();
        view->resize(390, 700);
        view->show();
        return *view;
    }
    QuickActions& row() { return *view->findChild<QuickActions*>(); }
    /// A tile of the row, found by its object name as the row names them.
    QuickActionTile& tile(QuickActions::Tile which) {
        static constexpr std::array<const char*, 5> names{"sshTile", "ipv4Tile", "ipv6Tile",
                                                          "alertsTile", "consoleTile"};
        return *part<QuickActionTile>(row(), names[static_cast<std::size_t>(which)]);
    }
    EnvironmentMenu& environment() { return *view->findChild<EnvironmentMenu*>(); }
    /// The tag the environment menu's badge draws; empty while the badge is hidden.
    QString environmentTag() {
        auto* badge = part<EnvironmentBadge>(environment(), "environmentBadge");
        if (badge == nullptr || !badge->isVisibleTo(&environment())) {
            return QString();
        }
        const std::vector<DrawnText> texts = drawnTexts(*badge);
        return texts.size() == 1 ? texts.front().text
                                 : QStringLiteral("(%1 texts)").arg(texts.size());
    }
    /// The server's public addresses as the next poll brings them.
    void addresses(std::optional<const char*> ipv4, std::optional<const char*> ipv6) {
        fernhold::Server server = world.server;
        server.publicNet.ipv4.reset();
        server.publicNet.ipv6.reset();
        if (ipv4) {
            server.publicNet.ipv4 = quickAddressOf(*ipv4);
        }
        if (ipv6) {
            server.publicNet.ipv6 = quickAddressOf(*ipv6);
        }
        world.server = server;
        world.client->setServers({server});
    }

    ServerPageWorld world;
    std::unique_ptr<ServerDetailView> page;
    ServerDetailView* view = nullptr;
};

TEST_F(QuickActionsTest, SshOpensOnlyAnIPv4LiteralWithAPlainLoginName) {
    struct Case {
        const char* name;
        std::string user;
        const char* ipv4;
        QString opened;  // empty: nothing opens
        QString help;
    };
    for (const Case& c : {
             Case{"empty user is root", "", "1.2.3.4", "ssh://root@1.2.3.4", "ssh root@1.2.3.4"},
             Case{"plain user", "deploy_2.x-y", "203.0.113.7", "ssh://deploy_2.x-y@203.0.113.7",
                  "ssh deploy_2.x-y@203.0.113.7"},
             Case{"option as user", "-oProxyCommand=touch /tmp/x", "1.2.3.4", "",
                  "ssh -oProxyCommand=touch /tmp/x@1.2.3.4"},
             Case{"leading dash", "-l", "1.2.3.4", "", "ssh -l@1.2.3.4"},
             Case{"another host in the user", "a@other-host", "1.2.3.4", "",
                  "ssh a@other-host@1.2.3.4"},
             Case{"space in user", "a b", "1.2.3.4", "", "ssh a b@1.2.3.4"},
             Case{"host name instead of address", "root", "evil.example", "",
                  "ssh root@evil.example"},
             Case{"option as host", "root", "-oProxyCommand=x", "", "ssh root@-oProxyCommand=x"},
             Case{"octet above 255", "root", "1.2.3.256", "", "ssh root@1.2.3.256"},
             Case{"three parts", "root", "1.2.3", "", "ssh root@1.2.3"},
             Case{"port smuggled", "root", "1.2.3.4:2222", "", "ssh root@1.2.3.4:2222"},
         }) {
        SCOPED_TRACE(c.name);
        world.project.sshUser = c.user;
        fernhold::Server server = world.server;
        server.publicNet.ipv4 = quickAddressOf(c.ipv4);
        const std::optional<QUrl> url = quickaddresses::sshURL(world.project, server);
        EXPECT_EQ(url ? url->toString() : QString(), c.opened);
    }

    // Through the tile and the desktop: a good address opens, a bad user opens nothing.
    world.project.sshUser = "";
    addresses("1.2.3.4", std::nullopt);
    world.poll();
    open();
    EXPECT_EQ(tile(QuickActions::Tile::ssh).accessibleDescription(), "ssh root@1.2.3.4");
    EXPECT_EQ(tile(QuickActions::Tile::ssh).toolTip(), "ssh root@1.2.3.4");
    QTest::mouseClick(&tile(QuickActions::Tile::ssh), Qt::LeftButton);
    ASSERT_EQ(world.model.desktop.asked.size(), 1u);
    EXPECT_EQ(world.model.desktop.asked[0], QUrl(QStringLiteral("ssh://root@1.2.3.4")));
}

/// A desktop without a terminal for ssh addresses or without a browser: the row says so under
/// its tiles, with the command or the address to copy, and keeps saying it until something
/// opens. Nothing closes the page.
TEST_F(QuickActionsTest, WhatTheDesktopRefusesIsShownUnderTheRowToCopy) {
    world.project.sshUser = "deploy";
    world.project.consoleID = "1234567";
    addresses("203.0.113.7", std::nullopt);
    world.poll();
    open();
    QWidget* note = findPart<QWidget>(row(), "linkFailure");
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisible());
    const QString console =
        QStringLiteral("https://console.example/projects/1234567/servers/42/overview");

    struct Step {
        const char* what;
        QuickActions::Tile tile;
        bool desktopOpens;
        QUrl asked;
        std::optional<QString> said;  // none: no note
        QString shown;                // what the note offers to copy
    };
    const Step steps[] = {
        {"no terminal", QuickActions::Tile::ssh, false, QUrl("ssh://deploy@203.0.113.7"),
         LinkOpener::refusedCommandText, "ssh deploy@203.0.113.7"},
        {"no browser", QuickActions::Tile::console, false, QUrl(console),
         LinkOpener::refusedLinkText, console},
        {"the browser opens", QuickActions::Tile::console, true, QUrl(console), std::nullopt, ""},
        {"the terminal refuses again", QuickActions::Tile::ssh, false,
         QUrl("ssh://deploy@203.0.113.7"), LinkOpener::refusedCommandText,
         "ssh deploy@203.0.113.7"},
        {"the terminal opens", QuickActions::Tile::ssh, true, QUrl("ssh://deploy@203.0.113.7"),
         std::nullopt, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        world.model.desktop.opens = step.desktopOpens;
        world.model.desktop.asked.clear();
        QTest::mouseClick(&tile(step.tile), Qt::LeftButton);
        EXPECT_EQ(world.model.desktop.asked, std::vector<QUrl>{step.asked});
        EXPECT_EQ(note->isVisible(), step.said.has_value());
        EXPECT_TRUE(view->isVisible());
        if (step.said) {
            EXPECT_EQ(findPart<QLabel>(row(), "linkFailureText")->text(), *step.said);
            EXPECT_EQ(findPart<QLabel>(row(), "linkAddress")->text(), step.shown);
            EXPECT_TRUE(findPart<QLabel>(row(), "linkAddress")->textInteractionFlags() &
                        Qt::TextSelectableByMouse);
        }
    }

    // Both notes as the user sees them under the tiles; the long address stays inside the page.
    world.model.desktop.opens = false;
    for (auto [tileName, grab] :
         {std::pair{QuickActions::Tile::ssh, "quick-actions-ssh-refused"},
          std::pair{QuickActions::Tile::console, "quick-actions-console-refused"}}) {
        QTest::mouseClick(&tile(tileName), Qt::LeftButton);
        auto* shown = findPart<QLabel>(row(), "linkAddress");
        auto* said = findPart<QLabel>(row(), "linkFailureText");
        // As tall as the panel's scroll area lets the page be at the panel's width, in each
        // appearance: every line of the note has its room, nothing is cut or drawn over.
        inLightAndDark([&](Appearance appearance) {
            ASSERT_TRUE(fitToWidth(*view, 390));
            ASSERT_TRUE(spinUntil([&] {
                return note->isVisible() && shown->height() > 0 &&
                       said->height() >= said->heightForWidth(said->width()) &&
                       shown->height() >= shown->heightForWidth(shown->width());
            }));
            EXPECT_LE(note->mapTo(view, QPoint(note->width(), 0)).x(), view->width());
            QImage image = view->grab(QRect(0, 0, view->width(), 220)).toImage();
            ASSERT_FALSE(image.isNull());
            keepGrab(image, QString::fromLatin1(grab), appearance);
        });
    }
}

/// The desktop's own opener answers a moment after the click: when it fails (no terminal for
/// ssh addresses, no browser), the note comes under the tiles with the command or the address;
/// when it opens the address, nothing shows and an earlier note goes. The page stays.
TEST_F(QuickActionsTest, TheDesktopsOpenerIsHeardWhenItEnds) {
    world.project.sshUser = "deploy";
    world.project.consoleID = "1234567";
    addresses("203.0.113.7", std::nullopt);
    world.poll();
    world.model.desktop.ownOpener = true;
    open();
    const QString console =
        QStringLiteral("https://console.example/projects/1234567/servers/42/overview");
    struct Step {
        const char* what;
        QuickActions::Tile tile;
        StandInOpener::Ends ends;
        QString given;  // what the opener is given
        QString said;   // the note's line; empty: no note
        QString shown;  // what the note offers to copy
    };
    const Step steps[] = {
        {"no terminal", QuickActions::Tile::ssh, StandInOpener::Ends::refused,
         "ssh://deploy@203.0.113.7", LinkOpener::refusedCommandText, "ssh deploy@203.0.113.7"},
        {"the terminal opens", QuickActions::Tile::ssh, StandInOpener::Ends::opened,
         "ssh://deploy@203.0.113.7", "", ""},
        {"no browser", QuickActions::Tile::console, StandInOpener::Ends::refused, console,
         LinkOpener::refusedLinkText, console},
        {"the browser stays open", QuickActions::Tile::console, StandInOpener::Ends::lingering,
         console, "", ""},
        {"no terminal again", QuickActions::Tile::ssh, StandInOpener::Ends::refused,
         "ssh://deploy@203.0.113.7", LinkOpener::refusedCommandText, "ssh deploy@203.0.113.7"},
        {"the browser opens", QuickActions::Tile::console, StandInOpener::Ends::opened, console, "",
         ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        StandInOpener desktop(step.ends);
        OpenedWatch watch(row());
        QTest::mouseClick(&tile(step.tile), Qt::LeftButton);
        EXPECT_EQ(desktop.waitUntilGiven(), QStringList{step.given});
        if (!step.said.isEmpty()) {
            ASSERT_TRUE(spinUntil([&] { return refusalNoteIn(row()).said == step.said; }));
            EXPECT_EQ(refusalNoteIn(row()).address, step.shown);
            inLightAndDark([&](Appearance appearance) {
                ASSERT_TRUE(waitUntilSettled(*view));
                keepGrab(view->grab(QRect(0, 0, view->width(), 220)).toImage(),
                         QStringLiteral("quick-actions-opener-failed"), appearance);
            });
        } else {
            ASSERT_TRUE(watch.waitUntilOpened());
            EXPECT_FALSE(refusalNoteIn(row()).shown);
        }
        EXPECT_TRUE(view->isVisible());
    }
}

TEST_F(QuickActionsTest, ABadSshUserOpensNothingFromTheTile) {
    world.project.sshUser = "-oProxyCommand=sh";
    addresses("1.2.3.4", std::nullopt);
    world.poll();
    open();
    QTest::mouseClick(&tile(QuickActions::Tile::ssh), Qt::LeftButton);
    EXPECT_TRUE(world.model.desktop.asked.empty());
}

TEST_F(QuickActionsTest, IPv6NetworkBecomesItsFirstAddress) {
    struct Case {
        const char* ip;
        QString shown;
    };
    for (const Case& c :
         {Case{"2001:db8::/64", "2001:db8::1"}, Case{"2001:db8::1", "2001:db8::1"},
          Case{"2001:db8::/56", "2001:db8::/56"}, Case{"2001:db8::/64 ", "2001:db8::/64 "}}) {
        SCOPED_TRACE(c.ip);
        fernhold::Server server = world.server;
        server.publicNet.ipv6 = quickAddressOf(c.ip);
        EXPECT_EQ(quickaddresses::ipv6Text(server), c.shown);
    }
    fernhold::Server none = world.server;
    none.publicNet.ipv6.reset();
    EXPECT_EQ(quickaddresses::ipv6Text(none), std::nullopt);
}

TEST_F(QuickActionsTest, MissingAddressesDisableTheirTilesAndSaySo) {
    struct Case {
        const char* name;
        std::optional<const char*> ipv4, ipv6;
        bool ssh, v4, v6;
        QString sshHelp, v4Help, v6Help;
    };
    for (const Case& c : {
             Case{"both", "1.2.3.4", "2001:db8::/64", true, true, true, "ssh root@1.2.3.4",
                  "1.2.3.4", "2001:db8::1"},
             Case{"no IPv4", std::nullopt, "2001:db8::/64", false, false, true, "No public IPv4",
                  "No public IPv4", "2001:db8::1"},
             Case{"no IPv6", "1.2.3.4", std::nullopt, true, true, false, "ssh root@1.2.3.4",
                  "1.2.3.4", "No public IPv6"},
         }) {
        SCOPED_TRACE(c.name);
        addresses(c.ipv4, c.ipv6);
        world.poll();
        if (!view) {
            open();
        }
        ASSERT_TRUE(spinUntil([&] {
            return tile(QuickActions::Tile::ipv4).accessibleDescription() == c.v4Help &&
                   tile(QuickActions::Tile::ipv6).accessibleDescription() == c.v6Help;
        }));
        EXPECT_EQ(tile(QuickActions::Tile::ssh).isEnabled(), c.ssh);
        EXPECT_EQ(tile(QuickActions::Tile::ipv4).isEnabled(), c.v4);
        EXPECT_EQ(tile(QuickActions::Tile::ipv6).isEnabled(), c.v6);
        EXPECT_EQ(tile(QuickActions::Tile::ssh).accessibleDescription(), c.sshHelp);
        EXPECT_TRUE(tile(QuickActions::Tile::alerts).isEnabled());
        EXPECT_TRUE(tile(QuickActions::Tile::console).isEnabled());
        // A disabled tile takes no click: nothing copied, nothing opened.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::mouseClick(&tile(QuickActions::Tile::ipv4), Qt::LeftButton);
        QTest::mouseClick(&tile(QuickActions::Tile::ssh), Qt::LeftButton);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.v4 ? QString("1.2.3.4") : "before");
        EXPECT_EQ(world.model.desktop.asked.size(), c.ssh ? 1u : 0u);
        world.model.desktop.asked.clear();
        view->state().setCopied(std::nullopt);
    }
}

TEST_F(QuickActionsTest, ConsoleAddressAndTooltipWithAndWithoutConsoleID) {
    struct Case {
        std::optional<std::string> consoleID;
        QString url;
        QString help;
    };
    for (const Case& c : {
             Case{"1234567", "https://console.example/projects/1234567/servers/42/overview",
                  "Open this server in the Hetzner Console"},
             Case{std::nullopt, "https://console.example/projects",
                  "Opens your project list. Add the project's Console link in Settings to open "
                  "this server directly."},
         }) {
        SCOPED_TRACE(c.url.toStdString());
        world.project.consoleID = c.consoleID;
        EXPECT_EQ(quickaddresses::consoleURL(QStringLiteral("https://console.example"),
                                             world.project, ServerPageWorld::serverID),
                  QUrl(c.url));
        open();
        EXPECT_EQ(tile(QuickActions::Tile::console).accessibleDescription(), c.help);
        world.model.desktop.asked.clear();
        QTest::mouseClick(&tile(QuickActions::Tile::console), Qt::LeftButton);
        ASSERT_EQ(world.model.desktop.asked.size(), 1u);
        EXPECT_EQ(world.model.desktop.asked[0], QUrl(c.url));
    }
}

TEST_F(QuickActionsTest, AlertsTileShowsTheOverrideAndAsksForTheProjectsSettingsPage) {
    int shown = 0;
    world.actions.setShowSettings([&] {
        ++shown;
        // The request is in place by the time the window is asked to show.
        EXPECT_EQ(world.settings.requestedPage(), SettingsPage::project(world.project.id));
    });
    open();
    using Mode = fernhold::ServerAlertOverride::Mode;
    for (auto [mode, icon] :
         {std::pair{Mode::off, "bell.slash"}, std::pair{Mode::custom, "bell.badge"},
          std::pair{Mode::global, "bell.badge"}}) {
        fernhold::ServerAlertOverride value;
        value.mode = mode;
        world.settings.setOverride(value, world.project.id, ServerPageWorld::serverID);
        EXPECT_EQ(tile(QuickActions::Tile::alerts).icon(), QString::fromLatin1(icon));
    }
    EXPECT_EQ(tile(QuickActions::Tile::alerts).accessibleDescription(),
              "Alert settings for this server");
    QTest::mouseClick(&tile(QuickActions::Tile::alerts), Qt::LeftButton);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(world.settings.requestedPage(), SettingsPage::project(world.project.id));
}

TEST_F(QuickActionsTest, EachCopyTileKeepsItsOwnCopiedForItsOwnWhile) {
    addresses("1.2.3.4", "2001:db8::/64");
    world.poll();
    open();
    row().setCopiedDuration(std::chrono::milliseconds(300));
    QuickActionTile& v4 = tile(QuickActions::Tile::ipv4);
    QuickActionTile& v6 = tile(QuickActions::Tile::ipv6);

    QTest::mouseClick(&v4, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "1.2.3.4");
    EXPECT_EQ(v4.text(), "Copied");
    EXPECT_EQ(v4.icon(), "doc.on.doc");
    // IPv6 is copied while IPv4 still shows its word: no turn of the event loop comes between.
    QTest::mouseClick(&v6, Qt::LeftButton);

    EXPECT_EQ(QGuiApplication::clipboard()->text(), "2001:db8::1");
    EXPECT_EQ(v6.text(), "Copied");
    // The page holds one label: IPv4 reads its own title again.
    EXPECT_EQ(v4.text(), "IPv4");
    // IPv4's end finds IPv6 holding the label and leaves it.
    ASSERT_TRUE(spinUntil([&] { return v6.text() == "IPv6"; }, std::chrono::seconds(60)));
    EXPECT_FALSE(view->state().copied());

    // The same tile twice: the feedback ends one duration after the first copy. The second copy
    // would hold it for an hour if it started the time anew.
    row().setCopiedDuration(std::chrono::milliseconds(400));
    QTest::mouseClick(&v4, Qt::LeftButton);
    row().setCopiedDuration(std::chrono::hours(1));
    QTest::mouseClick(&v4, Qt::LeftButton);
    EXPECT_EQ(v4.text(), "Copied");
    ASSERT_TRUE(spinUntil([&] { return v4.text() == "IPv4"; }, std::chrono::seconds(60)));
}

// A focused tile's new title is not said by a screen reader: "Copied" is told as an answer, once
// per copy that brings it.
TEST_F(QuickActionsTest, ACopyIsHeardAsItShows) {
    addresses("1.2.3.4", "2001:db8::/64");
    world.poll();
    open();
    row().setCopiedDuration(std::chrono::hours(1));
    EXPECT_EQ(heardEcho(&row()), "(nothing told)");
    for (QuickActions::Tile which : {QuickActions::Tile::ipv4, QuickActions::Tile::ipv6}) {
        QuickActionTile& copy = tile(which);
        copy.click();
        EXPECT_EQ(copy.text(), "Copied");
        EXPECT_EQ(heardEcho(&row()), "Copied");
    }
}

TEST_F(QuickActionsTest, EnvironmentMenuShowsTheEffectiveEnvironmentAndStoresTheChoice) {
    open();
    EXPECT_EQ(environment().toolTip(), "Environment");
    EXPECT_EQ(environmentTag(), "");
    EXPECT_EQ(environment().size(), QSize(16, 16));

    // Labels name one: the badge shows it and Automatic says where it comes from.
    fernhold::Server labelled = world.server;
    labelled.labels = {{"env", "production"}};
    world.update(labelled);
    ASSERT_TRUE(spinUntil([&] { return environmentTag() == "PROD"; }));
    // Heard as it is seen: the tag it shows, after what it is.
    EXPECT_EQ(heard(&environment()), (Heard{"Environment: PROD", "menu button", ""}));

    QMenu* menu = environment().menu();
    Q_EMIT menu->aboutToShow();
    QStringList titles;
    for (QAction* action : menu->actions()) {
        titles << (action->isSeparator() ? QStringLiteral("—") : action->text());
    }
    EXPECT_EQ(titles, (QStringList{"Automatic (Production, from label)", "—", "None", "Production",
                                   "Staging", "Development"}));
    EXPECT_TRUE(menu->actions().front()->isChecked());

    auto pick = [&](const QString& title) {
        Q_EMIT menu->aboutToShow();
        for (QAction* action : menu->actions()) {
            if (action->text() == title) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << title.toStdString();
    };
    pick(QStringLiteral("None"));
    EXPECT_EQ(world.settings.environmentChoice(world.project.id, ServerPageWorld::serverID),
              ServerEnvironment::none);
    EXPECT_EQ(environmentTag(), "");
    EXPECT_EQ(heard(&environment()).name, "Environment");
    pick(QStringLiteral("Staging"));
    EXPECT_EQ(environmentTag(), "STAGING");
    EXPECT_EQ(heard(&environment()).name, "Environment: STAGING");
    // Reopened, the menu checks the stored choice (built again, not stacked).
    Q_EMIT menu->aboutToShow();
    EXPECT_EQ(menu->actions().size(), 6);
    for (QAction* action : menu->actions()) {
        EXPECT_EQ(action->isChecked(), action->text() == "Staging") << action->text().toStdString();
    }
    pick(QStringLiteral("Automatic (Production, from label)"));
    EXPECT_EQ(world.settings.environmentChoice(world.project.id, ServerPageWorld::serverID),
              std::nullopt);
    EXPECT_EQ(environmentTag(), "PROD");
}

TEST_F(QuickActionsTest, GrabsOfTheRowAndHeaderInLightAndDark) {
    addresses("1.2.3.4", std::nullopt);
    fernhold::Server server = world.server;
    server.labels = {{"environment", "staging"}};
    world.update(server);
    open();
    waitUntilSettled(*view);

    std::vector<QImage> grabs;
    inLightAndDark([&](Appearance appearance) {
        QImage image = view->grab(QRect(0, 0, view->width(), 140)).toImage();
        ASSERT_FALSE(image.isNull());
        grabs.push_back(image);
        keepGrab(image, QStringLiteral("quick-actions"), appearance);
    });
    ASSERT_EQ(grabs.size(), 2u);
    EXPECT_NE(grabs[0], grabs[1]);
}

}  // namespace
}  // namespace corvane::testing
