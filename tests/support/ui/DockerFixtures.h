// Docker sections for the Docker tab's tests and benchmark: the fixtures under tests/data/agent
// (dates relative to `dockerNow`), containers made in code, and the agent store the panel keeps
// its group states in.
#pragma once

#include <QLayout>
#include <QUuid>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "corvane/agentui/DockerCards.h"
#include "corvane/core/AgentStore.h"
#include "corvane/shell/app/AgentStoreDockerPanelModel.h"
#include "fernhold/agent/Docker.h"
#include "fernhold/support/JsonReader.h"
#include "support/Literals.h"
#include "support/core/AgentStoreWorld.h"

namespace corvane::testing {

/// The time the fixtures are written against.
inline const fernhold::Instant dockerNow = fernhold::instantFromSecondsSince1970(1765706400);

/// A Docker section from tests/data/agent, read as the agent client reads it.
inline fernhold::Docker dockerFixture(const std::string& name) {
    return fernhold::JsonReader(fernhold::testing::loadJsonFixture("agent/" + name),
                                fernhold::DateStrategy::secondsSince1970)
        .value<fernhold::Docker>();
}

/// A container with an id, a name, a state and optionally a compose project.
inline fernhold::Docker::Container dockerContainer(std::string id, std::string name,
                                                   std::string state,
                                                   std::optional<std::string> project = {}) {
    fernhold::Docker::Container container;
    container.id = std::move(id);
    container.name = std::move(name);
    container.image = "acme/" + container.name + ":1.0";
    container.state = std::move(state);
    container.project = std::move(project);
    return container;
}

/// The card of a group in a Docker panel; null when the panel shows none.
inline DockerGroupCard* groupCard(const QWidget& panel, const QString& groupId) {
    return panel.findChild<DockerGroupCard*>(QStringLiteral("dockerGroup:") + groupId);
}

/// The group cards of a Docker panel in the order its column lays them out.
inline std::vector<DockerGroupCard*> groupCards(const QWidget& panel) {
    std::vector<DockerGroupCard*> cards;
    for (DockerGroupCard* card : panel.findChildren<DockerGroupCard*>()) {
        if (card->objectName().startsWith(QStringLiteral("dockerGroup:"))) {
            cards.push_back(card);
        }
    }
    const auto place = [](const QWidget* card) {
        const QLayout* column = card->parentWidget()->layout();
        return column != nullptr ? column->indexOf(card) : -1;
    };
    std::stable_sort(cards.begin(), cards.end(),
                     [&place](const DockerGroupCard* a, const DockerGroupCard* b) {
                         return place(a) < place(b);
                     });
    return cards;
}

/// The row of a container id in whichever group card of a Docker panel shows it; null when
/// none does.
inline RowButton* containerRow(const QWidget& panel, const QString& containerId) {
    for (DockerGroupCard* card : groupCards(panel)) {
        if (RowButton* found = card->row(containerId)) {
            return found;
        }
    }
    return nullptr;
}

/// An agent store over memory fakes, at `dockerNow`, and the Docker panel's model over it.
struct DockerWorld : AgentStoreWorld {
    DockerWorld() : AgentStoreWorld(dockerNow) {}

    AgentStoreDockerPanelModel model{agents, clock};
    QUuid project = QUuid(QStringLiteral("6f1c2b9e-1111-4222-8333-444455556666"));

    QString key(std::int64_t server = 42) const { return AgentStore::serverKey(project, server); }
};

}  // namespace corvane::testing
