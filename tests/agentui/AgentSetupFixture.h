#pragma once

// The agent setup page's world, shared by its tests: one project and server, an agent store over
// fakes, and helpers that find the page's parts.

#include <QLabel>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "corvane/agentui/AgentSetupView.h"
#include "corvane/core/AgentStore.h"
#include "corvane/shell/app/AgentStoreAgentSetupModel.h"
#include "support/core/AgentStoreWorld.h"
#include "support/ui/Settle.h"
#include "support/ui/StandInDesktop.h"

namespace corvane::testing {

inline constexpr std::int64_t setupServerID = 42;

/// One project and server, an agent store over fakes, and the page when opened.
struct AgentSetupWorld : AgentStoreFakes {
    std::unique_ptr<AgentStore> agents;
    std::unique_ptr<AgentStoreAgentSetupModel> model;
    Project project = agentWorldProject();
    fernhold::Server server = [] {
        fernhold::Server s;
        s.id = setupServerID;
        s.name = "web-1";
        s.publicNet.ipv4 = fernhold::PublicNet::Address{1, "203.0.113.7", false};
        s.publicNet.ipv6 = fernhold::PublicNet::Address{2, "2001:db8::/64", false};
        return s;
    }();
    int backs = 0;
    /// Where the page's addresses open.
    StandInDesktop desktop;

    AgentSetupWorld() { makeStore(); }

    void makeStore() {
        model.reset();
        agents = makeAgentStore();
        model = std::make_unique<AgentStoreAgentSetupModel>(*agents, clock, desktop.opener());
    }

    /// The model opens addresses through the desktop's own opener, as the application's does.
    void openThroughTheDesktop() {
        model = std::make_unique<AgentStoreAgentSetupModel>(*agents, clock);
    }

    std::unique_ptr<AgentSetupView> open(
        std::chrono::milliseconds retry = std::chrono::milliseconds(20)) {
        AgentSetupView::Inputs inputs;
        inputs.server = server;
        inputs.project = project;
        inputs.firewalls = {{10, "web-fw"}};
        inputs.back = [this] { ++backs; };
        inputs.retry = retry;
        inputs.copyFeedback = std::chrono::milliseconds(150);
        auto page = std::make_unique<AgentSetupView>(*model, std::move(inputs));
        page->resize(360, 1400);
        page->show();
        return page;
    }

    std::optional<AgentLink> link() const { return agents->link(project.id, setupServerID); }

    void failPairing(fernhold::AgentError::Kind kind = fernhold::AgentError::Kind::refused) {
        agent->onPair([kind](const FakeAgentClient::PairCall&) -> fernhold::AgentPairing {
            throw fernhold::AgentError(kind);
        });
    }

    /// A link on the public IPv4 address, paired by the store itself.
    void pairDirectly() {
        agents->prepare(project.id, setupServerID, AgentAddress::publicIPv4, "203.0.113.7", 7311);
        ASSERT_TRUE(spinUntil([&] { return link().has_value(); }));
        agents->tryPair(project.id, setupServerID);
        ASSERT_TRUE(spinUntil([&] { return link() && link()->isPaired(); }));
    }

    /// A stored link, read by a fresh store: what the application finds at launch.
    void seed(const AgentLink& stored) {
        nlohmann::ordered_json links = nlohmann::ordered_json::object();
        links[AgentStore::serverKey(project.id, setupServerID).toStdString()] = stored;
        defaults->values[AgentStore::linksKey] = links;
        makeStore();
    }
};

template <class W = QWidget>
W* agentSetupPart(const QWidget& page, const char* name) {
    return page.findChild<W*>(QString::fromLatin1(name));
}

inline bool agentSetupShown(const QWidget& page, const char* name) {
    QWidget* widget = agentSetupPart(page, name);
    return widget != nullptr && widget->isVisibleTo(const_cast<QWidget*>(&page));
}

inline QString agentSetupLabel(const QWidget& page, const char* name) {
    auto* label = agentSetupPart<QLabel>(page, name);
    return label ? label->text() : QString();
}

}  // namespace corvane::testing
