#pragma once

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

#include "corvane/core/AgentLink.h"
#include "corvane/core/PanelRoute.h"
#include "fernhold/agent/Docker.h"
#include "fernhold/models/Server.h"

namespace corvane {

/// One server of one project, as a screenshot run lists them.
struct SnapshotServer {
    QUuid project;
    fernhold::Server server;
};

/// One panel page of a screenshot run: its name in file names and frame lines, and its route.
struct SnapshotPage {
    QString name;
    PanelRoute route;

    friend bool operator==(const SnapshotPage&, const SnapshotPage&) = default;
};

/// What a screenshot run shows: its panel pages, the server whose week it shows and the container
/// whose page it opens.
namespace snapshotchoices {

/// The panel pages of one appearance in their order: the list, costs and onboarding always; the
/// target's pages when there is one (its Docker tab and a container only as its agent state
/// reports them); the newest server's week when there are servers.
std::vector<SnapshotPage> pageList(const std::optional<SnapshotServer>& target,
                                   const std::optional<AgentState>& targetState,
                                   const std::vector<SnapshotServer>& servers);

/// The first container with ports, else the first; none without containers.
std::optional<QString> chosenContainer(const fernhold::Docker& docker);
/// The most recently created server; the earliest in the list on a tie.
std::optional<SnapshotServer> newestServer(const std::vector<SnapshotServer>& servers);

}  // namespace snapshotchoices

}  // namespace corvane
