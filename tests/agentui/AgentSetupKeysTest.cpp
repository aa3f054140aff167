// The agent setup page by keys alone, as the page changes under the keyboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "agentui/AgentSetupFixture.h"
#include "corvane/agentui/AgentSetupView.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/FocusPixels.h"
#include "support/ui/Settle.h"

namespace corvane::testing {
namespace {

/// While the user types the agent's address, pairing succeeds and the setup steps go: the
/// keyboard lands on the nearest control that stays and is not the destructive "Remove agent
/// from Corvane" link, which, reached by Tab, shows the kit's ring and no focus box of Qt's own.
TEST(AgentSetupKeys, ThePairingThatTakesTheFieldAwayLeavesTheKeyboardOnASafeControl) {
    AgentSetupWorld world;
    world.failPairing();
    auto page = world.open();
    page->resize(360, 900);
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get(), testing::patienceMs));
    ASSERT_TRUE(spinUntil([&] { return world.link().has_value(); }));
    QLineEdit* port = agentSetupPart<QLineEdit>(*page, "portField");
    ASSERT_NE(port, nullptr);
    for (int press = 0; press < 40 && QApplication::focusWidget() != port; ++press) {
        QTest::keyClick(
            QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : page.get(),
            Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), port);
    QTest::keyClick(port, Qt::Key_End);

    // The agent answers at last.
    world.agent->onPair([](const FakeAgentClient::PairCall&) {
        return fernhold::AgentPairing{"f1", "0.2.0"};
    });
    ASSERT_TRUE(spinUntil([&] { return world.link() && world.link()->isPaired(); }));
    ASSERT_TRUE(spinUntil([&] { return agentSetupShown(*page, "agentConnectedLayout"); }));
    EXPECT_TRUE(waitUntilSettled(*page));
    QWidget* remove = agentSetupPart(*page, "removeAgent");
    ASSERT_NE(remove, nullptr);
    ASSERT_TRUE(remove->isVisible());
    QWidget* at = QApplication::focusWidget();
    ASSERT_NE(at, nullptr);
    EXPECT_NE(at, remove);
    EXPECT_NE(at, port);
    EXPECT_TRUE(at->isVisible()) << at->objectName().toStdString();
    EXPECT_EQ(at->window(), page.get());
    keepGrab(page->grab().toImage(), QStringLiteral("agent-setup-after-pairing-keys"),
             Appearance::light);
    // The next key works from there: Tab moves on to another control that shows.
    QTest::keyClick(at, Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, at);
    EXPECT_TRUE(next->isVisible());

    for (int press = 0; press < 40 && QApplication::focusWidget() != remove; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), remove);
    // Reached by Tab, the link draws the kit's ring, reading against what it touches.
    const FocusReading reading = readFocus(*remove);
    EXPECT_GE(reading.strong, ringPixels(*remove)) << "the link shows no ring of the kit";
    EXPECT_GE(reading.againstBeside, 3.0);
    EXPECT_GE(reading.againstTouched, 3.0);
    keepGrab(reading.focused, QStringLiteral("agent-setup-remove-link-focused"), Appearance::light);
}

}  // namespace
}  // namespace corvane::testing
