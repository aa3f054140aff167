#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fernhold/support/Hashing.h"
#include "fernhold/support/Instant.h"
#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// One task the provider ran on one or more resources (server and volume actions alike); its
/// identity is id.
struct ServerAction {
    /// A resource the action worked on.
    struct ResourceRef {
        std::int64_t id = 0;
        std::string type;  ///< "server", "volume", ... as sent

        friend bool operator==(const ResourceRef&, const ResourceRef&) = default;
        std::size_t hashValue() const;
    };

    /// Why the action failed.
    struct ActionError {
        std::string code;
        std::string message;

        friend bool operator==(const ActionError&, const ActionError&) = default;
        std::size_t hashValue() const;
    };

    std::int64_t id = 0;
    std::string command;  ///< "start_server", "detach_volume", ... as sent
    std::string status;   ///< as sent; readers compare it with "success"
    Instant started{};
    std::optional<Instant> finished;  ///< absent while the action runs
    std::vector<ResourceRef> resources;
    std::optional<ActionError> error;

    /// True when a resource of type exactly "server" has that number.
    bool targets(std::int64_t server) const;

    friend bool operator==(const ServerAction&, const ServerAction&) = default;
    std::size_t hashValue() const;
};

void fromJson(const JsonReader& reader, ServerAction::ResourceRef& value);
void fromJson(const JsonReader& reader, ServerAction::ActionError& value);
void fromJson(const JsonReader& reader, ServerAction& value);

}  // namespace fernhold

FERNHOLD_HASH_BY_MEMBER(fernhold::ServerAction::ResourceRef);
FERNHOLD_HASH_BY_MEMBER(fernhold::ServerAction::ActionError);
FERNHOLD_HASH_BY_MEMBER(fernhold::ServerAction);
