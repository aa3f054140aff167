#pragma once

#include <cstddef>
#include <string>

#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// The agent's answer to a hello: its name, its version and its pairing proof in hexadecimal.
struct AgentHello {
    std::string agent;
    std::string version;
    std::string proof;

    friend bool operator==(const AgentHello&, const AgentHello&) = default;
};

void fromJson(const JsonReader& reader, AgentHello& value);

}  // namespace fernhold

template <>
struct std::hash<fernhold::AgentHello> {
    std::size_t operator()(const fernhold::AgentHello& value) const noexcept;
};
