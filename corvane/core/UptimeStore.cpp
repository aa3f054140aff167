/*
 * Turns each poll's servers and firing alerts into hourly states, held in a history that is loaded
 * once at construction. record() judges each server through state() and passes the result to the
 * history; a changed hour then leads to pruning and a rewrite of the whole file. Listeners are
 * signalled last, when the history in memory is already up to date.
 */
#include "corvane/core/UptimeStore.h"

#include <exception>
#include <string>
#include <string_view>

#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"

namespace corvane {

using fernhold::UptimeState;

UptimeStore::UptimeStore(std::shared_ptr<DataFolder> folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)) {
    auto bytes = folder_->read(fileName);
    if (!bytes) {
        return;
    }
    try {
        history_ =
            fernhold::JsonReader::parse(
                std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())))
                .value<fernhold::UptimeHistory>();
    } catch (const std::exception&) {
        // A damaged file counts as none; the next write replaces it.
        history_ = {};
    }
}

UptimeState UptimeStore::state(const fernhold::Server& server,
                               const std::vector<fernhold::FiringAlert>& firing) {
    // The alerts of this server end their id with a colon and its number.
    std::string suffix(1, ':');
    // The colon is part of the match: server 42 looks for ":42", so an id ending in ":142" is not
    // taken for its own.
    suffix += std::to_string(server.id);
    bool alerted = false;
    for (const auto& alert : firing) {
        if (alert.severity == fernhold::Severity::info || !alert.id.ends_with(suffix)) {
            continue;
        }
        // Server-down wins at once, whatever the status. Other alerts are only noted, because a
        // server-down alert may still follow in the list.
        if (alert.kind == fernhold::RuleKind::serverDown) {
            return UptimeState::down;
        }
        alerted = true;
    }
    // Tested before the noted alerts, so a stopped server counts as off even while one of them
    // fires.
    if (server.status != fernhold::ServerStatus::running) {
        return UptimeState::off;
    }
    return alerted ? UptimeState::alert : UptimeState::up;
}

void UptimeStore::record(const std::vector<fernhold::Server>& servers,
                         const fernhold::AlertState& alerts, fernhold::Instant at) {
    const std::vector<fernhold::FiringAlert> firing = alerts.firing();
    bool hourChanged = false;
    bool pruned = false;
    for (const auto& server : servers) {
        auto existing = history_.hours.find(server.id);
        // Looked up with find() so that counting adds no entry; an unknown server counts as 0
        // hours.
        const std::size_t hoursBefore =
            existing == history_.hours.end() ? 0 : existing->second.size();
        if (history_.record(server.id, state(server, firing), at)) {
            // Keep going after a change: every server must be recorded before the single write
            // below.
            hourChanged = true;
        } else if (history_.hours[server.id].size() != hoursBefore) {
            // The history reported no changed hour, yet its hour count differs, so listeners are
            // told although no write is made.
            pruned = true;
        }
    }
    if (hourChanged) {
        // prune() stands on the left so that it runs even when pruned is already true.
        pruned = prune(at) || pruned;
        write();
    }
    if (hourChanged || pruned) {
        Q_EMIT changed();
    }
}

bool UptimeStore::prune(fernhold::Instant at) {
    bool pruned = false;
    const std::int64_t cutoff =
        fernhold::hourIndex(at - std::chrono::seconds(fernhold::UptimeHistory::retention));
    for (auto server = history_.hours.begin(); server != history_.hours.end();) {
        auto& hours = server->second;
        // The first hour not below the cutoff, so the cutoff hour itself is kept.
        auto firstKept = hours.lower_bound(cutoff);
        if (firstKept != hours.begin()) {
            pruned = true;
            hours.erase(hours.begin(), firstKept);
        }
        if (hours.empty()) {
            pruned = true;
            // erase() returns the next entry, which is why only the other branch advances.
            server = history_.hours.erase(server);
        } else {
            ++server;
        }
    }
    return pruned;
}

void UptimeStore::write() {
    nlohmann::ordered_json json = fernhold::toJson(history_);
    const std::string text = json.dump();
    // A failed write leaves the history in memory; the next change tries again.
    folder_->write(fileName, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace corvane
