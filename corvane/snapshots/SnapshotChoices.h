#pragma once

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

#include "fernhold/agent/Docker.h"
#include "fernhold/models/Server.h"

namespace corvane {

/// One server of one project, as a screenshot run lists them.
struct SnapshotServer {
    QUuid project;
    fernhold::Server server;
};

/// What a screenshot run picks to show: the server whose week it shows and the container whose
/// page it opens.
namespace snapshotchoices {

/// The first container with ports, else the first; none without containers.
std::optional<QString> chosenContainer(const fernhold::Docker& docker);
/// The most recently created server; the earliest in the list on a tie.
std::optional<SnapshotServer> newestServer(const std::vector<SnapshotServer>& servers);

}  // namespace snapshotchoices

}  // namespace corvane
