// Agent snapshots from the fixtures under tests/data/agent, read as the agent client reads them.
#pragma once

#include <string>

#include "fernhold/agent/AgentSnapshot.h"
#include "fernhold/support/JsonReader.h"
#include "support/Literals.h"

namespace corvane::testing {

/// The snapshot of tests/data/agent/<name>, dates as seconds since 1970.
inline fernhold::AgentSnapshot agentFixture(const std::string& name) {
    return fernhold::JsonReader(fernhold::testing::loadJsonFixture("agent/" + name),
                                fernhold::DateStrategy::secondsSince1970)
        .value<fernhold::AgentSnapshot>();
}

/// A time given in seconds since 1970, as the fixtures write them.
inline fernhold::Instant agentFixtureTime(std::int64_t seconds) {
    return fernhold::Instant(std::chrono::seconds(seconds));
}

}  // namespace corvane::testing
