#pragma once

// An agent store world with a paired server, and helpers that read the agent panels' parts: shared
// by the agent panels' tests.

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
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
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
#include "corvane/kit/RollingLabel.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/Tip.h"
#include "corvane/shell/app/AgentStoreAgentSetupModel.h"
#include "support/core/AgentStoreWorld.h"
#include "support/ui/AgentSnapshots.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/Parts.h"
#include "support/ui/ServerPageFixture.h"

namespace corvane::testing {

constexpr std::int64_t panelsServerID = 42;
/// The time the fixtures were read at.
constexpr std::int64_t panelsReadAt = 1765700000;

/// One project and server, an agent store over a scripted agent client, and the panels' model.
struct AgentPanelsWorld : AgentStoreWorld {
    AgentPanelsWorld() : AgentStoreWorld(agentFixtureTime(panelsReadAt)) {}

    AgentStoreAgentSetupModel model{agents, clock};
    Project project = agentWorldProject();
    fernhold::Server server = [] {
        fernhold::Server s;
        s.id = panelsServerID;
        s.name = "web-1";
        return s;
    }();
    int setups = 0;
    int dockers = 0;

    QString key() const { return AgentStore::serverKey(project.id, panelsServerID); }
    std::optional<AgentLink> link() const { return agents.link(project.id, panelsServerID); }
    std::optional<AgentState> state() const { return agents.state(project.id, panelsServerID); }

    void prepare(AgentAddress address = AgentAddress::publicIPv4,
                 const QString& host = QStringLiteral("203.0.113.7"), std::int64_t port = 7311) {
        ASSERT_TRUE(await(agents.prepare(project.id, panelsServerID, address, host, port)));
    }
    /// Pairs with an agent of this version.
    void pair(const std::string& version = "0.2.0") {
        agent->onPair([version](const FakeAgentClient::PairCall&) {
            return fernhold::AgentPairing{"f1", version};
        });
        agent->onSnapshot(
            [version](const FakeAgentClient::ReadCall&) { return agentSnapshot(version); });
        prepare();
        ASSERT_TRUE(await(agents.tryPair(project.id, panelsServerID)));
        ASSERT_TRUE(link() && link()->isPaired());
    }
    /// Replaces the server's state.
    void setState(std::optional<fernhold::AgentSnapshot> snapshot,
                  std::optional<AgentProblem> problem = std::nullopt,
                  std::optional<fernhold::Instant> seen = std::nullopt) {
        AgentState state;
        state.snapshot = std::move(snapshot);
        state.problem = std::move(problem);
        state.seen = seen;
        agents.setStates({{key(), state}});
    }

    std::unique_ptr<AgentOverview> overview() {
        auto panel = std::make_unique<AgentOverview>(
            model, agentpanel::Inputs{server, project, [this] { ++setups; }},
            [this] { ++dockers; });
        panel->resize(390, 600);
        panel->show();
        return panel;
    }
    std::unique_ptr<AgentSystemCard> systemCard() {
        auto card = std::make_unique<AgentSystemCard>(
            model, agentpanel::Inputs{server, project, [this] { ++setups; }});
        card->resize(390, 500);
        card->show();
        return card;
    }
};

/// The top of a widget in the coordinates of an ancestor.
inline int panelsTop(const QWidget* widget, const QWidget* ancestor) {
    return widget->mapTo(ancestor, QPoint(0, 0)).y();
}

inline QStringList panelsTexts(const std::vector<AgentNotice*>& notices) {
    QStringList texts;
    for (const AgentNotice* notice : notices) {
        texts << notice->textLabel()->text();
    }
    return texts;
}

/// The overview's notices about the inside of the server, in their order.
inline std::vector<AgentNotice*> panelsIssues(const QWidget& overview) {
    std::vector<AgentNotice*> notices;
    QWidget* box = part(overview, "agentIssues");
    if (box == nullptr) {
        return notices;
    }
    for (int i = 0; i < box->layout()->count(); ++i) {
        if (auto* notice = qobject_cast<AgentNotice*>(box->layout()->itemAt(i)->widget())) {
            notices.push_back(notice);
        }
    }
    return notices;
}

/// A notice's action button; null when it has none.
inline QAbstractButton* panelsNoticeAction(const AgentNotice* notice) {
    return findPart<QAbstractButton>(*notice, "noticeAction");
}

/// A tile's usage bar; null while the tile shows none.
inline UsageBar* panelsTileBar(const AgentTile* tile) {
    auto* bar = part<UsageBar>(*tile, "agentTileBar");
    return bar != nullptr && bar->isVisibleTo(tile) ? bar : nullptr;
}

inline QColor panelsTextColour(const QLabel* label) {
    return label->palette().color(label->foregroundRole());
}

inline QAction* panelsAction(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    ADD_FAILURE() << "no menu item " << text.toStdString();
    return nullptr;
}

}  // namespace corvane::testing
