/*
 * Describes how an agent is reached and what went wrong when it was not. A link is stored as JSON,
 * with its kind of address written as a fixed word, and hashed over the same fields that are
 * stored. A caught exception becomes an AgentProblem, which keeps only the kind of error; the
 * sentence for the user is made later, from that kind and the link it is shown for.
 */
#include "corvane/core/AgentLink.h"

#include "fernhold/support/Hashing.h"
#include "fernhold/support/JsonWriter.h"

namespace corvane {

// These words are stored in saved links, so renaming one would make older links unreadable.
std::string_view rawValue(AgentAddress address) {
    switch (address) {
        case AgentAddress::publicIPv4:
            return "publicIPv4";
        case AgentAddress::publicIPv6:
            return "publicIPv6";
        case AgentAddress::privateNetwork:
            return "privateNetwork";
        case AgentAddress::custom:
            return "custom";
    }
    // Reached only by a number that matches no enumerator.
    return "custom";
}

// Searches rawValue's own words, so the two directions cannot drift apart. The match is exact:
// "publicIPv6" is found, "PublicIPv6" is not. A new kind of address must also be listed in
// allAgentAddresses, or it could be written but not read back.
std::optional<AgentAddress> parseAgentAddress(std::string_view text) {
    for (AgentAddress address : allAgentAddresses) {
        if (rawValue(address) == text) {
            return address;
        }
    }
    return std::nullopt;
}

bool isPublic(AgentAddress address) {
    return address == AgentAddress::publicIPv4 || address == AgentAddress::publicIPv6;
}

// The words fit in the middle of a sentence, as text() uses them: "the public IPv4 address, port
// 8443". A custom address has no such name and shows the endpoint itself.
QString AgentLink::place() const {
    const QString port = QString::number(endpoint.port);
    switch (address) {
        case AgentAddress::publicIPv4:
            return QStringLiteral("the public IPv4 address, port ") + port;
        case AgentAddress::publicIPv6:
            return QStringLiteral("the public IPv6 address, port ") + port;
        case AgentAddress::privateNetwork:
            return QStringLiteral("the private network address, port ") + port;
        case AgentAddress::custom:
            break;
    }
    return QString::fromStdString(endpoint.display());
}

// The address and the endpoint are required; the other members may be missing and then stay unset.
void fromJson(const fernhold::JsonReader& reader, AgentLink& value) {
    reader.expectObject();
    value.address = reader.member("address").enumeration(parseAgentAddress, "agent address");
    value.endpoint = reader.get<fernhold::AgentEndpoint>("endpoint");
    value.fingerprint = reader.getOptional<std::string>("fingerprint");
    value.version = reader.getOptional<std::string>("version");
    value.pairedAt = reader.getOptional<fernhold::Instant>("pairedAt");
    value.rotating = reader.getOptional<bool>("rotating");
}

void to_json(nlohmann::ordered_json& json, const AgentLink& value) {
    // Starts from an empty object, so nothing the caller had in `json` is left over. The ordered
    // type keeps the members in the order written here.
    json = nlohmann::ordered_json::object();
    json["address"] = std::string(rawValue(value.address));
    json["endpoint"] = fernhold::toJson(value.endpoint);
    // Unset members are left out rather than written as null. A set `rotating` is written even
    // when it is false, so false and unset stay distinct after reading back.
    if (value.fingerprint) {
        json["fingerprint"] = *value.fingerprint;
    }
    if (value.version) {
        json["version"] = *value.version;
    }
    if (value.pairedAt) {
        json["pairedAt"] =
            fernhold::encodeDate(*value.pairedAt, fernhold::DateStrategy::referenceSeconds);
    }
    if (value.rotating) {
        json["rotating"] = *value.rotating;
    }
}

// An exception_ptr can only be looked into by throwing it again, hence the try block around the
// rethrow. A null pointer and any exception that is not an AgentError both end as unreachable.
AgentProblem AgentProblem::of(const std::exception_ptr& error) {
    try {
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const fernhold::AgentError& agentError) {
        return agent(agentError.kind());
    } catch (...) {
    }
    return agent(fernhold::AgentError::Kind::unreachable);
}

// Goes through the forms a problem can take: an error of the agent client, an agent that runs on
// another server, and last the missing key. A timeout on a public IPv4 link with port 8443 begins
// "No answer from the public IPv4 address, port 8443."
QString AgentProblem::text(const AgentLink& link) const {
    using Kind = fernhold::AgentError::Kind;
    const QString host = QString::fromStdString(link.endpoint.host);
    const QString port = QString::number(link.endpoint.port);
    const QString place = link.place();
    if (const auto* agent = std::get_if<Agent>(&value)) {
        switch (agent->error) {
            case Kind::invalidAddress:
                // Names the host alone, because the lookup failed before the port mattered.
                return QStringLiteral("The address ") + host +
                       QStringLiteral(" could not be found.");
            case Kind::refused:
                return QStringLiteral("Nothing answers on port ") + port +
                       QStringLiteral(
                           ". The agent is not running, or the server's firewall rejects the "
                           "port.");
            case Kind::timedOut:
                return QStringLiteral("No answer from ") + place +
                       QStringLiteral(
                           ". A firewall is probably dropping the connection. Check the port "
                           "rule.");
            case Kind::unreachable:
                return QStringLiteral("Could not reach ") + place +
                       QStringLiteral(" from this computer.");
            case Kind::notAgent:
                return QStringLiteral("Something answers on ") + place +
                       QStringLiteral(", but it is not the Corvane agent.");
            case Kind::wrongKey:
                return QStringLiteral(
                    "The agent on this server uses a different key. Run the install command "
                    "shown here again.");
            case Kind::certificateChanged:
                return QStringLiteral(
                    "The agent's certificate changed. If you reinstalled it, pair again. "
                    "Otherwise something else may be answering on this address.");
            case Kind::invalidResponse:
                return QStringLiteral(
                    "The agent sent an answer Corvane does not understand. Update the agent.");
        }
    }
    if (const auto* other = std::get_if<OtherServer>(&value)) {
        return QStringLiteral("The agent at ") + place +
               QStringLiteral(" runs on another Hetzner server (ID ") +
               QString::number(other->server) + QStringLiteral(").");
    }
    // The missing key needs no data of its own, so it is what remains once the other two forms are
    // ruled out.
    return QStringLiteral(
        "The pairing key is missing from the keyring. Remove the agent and set it up again.");
}

}  // namespace corvane

// Equal links must give equal hashes, so only fields that count in the comparison may be mixed in
// here. Leaving one out would merely cause more collisions.
std::size_t std::hash<corvane::AgentLink>::operator()(
    const corvane::AgentLink& link) const noexcept {
    std::size_t seed = std::hash<int>()(static_cast<int>(link.address));
    fernhold::hashing::combine(seed, std::hash<fernhold::AgentEndpoint>()(link.endpoint));
    fernhold::hashing::combine(seed, fernhold::hashing::hashOf(link.fingerprint));
    fernhold::hashing::combine(seed, fernhold::hashing::hashOf(link.version));
    fernhold::hashing::combine(seed, fernhold::hashing::hashOf(link.pairedAt));
    fernhold::hashing::combine(seed, fernhold::hashing::hashOf(link.rotating));
    return seed;
}
