/*
 * Ranks a project's servers by their firing alerts and status, and finds the alert that goes with
 * a server. An alert is tied to a server only by the end of its id, so matching is plain text
 * comparison. Sorting works out each server's key once and then orders pointers into the vector it
 * was given, so that vector has to outlive the result and stay unchanged meanwhile.
 */
#include "corvane/shell/servers/ServerOrder.h"

#include <QString>

#include <algorithm>
#include <optional>
#include <string>

namespace corvane::serverorder {

namespace {

/// True when the alert's id ends with ":" and the server number.
bool belongsTo(const fernhold::FiringAlert& alert, const std::string& suffix) {
    // An id that is nothing but the suffix matches no server, and the size check keeps the
    // subtraction below from wrapping.
    return alert.id.size() > suffix.size() &&
           alert.id.compare(alert.id.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string suffixOf(std::int64_t server) {
    // The colon keeps apart numbers with the same last digits: ":42" does not match an id ending
    // in ":142".
    std::string suffix(1, ':');
    suffix += std::to_string(server);
    return suffix;
}

}  // namespace

const fernhold::FiringAlert* alertFor(std::int64_t server,
                                      const std::vector<fernhold::FiringAlert>& alerts) {
    const std::string suffix = suffixOf(server);
    for (const auto& alert : alerts) {
        if (belongsTo(alert, suffix)) {
            return &alert;
        }
    }
    return nullptr;
}

int rank(const fernhold::Server& server, const std::vector<fernhold::FiringAlert>& alerts) {
    const std::string suffix = suffixOf(server.id);
    std::optional<fernhold::Severity> worst;
    for (const auto& alert : alerts) {
        // Every matching alert is compared, so the rank does not depend on the order of the
        // alerts, while `alertFor` depends on it.
        if (belongsTo(alert, suffix) && (!worst || alert.severity > *worst)) {
            worst = alert.severity;
        }
    }
    if (worst == fernhold::Severity::critical) {
        return 0;
    }
    if (worst == fernhold::Severity::warning) {
        return 1;
    }
    return server.status == fernhold::ServerStatus::running ? 3 : 2;
}

std::vector<const fernhold::Server*> sorted(const std::vector<fernhold::Server>& servers,
                                            const std::vector<fernhold::FiringAlert>& alerts) {
    struct Keyed {
        int rank;
        QString name;
        const fernhold::Server* server;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(servers.size());
    for (const auto& server : servers) {
        keyed.push_back(
            Keyed{rank(server, alerts), QString::fromStdString(server.name).toLower(), &server});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.rank != b.rank) {
            return a.rank < b.rank;
        }
        return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
    });
    std::vector<const fernhold::Server*> out;
    out.reserve(keyed.size());
    for (const auto& entry : keyed) {
        out.push_back(entry.server);
    }
    return out;
}

}  // namespace corvane::serverorder
