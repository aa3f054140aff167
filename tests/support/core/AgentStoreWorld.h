#pragma once

// An agent store over in-memory defaults, data folder and keyring, a scripted agent client and a
// manual clock. The fakes stay reachable, so a test scripts the agent, moves the clock, reads the
// keyring, or starts another store over the same state.

#include <memory>

#include "corvane/core/AgentStore.h"
#include "corvane/core/Project.h"
#include "fernhold/support/Instant.h"
#include "support/core/FakeAgentClient.h"
#include "support/core/Fakes.h"

namespace corvane::testing {

/// The project the agent worlds' servers belong to: "Shop".
inline Project agentWorldProject() {
    Project p;
    p.id = QUuid(QStringLiteral("6f1c2b9e-1111-4222-8333-444455556666"));
    p.name = "Shop";
    return p;
}

/// The fakes an agent store runs over.
struct AgentStoreFakes {
    AgentStoreFakes() = default;
    /// Fakes whose clock starts at `start`.
    explicit AgentStoreFakes(fernhold::Instant start)
        : clock(std::make_shared<ManualClock>(start)) {}

    /// A new store over the fakes: it reads what the stores before it saved there.
    std::unique_ptr<AgentStore> makeAgentStore() const {
        return std::make_unique<AgentStore>(defaults, folder, secrets, agent, clock);
    }

    std::shared_ptr<MemoryDefaults> defaults = std::make_shared<MemoryDefaults>();
    std::shared_ptr<MemoryDataFolder> folder = std::make_shared<MemoryDataFolder>();
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<FakeAgentClient> agent = std::make_shared<FakeAgentClient>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

/// The fakes and one store over them, for the life of the world.
struct AgentStoreWorld : AgentStoreFakes {
    using AgentStoreFakes::AgentStoreFakes;

    AgentStore agents{defaults, folder, secrets, agent, clock};
};

}  // namespace corvane::testing
