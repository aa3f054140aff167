// The agent's invitation and its system card: from invitation to reminder and back, the usage and
// its colours, the card's menu.

// The agent panels over a real agent store: the overview's problem, update offer, tiles and
// notices with their order and in-place updates; the invitation following the link; the system
// card's header, usage rows and menu; the removal question against Escape on the server page;
// grabs of the page in light and dark.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvane/agentui/AgentInvitation.h"
#include "corvane/agentui/AgentNotice.h"
#include "corvane/agentui/AgentOverview.h"
#include "corvane/agentui/AgentSystemCard.h"
#include "corvane/agentui/UsageBar.h"
#include "corvane/core/AgentStore.h"
#include "corvane/detail/ServerDetailView.h"
#include "corvane/kit/FollowFocus.h"
#include "corvane/kit/RollingLabel.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/Tip.h"
#include "corvane/shell/app/AgentStoreAgentSetupModel.h"
#include "support/core/AgentStoreWorld.h"
#include "support/ui/AgentSnapshots.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/FocusChain.h"
#include "support/ui/FocusPixels.h"
#include "support/ui/Heard.h"
#include "support/ui/Parts.h"
#include "support/ui/ServerPageFixture.h"

#include "agentui/AgentPanelsFixture.h"

namespace corvane::testing {
namespace {

/// "Set up agent" by keyboard, as the panel's other controls: Tab draws a ring that stands out at
/// 3:1 from the button without the focus and from the card beside it, light and dark, and Return
/// opens the setup as a click does.
TEST(AgentInvitationPanel, TheButtonDrawsARingThatReadsAndOpensOnReturn) {
    AgentPanelsWorld world;
    QWidget window;
    auto* card = new AgentInvitation(
        world.model, agentpanel::Inputs{world.server, world.project, [&] { ++world.setups; }},
        &window);
    card->resize(358, 200);
    window.resize(358, 200);
    window.show();
    ASSERT_TRUE(focusActivate(window));
    auto* button = part<QPushButton>(*card, "agentInvitationButton");
    ASSERT_NE(button, nullptr);
    inLightAndDark([&](Appearance appearance) {
        SCOPED_TRACE(appearanceName(appearance).toStdString());
        const FocusReading reading = readFocus(*button);
        keepGrab(reading.focused, QStringLiteral("agent-invitation-button-focus"), appearance);
        // Along the button's edge: its sides, top and foot.
        EXPECT_GE(reading.strong, button->width() + button->height());
        EXPECT_GE(reading.againstBeside, 3.0) << reading.ring.name().toStdString() << " beside "
                                              << reading.beside.name().toStdString();
    });
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(world.setups, 1);
}

TEST(AgentInvitationPanel, FollowsTheLinkFromInvitationToReminderAndBack) {
    AgentPanelsWorld world;
    AgentInvitation card(world.model,
                         agentpanel::Inputs{world.server, world.project, [&] { ++world.setups; }});
    card.resize(358, 200);
    card.show();
    EXPECT_EQ(part<QLabel>(card, "agentInvitationHeading")->text(),
              "Memory, disk space and Docker");
    EXPECT_EQ(part<QLabel>(card, "agentInvitationText")->text(),
              "The Hetzner API does not report what happens inside the server. Install the "
              "optional Corvane agent to see it here.");
    EXPECT_EQ(part<QPushButton>(card, "agentInvitationButton")->text(), "Set up agent");
    EXPECT_EQ(part<QLabel>(card, "agentInvitationText")->textFormat(), Qt::PlainText);

    world.prepare();
    EXPECT_EQ(part<QLabel>(card, "agentInvitationText")->text(),
              "Agent setup is not finished. Corvane is waiting for the agent at the public IPv4 "
              "address, port 7311.");
    EXPECT_EQ(part<QPushButton>(card, "agentInvitationButton")->text(), "Continue setup");

    world.prepare(AgentAddress::custom, QStringLiteral("<agent>.example.net"), 7400);
    EXPECT_EQ(part<QLabel>(card, "agentInvitationText")->text(),
              "Agent setup is not finished. Corvane is waiting for the agent at "
              "<agent>.example.net:7400.");
    QTest::mouseClick(part<QPushButton>(card, "agentInvitationButton"), Qt::LeftButton);
    EXPECT_EQ(world.setups, 1);

    world.agents.remove(world.project.id, panelsServerID);
    EXPECT_EQ(part<QPushButton>(card, "agentInvitationButton")->text(), "Set up agent");
}

// Whether a row of the system card draws its divider: a line along its bottom edge, inset from
// both sides, where the rest of that edge stays clear.
bool drawsDivider(QWidget* row) {
    if (row == nullptr) {
        return false;
    }
    const QImage drawn = row->grab().toImage();
    const int bottom = drawn.height() - 1;
    return drawn.pixelColor(drawn.width() / 2, bottom) != drawn.pixelColor(2, bottom);
}

TEST(AgentSystemCardPanel, HeaderAndUsageFollowTheState) {
    AgentPanelsWorld world;
    world.pair();
    const fernhold::Instant now = world.clock->now();
    world.setState(agentFixture("snapshot-healthy.json"), std::nullopt,
                   now - std::chrono::seconds(12));
    auto card = world.systemCard();

    ASSERT_TRUE(part<QLabel>(*card, "agentLine")->isVisibleTo(card.get()));
    EXPECT_EQ(part<QLabel>(*card, "agentLine")->text(), "Agent 0.2.0 · 12 s ago");
    ASSERT_TRUE(part(*card, "agentUsageCard")->isVisibleTo(card.get()));
    EXPECT_FALSE(part(*card, "agentRemoveConfirmation")->isVisibleTo(card.get()));
    EXPECT_EQ(part<QLabel>(*card, "agentMemoryRow/agentUsageValue")->text(), "3.2 GB of 8.0 GB");
    ASSERT_TRUE(part<AgentUsageRow>(*card, "agentSwapRow")->isVisibleTo(card.get()));
    EXPECT_EQ(part<QLabel>(*card, "agentSwapRow/agentUsageValue")->text(), "512 MB of 2.0 GB");
    EXPECT_EQ(part<QLabel>(*card, "agentSystemRow/agentFactValue")->text(),
              "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(part<QLabel>(*card, "agentKernelRow/agentFactValue")->text(),
              "6.1.0-28-amd64 · x86_64");
    EXPECT_EQ(part<QLabel>(*card, "agentBootRow/agentFactValue")->text(), "Dec 6, 2025 5:46 AM");
    EXPECT_EQ(part<QLabel>(*card, "agentLoadRow/agentFactValue")->text(),
              "0.12  0.30  1.00 · 4 cores");
    // Dividers under every row but the last; the memory row keeps its own without swap.
    for (const char* row : {"agentMemoryRow", "agentSystemRow", "agentKernelRow", "agentBootRow"}) {
        EXPECT_TRUE(drawsDivider(part(*card, row))) << row;
    }
    EXPECT_FALSE(drawsDivider(part(*card, "agentLoadRow")));

    world.setState(agentFixture("snapshot-no-memory-no-load.json"), std::nullopt,
                   now - std::chrono::minutes(3));
    EXPECT_EQ(part<QLabel>(*card, "agentLine")->text(), "Agent 0.2.0 · 3 min ago");
    EXPECT_FALSE(part<AgentUsageRow>(*card, "agentSwapRow")->isVisibleTo(card.get()));
    EXPECT_EQ(part<QLabel>(*card, "agentLoadRow/agentFactValue")->text(), " · 4 cores");

    // Not yet read: the header alone, with its menu; no agent line without a date.
    world.setState(std::nullopt);
    EXPECT_FALSE(part<QLabel>(*card, "agentLine")->isVisibleTo(card.get()));
    EXPECT_FALSE(part(*card, "agentUsageCard")->isVisibleTo(card.get()));
    EXPECT_TRUE(part<QToolButton>(*card, "agentMenuButton")->isVisibleTo(card.get()));
}

TEST(AgentSystemCardPanel, BarsChangeColourAtTheThresholdsAndTheFiguresDoNot) {
    AgentPanelsWorld world;
    world.pair();
    auto card = world.systemCard();
    struct Case {
        std::int64_t available;  // of 1000
        QColor bar;
    };
    const Case cases[] = {
        {151, Theme::green()},
        {150, Theme::orange()},
        {50, Theme::red()},
    };
    for (const Case& c : cases) {
        fernhold::AgentSnapshot snapshot = agentFixture("snapshot-healthy.json");
        snapshot.memory.total = 1000;
        snapshot.memory.available = c.available;
        // One byte of swap, none of it free: a full red bar.
        snapshot.memory.swapTotal = 1;
        snapshot.memory.swapFree = 0;
        world.setState(snapshot);
        EXPECT_EQ(part<UsageBar>(*card, "agentMemoryRow/agentUsageBar")->color(), c.bar)
            << c.available;
        EXPECT_EQ(panelsTextColour(part<QLabel>(*card, "agentMemoryRow/agentUsageValue")),
                  Theme::text())
            << c.available;
        ASSERT_TRUE(part<AgentUsageRow>(*card, "agentSwapRow")->isVisibleTo(card.get()));
        EXPECT_DOUBLE_EQ(part<UsageBar>(*card, "agentSwapRow/agentUsageBar")->fraction(), 1.0);
        EXPECT_EQ(part<UsageBar>(*card, "agentSwapRow/agentUsageBar")->color(), Theme::red());
    }
}

TEST(AgentSystemCardPanel, MenuHelpsPairsAgainAndRemovesOnlyAfterTheQuestion) {
    AgentPanelsWorld world;
    world.pair();
    world.setState(agentFixture("snapshot-healthy.json"));
    auto card = world.systemCard();
    QMenu* menu = part<QMenu>(*card, "agentMenu");

    QStringList items;
    for (const QAction* action : menu->actions()) {
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        EXPECT_EQ(action->property("destructive").toBool(),
                  action->text() == QStringLiteral("Remove agent from Corvane…"));
    }
    EXPECT_EQ(items, (QStringList{"Setup and firewall help", "Change key…", "Pair again", "-",
                                  "Remove agent from Corvane…"}));

    // Help and the key only open the setup page.
    const std::optional<AgentLink> paired = world.link();
    panelsAction(menu, "Setup and firewall help")->trigger();
    panelsAction(menu, "Change key…")->trigger();
    EXPECT_EQ(world.setups, 2);
    EXPECT_EQ(world.link(), paired);

    // The question; Cancel, and Escape, close it and keep everything.
    panelsAction(menu, "Remove agent from Corvane…")->trigger();
    ASSERT_TRUE(part(*card, "agentRemoveConfirmation")->isVisibleTo(card.get()));
    QTest::mouseClick(part<QPushButton>(*card, "agentRemoveCancel"), Qt::LeftButton);
    EXPECT_FALSE(part(*card, "agentRemoveConfirmation")->isVisibleTo(card.get()));
    panelsAction(menu, "Remove agent from Corvane…")->trigger();
    ASSERT_TRUE(part(*card, "agentRemoveConfirmation")->isVisibleTo(card.get()));
    QTest::keyClick(card.get(), Qt::Key_Escape);
    EXPECT_FALSE(part(*card, "agentRemoveConfirmation")->isVisibleTo(card.get()));
    EXPECT_EQ(world.link(), paired);

    // Pairing again forgets the pin and starts the state afresh.
    panelsAction(menu, "Pair again")->trigger();
    ASSERT_TRUE(world.link().has_value());
    EXPECT_FALSE(world.link()->isPaired());
    ASSERT_TRUE(world.state().has_value());
    EXPECT_FALSE(world.state()->snapshot.has_value());
    EXPECT_FALSE(part(*card, "agentUsageCard")->isVisibleTo(card.get()));

    // Removing deletes link and state.
    panelsAction(menu, "Remove agent from Corvane…")->trigger();
    QTest::mouseClick(part<QPushButton>(*card, "agentRemoveConfirm"), Qt::LeftButton);
    EXPECT_FALSE(part(*card, "agentRemoveConfirmation")->isVisibleTo(card.get()));
    EXPECT_FALSE(world.link().has_value());
    EXPECT_FALSE(world.state().has_value());
}

/// The question's red "Remove" is a Tab stop like its Cancel: with the keyboard on it, a ring
/// shows inside its red fill that stands out at 3:1 from every colour it touches, light and dark,
/// where the card's grey would otherwise run straight into the fill.
TEST(AgentSystemCardPanel, TheRedRemoveShowsTheKeyboardOnIt) {
    AgentPanelsWorld world;
    world.pair();
    world.setState(agentFixture("snapshot-healthy.json"));
    auto card = world.systemCard();
    ASSERT_TRUE(focusActivate(*card));
    panelsAction(part<QMenu>(*card, "agentMenu"), "Remove agent from Corvane…")->trigger();
    auto* remove = part<QPushButton>(*card, "agentRemoveConfirm");
    ASSERT_NE(remove, nullptr);
    ASSERT_TRUE(spinUntil([remove] { return remove->isVisible(); }));
    inLightAndDark([&](Appearance appearance) {
        SCOPED_TRACE(appearanceName(appearance).toStdString());
        const FocusReading reading = readFocus(*remove);
        keepGrab(reading.focused, QStringLiteral("agent-remove-focus"), appearance);
        EXPECT_GE(reading.strong, remove->width() + remove->height());
        expectRingReads(reading, false);
    });
}

/// The removal question on a page that scrolls: it comes into view with both its buttons whole
/// though it opens below the fold, and once the agent is removed by its "Remove" the keyboard is
/// on the page, which says where the user is, not on whatever control came next.
TEST(AgentSystemCardPanel, TheRemovalQuestionShowsWholeAndRemovingLeavesTheKeyboardOnThePage) {
    AgentPanelsWorld world;
    world.pair();
    world.setState(agentFixture("snapshot-healthy.json"));
    QScrollArea area;
    area.setWidgetResizable(true);
    area.setFocusPolicy(Qt::NoFocus);
    followFocus(&area);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("page"));
    page->setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(page);
    auto* above = new QPushButton(QStringLiteral("Above"), page);
    above->setFixedHeight(400);
    column->addWidget(above);
    auto* card = new AgentSystemCard(
        world.model, agentpanel::Inputs{world.server, world.project, [&] { ++world.setups; }},
        page);
    column->addWidget(card);
    area.setWidget(page);
    area.resize(390, 320);
    area.show();
    ASSERT_TRUE(focusActivate(area));
    auto* menuButton = part<QToolButton>(*card, "agentMenuButton");
    menuButton->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(spinUntil([&] { return menuButton->hasFocus(); }));
    panelsAction(part<QMenu>(*card, "agentMenu"), "Remove agent from Corvane…")->trigger();
    auto* cancel = part<QPushButton>(*card, "agentRemoveCancel");
    auto* remove = part<QPushButton>(*card, "agentRemoveConfirm");
    const auto whole = [&area](const QWidget* button) {
        const QRect inView(button->mapTo(area.viewport(), QPoint()), button->size());
        return button->isVisible() && area.viewport()->rect().contains(inView);
    };
    EXPECT_TRUE(spinUntil([&] { return whole(cancel) && whole(remove); }));
    EXPECT_EQ(QApplication::focusWidget(), cancel);

    remove->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(spinUntil([&] { return remove->hasFocus(); }));
    QTest::keyClick(remove, Qt::Key_Return);
    EXPECT_FALSE(world.link().has_value());
    EXPECT_TRUE(spinUntil([&] { return QApplication::focusWidget() == page; }))
        << focusChainName(QApplication::focusWidget()).toStdString();
}

/// The removal question by keys alone: Return on the menu button, Down to the removal and Return;
/// the keyboard is on the question's Cancel, where Return, Enter and Space close it and Escape
/// cancels it, each keeping the agent and giving the keyboard back to the menu button.
TEST(AgentSystemCardPanel, TheRemovalQuestionTakesTheKeyboardAndItsKeysKeepTheAgent) {
    struct Key {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Key& key : {Key{"Return", Qt::Key_Return, Qt::NoModifier},
                           Key{"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
                           Key{"Space", Qt::Key_Space, Qt::NoModifier},
                           Key{"Escape", Qt::Key_Escape, Qt::NoModifier}}) {
        SCOPED_TRACE(key.name);
        AgentPanelsWorld world;
        world.pair();
        world.setState(agentFixture("snapshot-healthy.json"));
        auto card = world.systemCard();
        ASSERT_TRUE(focusActivate(*card));
        auto* menuButton = part<QToolButton>(*card, "agentMenuButton");
        menuButton->setFocus(Qt::TabFocusReason);
        bool answered = false;
        QTimer::singleShot(0, [&answered] {
            if (spinUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); })) {
                auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                for (int down = 0; down < 8 && (open->activeAction() == nullptr ||
                                                !open->activeAction()->text().startsWith("Remove"));
                     ++down) {
                    QTest::keyClick(open, Qt::Key_Down);
                }
                QTest::keyClick(open, Qt::Key_Return);
            }
            answered = true;
        });
        QTest::keyClick(menuButton, Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&answered] { return answered; }));
        ASSERT_TRUE(spinUntil([] { return QApplication::activePopupWidget() == nullptr; }));
        ASSERT_TRUE(focusActivate(*card));
        ASSERT_TRUE(part(*card, "agentRemoveConfirmation")->isVisibleTo(card.get()));
        EXPECT_EQ(QApplication::focusWidget(), part<QPushButton>(*card, "agentRemoveCancel"));
        // The question is heard as it opens, not only the button the keyboard went to.
        EXPECT_EQ(heardAnswer(part(*card, "agentRemoveQuestion")),
                  "Remove the agent from Corvane?");

        QTest::keyClick(QApplication::focusWidget(), key.key, key.modifiers);
        EXPECT_FALSE(part(*card, "agentRemoveConfirmation")->isVisibleTo(card.get()));
        EXPECT_TRUE(world.link().has_value());
        EXPECT_EQ(QApplication::focusWidget(), menuButton);
    }
}

}  // namespace
}  // namespace corvane::testing
