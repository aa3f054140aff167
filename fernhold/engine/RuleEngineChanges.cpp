// Unexpected changes: servers and volumes that appeared or disappeared, firewalls whose rules or
// attachments changed, and servers rebuilt, measured against the inventory of the polls before.

#include <algorithm>
#include <map>
#include <set>

#include "fernhold/engine/RuleEngine.h"

namespace fernhold {

namespace {

using Observation = RuleEngine::Observation;

/// Number to name; the first entry wins when a number occurs twice.
template <typename Record>
std::map<std::int64_t, std::string> namesByNumber(const std::vector<Record>& records) {
    // An ordered map, so changes() reports new and deleted servers in ascending order of their
    // numbers.
    std::map<std::int64_t, std::string> names;
    for (const auto& record : records) {
        names.emplace(record.id, record.name);
    }
    return names;
}

std::map<std::int64_t, std::string> fingerprintsByNumber(const std::vector<Firewall>& firewalls) {
    std::map<std::int64_t, std::string> fingerprints;
    for (const auto& firewall : firewalls) {
        // Checked first so that a repeated number does not cost a second fingerprint; as in
        // namesByNumber, the first entry wins.
        if (!fingerprints.contains(firewall.id)) {
            fingerprints.emplace(firewall.id, RuleEngine::fingerprint(firewall));
        }
    }
    return fingerprints;
}

/// The texts sorted ascending and joined with the separator.
std::string sortedJoined(std::vector<std::string> texts, std::string_view separator) {
    // The list was taken by value, so sorting it leaves the caller's order alone.
    std::sort(texts.begin(), texts.end());
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) {
            joined += separator;
        }
        joined += texts[i];
    }
    return joined;
}

// Builds the observation of one change. The part given as what holds the sort of change and a
// number, such as "server+42", and keeps identifiers apart. The level is above in every case: a
// change has no below verdict, it is just not observed again once the inventory has moved on.
Observation change(std::string what, std::string title) {
    return {std::string(rawValue(RuleKind::unexpectedChange)) + ":" + what,
            RuleKind::unexpectedChange,
            std::nullopt,
            RuleEngine::Level::above,
            Severity::info,
            std::move(title)};
}

}  // namespace

std::string RuleEngine::fingerprint(const Firewall& firewall) {
    // The text is the sorted rules, a marker and the sorted attachments, joined with ";". An
    // inbound rule for tcp port 22 with sources b and a, attached to server 7, could give
    // "in|tcp|22|a,b|;@;server:7:".
    std::vector<std::string> pieces;
    pieces.reserve(firewall.rules.size() + 1 + firewall.appliedTo.size());
    for (const auto& rule : firewall.rules) {
        pieces.push_back(rule.direction + "|" + rule.protocolName + "|" + rule.port.value_or("") +
                         "|" + sortedJoined(rule.sourceIps, ",") + "|" +
                         sortedJoined(rule.destinationIps, ","));
    }
    std::sort(pieces.begin(), pieces.end());
    pieces.emplace_back("@");
    // Taken after the marker is added, so the second sort covers the attachments only. With three
    // rules the marker sits at index 3 and this is 4; sorting from the start would mix attachments
    // with rules.
    const auto attachments = pieces.size();
    for (const auto& applied : firewall.appliedTo) {
        // An absent server is written as 0 and an absent selector as nothing, so neither is
        // dereferenced.
        pieces.push_back(applied.type + ":" +
                         std::to_string(applied.server ? applied.server->id : 0) + ":" +
                         (applied.labelSelector ? applied.labelSelector->selector : ""));
    }
    std::sort(pieces.begin() + static_cast<std::ptrdiff_t>(attachments), pieces.end());

    std::string text;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            text += ';';
        }
        text += pieces[i];
    }
    return text;
}

std::vector<RuleEngine::Observation> RuleEngine::changes(const PollSnapshot& snapshot,
                                                         const AlertState& previous) const {
    std::vector<Observation> observations;
    // With nothing to compare against, every server would look new. This return also skips the
    // rebuild check.
    if (!previous.inventory_) {
        return observations;
    }
    const AlertState::Inventory& before = *previous.inventory_;
    const auto servers = namesByNumber(snapshot.servers);

    // Servers are compared by number alone, so a rename is no change. The signs + and - give the
    // appearance and the deletion of one number separate identifiers.
    for (const auto& [id, name] : servers) {
        if (!before.servers.contains(id)) {
            observations.push_back(change("server+" + std::to_string(id), "New server " + name));
        }
    }
    // The name comes from the remembered inventory, as the current list no longer has the server.
    for (const auto& [id, name] : before.servers) {
        if (!servers.contains(id)) {
            observations.push_back(
                change("server-" + std::to_string(id), "Server " + name + " was deleted"));
        }
    }

    // Both sides must have been read. Without the current list every remembered volume would look
    // deleted, and without the earlier one every volume would look new.
    if (snapshot.volumes && before.volumes) {
        std::set<std::int64_t> present;
        for (const auto& volume : *snapshot.volumes) {
            present.insert(volume.id);
            if (!before.volumes->contains(volume.id)) {
                observations.push_back(
                    change("volume+" + std::to_string(volume.id), "New volume " + volume.name));
            }
        }
        for (const auto& [id, name] : *before.volumes) {
            if (!present.contains(id)) {
                observations.push_back(
                    change("volume-" + std::to_string(id), "Volume " + name + " was deleted"));
            }
        }
    }

    if (snapshot.firewalls && before.firewalls) {
        for (const auto& firewall : *snapshot.firewalls) {
            auto remembered = before.firewalls->find(firewall.id);
            // A firewall not remembered counts as changed too, and testing for that first keeps
            // the end iterator from being dereferenced. The loop covers present firewalls only, so
            // a vanished one yields no observation.
            if (remembered == before.firewalls->end() ||
                remembered->second != fingerprint(firewall)) {
                observations.push_back(change("firewall" + std::to_string(firewall.id),
                                              "Firewall " + firewall.name + " changed"));
            }
        }
    }

    // Without a remembered newest action, old rebuilds in the list could not be told from new
    // ones.
    if (previous.newestAction_) {
        for (const auto& action : snapshot.actions) {
            // Strictly later is required: with 10:00 remembered, a rebuild started at 10:00 counts
            // as seen and one at 10:01 is reported.
            if (action.command != "rebuild_server" || action.started <= *previous.newestAction_) {
                continue;
            }
            // Stays in the title when the action names no server or its server is not in this
            // poll's list.
            std::string name = "A server";
            auto resource = std::find_if(
                action.resources.begin(), action.resources.end(),
                [](const ServerAction::ResourceRef& ref) { return ref.type == "server"; });
            if (resource != action.resources.end()) {
                if (auto known = servers.find(resource->id); known != servers.end()) {
                    name = known->second;
                }
            }
            // Uses the action's number, so two rebuilds of one server are two alerts.
            observations.push_back(
                change("rebuild" + std::to_string(action.id), name + " was rebuilt"));
        }
    }
    return observations;
}

AlertState::Inventory RuleEngine::nextInventory(
    const PollSnapshot& snapshot, const std::optional<AlertState::Inventory>& previous) {
    AlertState::Inventory inventory;
    inventory.servers = namesByNumber(snapshot.servers);
    // A poll that did not read the volumes carries the old ones forward, so the next reading is
    // compared with the last known list. If volume 5 is known, then one poll reads nothing and the
    // next lacks it, its deletion is still reported.
    if (snapshot.volumes) {
        inventory.volumes = namesByNumber(*snapshot.volumes);
    } else if (previous) {
        inventory.volumes = previous->volumes;
    }
    // Same fallback for the fingerprints; if firewalls were never read, the field stays absent and
    // changes() skips them.
    if (snapshot.firewalls) {
        inventory.firewalls = fingerprintsByNumber(*snapshot.firewalls);
    } else if (previous) {
        inventory.firewalls = previous->firewalls;
    }
    return inventory;
}

}  // namespace fernhold
