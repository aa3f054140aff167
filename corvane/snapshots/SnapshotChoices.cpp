#include "corvane/snapshots/SnapshotChoices.h"

namespace corvane::snapshotchoices {

std::optional<QString> chosenContainer(const fernhold::Docker& docker) {
    if (docker.containers.empty()) {
        return std::nullopt;
    }
    for (const auto& container : docker.containers) {
        if (container.ports && !container.ports->empty()) {
            return QString::fromStdString(container.name);
        }
    }
    return QString::fromStdString(docker.containers.front().name);
}

std::optional<SnapshotServer> newestServer(const std::vector<SnapshotServer>& servers) {
    if (servers.empty()) {
        return std::nullopt;
    }
    const SnapshotServer* kept = &servers.front();
    for (const SnapshotServer& entry : servers) {
        if (entry.server.created > kept->server.created) {
            kept = &entry;
        }
    }
    return *kept;
}

}  // namespace corvane::snapshotchoices
