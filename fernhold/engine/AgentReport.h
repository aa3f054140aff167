#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "fernhold/agent/AgentSnapshot.h"

namespace fernhold {

/// One server's agent result for a poll: the snapshot read on it, if any, and how many reads in a
/// row have failed.
struct AgentReport {
    /// Absent when no snapshot was read (the read failed, or the server is not running and its
    /// agent was not asked).
    std::optional<AgentSnapshot> current;
    /// Consecutive failed attempts to read the agent; 0 after a success.
    int failures = 0;

    friend bool operator==(const AgentReport&, const AgentReport&) = default;
};

}  // namespace fernhold

template <>
struct std::hash<fernhold::AgentReport> {
    std::size_t operator()(const fernhold::AgentReport& value) const noexcept;
};
