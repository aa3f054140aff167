/*
 * Decodes actions from JSON, hashes them and tells whether one concerns a given server. Command,
 * status and resource type are kept as plain text, so values new to this program still decode and
 * whoever uses them compares the text.
 */
#include "fernhold/models/ServerAction.h"

#include "fernhold/support/JsonReader.h"

namespace fernhold {

bool ServerAction::targets(std::int64_t server) const {
    for (const auto& resource : resources) {
        // Type and number must both match: a volume numbered 42 does not make the action target
        // server 42. An empty resource list gives false.
        if (resource.type == "server" && resource.id == server) {
            return true;
        }
    }
    return false;
}

std::size_t ServerAction::ResourceRef::hashValue() const {
    return hashing::hashFields(id, type);
}

std::size_t ServerAction::ActionError::hashValue() const {
    return hashing::hashFields(code, message);
}

std::size_t ServerAction::hashValue() const {
    return hashing::hashFields(id, command, status, started, finished, resources, error);
}

void fromJson(const JsonReader& reader, ServerAction::ResourceRef& value) {
    value.id = reader.get<std::int64_t>("id");
    value.type = reader.get<std::string>("type");
}

void fromJson(const JsonReader& reader, ServerAction::ActionError& value) {
    value.code = reader.get<std::string>("code");
    value.message = reader.get<std::string>("message");
}

void fromJson(const JsonReader& reader, ServerAction& value) {
    value.id = reader.get<std::int64_t>("id");
    value.command = reader.get<std::string>("command");
    value.status = reader.get<std::string>("status");
    value.started = reader.get<Instant>("started");
    value.finished = reader.getOptional<Instant>("finished");
    value.resources = reader.getArray<ServerAction::ResourceRef>("resources");
    // Kept optional so that no error stays distinct from an error whose code and message are
    // empty.
    value.error = reader.getOptional<ServerAction::ActionError>("error");
}

}  // namespace fernhold
