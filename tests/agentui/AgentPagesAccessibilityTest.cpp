// A server page with its agent paired, as a screen reader user meets it: Tab walks the overview
// (agent panels and notices) and the details (facts, system card, power box), and every stop is
// heard with a name, the role of what it does and its state.

#include <QApplication>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <iostream>
#include <vector>

#include "agentui/PairedServerPageFixture.h"
#include "corvane/detail/ServerDetailView.h"
#include "support/ui/Heard.h"
#include "support/ui/HeardChain.h"
#include "support/ui/Settle.h"

namespace corvane {
namespace {

using namespace corvane::testing;

class AgentPagesAccessibilityTest : public PairedServerPageTest {
protected:
    /// The page of the running server with a public address and a paired agent that reports
    /// every notice, inside the panel window, shown and active.
    ServerDetailView& open(ServerTab tab) {
        return openPaired(tab, "snapshot-every-notice.json", [](fernhold::Server& server) {
            server.publicNet.ipv4 = fernhold::PublicNet::Address{1, "203.0.113.7", false};
        });
    }

    /// What is heard at each stop of one walk round the Tab chain.
    std::vector<Heard> walk() {
        const std::vector<Heard> out = heardRound();
        if (qEnvironmentVariableIsSet("CORVANE_GRAB_DIR")) {
            std::cout << heardTree(&panel).join('\n').toStdString() << '\n';
        }
        return out;
    }
};

/// The stops every tab of the page begins with: the header and the quick actions.
std::vector<Heard> withHeader(const std::vector<Heard>& rest) {
    std::vector<Heard> out{
        {"Back to servers", "button", ""},
        {"Environment", "menu button", ""},
        {"Power", "menu button", ""},
        {"SSH", "button", ""},
        {"IPv4", "button", ""},
        {"Alerts", "button", ""},
        {"Console", "button", ""},
    };
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

TEST_F(AgentPagesAccessibilityTest, TheOverviewWithItsNoticesSpeaksAtEveryStop) {
    ServerDetailView& view = open(ServerTab::overview);
    EXPECT_EQ(walk(), withHeader({{"Overview", "tab list", ""},
                                  {"1h", "tab list", ""},
                                  {"24h", "radio button", "checked"},
                                  {"Show", "button", ""}}));
    // What a control acts on is its description: the command of a quick action, the notice of
    // a notice's action.
    EXPECT_EQ(heardDescription(view.findChild<QWidget*>("sshTile")), "ssh root@203.0.113.7");
    EXPECT_EQ(heardDescription(view.findChild<QWidget*>("noticeAction")),
              "Docker: web needs attention.");
    // The strip is one image heard by its summary.
    const QWidget* strip = view.findChild<QWidget*>("uptimeStrip");
    ASSERT_NE(strip, nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(strip));
    EXPECT_EQ(heard(face), (Heard{"Running in 1 of 24 recorded periods", "image", ""}));
    EXPECT_EQ(face->childCount(), 0);
}

TEST_F(AgentPagesAccessibilityTest, TheDetailsWithTheSystemCardSpeakAtEveryStop) {
    open(ServerTab::details);
    EXPECT_EQ(walk(), withHeader({{"Details", "tab list", ""},
                                  {"Show address", "button", ""},
                                  {"Agent", "menu button", ""}}));
}

}  // namespace
}  // namespace corvane
