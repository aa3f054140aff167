/*
 * Decides, from lists and agent state alone, which panel pages a run visits and in what order.
 * pageList() puts the list together, asking chosenContainer() for the container page and
 * newestServer() for the week page. Results are returned by value, so they do not depend on the
 * lists passed in.
 */
#include "corvane/snapshots/SnapshotChoices.h"

#include <cstdint>

#include "corvane/core/MetricRange.h"
#include "corvane/core/ServerTab.h"

namespace corvane::snapshotchoices {

namespace {

PanelRoute snapshotServersRoute() {
    return PanelRoute{PanelRoute::Servers{}};
}

}  // namespace

std::optional<QString> chosenContainer(const fernhold::Docker& docker) {
    if (docker.containers.empty()) {
        return std::nullopt;
    }
    for (const auto& container : docker.containers) {
        // Absent ports and an empty port list count the same. With "db" without ports before "web"
        // with one, "web" is chosen; with no ports on either, "db" is.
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
        // Strictly later, so that a tie keeps the earlier entry: creation times 5, 9, 9 give the
        // second server.
        if (entry.server.created > kept->server.created) {
            kept = &entry;
        }
    }
    return *kept;
}

std::vector<SnapshotPage> pageList(const std::optional<SnapshotServer>& target,
                                   const std::optional<AgentState>& targetState,
                                   const std::vector<SnapshotServer>& servers) {
    std::vector<SnapshotPage> pages = {
        {QStringLiteral("servers"), snapshotServersRoute()},
        {QStringLiteral("costs"), PanelRoute{PanelRoute::Costs{}}},
        {QStringLiteral("onboarding"), PanelRoute{PanelRoute::AddProject{}}},
    };
    if (target) {
        const QUuid project = target->project;
        const std::int64_t server = target->server.id;
        pages.push_back({QStringLiteral("server"),
                         PanelRoute{PanelRoute::Server{project, server, MetricRange::hour}}});
        pages.push_back({QStringLiteral("agent"), PanelRoute{PanelRoute::Agent{project, server}}});
        pages.push_back({QStringLiteral("server-details"),
                         PanelRoute{PanelRoute::ServerTab{project, server, ServerTab::details}}});
        // Each level may be absent and is tested before the next is read. An empty container list
        // still gives the Docker tab, but no container page.
        if (targetState && targetState->snapshot && targetState->snapshot->docker) {
            pages.push_back(
                {QStringLiteral("server-docker"),
                 PanelRoute{PanelRoute::ServerTab{project, server, ServerTab::docker}}});
            if (const std::optional<QString> name =
                    chosenContainer(*targetState->snapshot->docker)) {
                pages.push_back({QStringLiteral("container"),
                                 PanelRoute{PanelRoute::Container{project, server, *name}}});
            }
        }
        pages.push_back({QStringLiteral("back"), snapshotServersRoute()});
    }
    // Does not depend on the target: servers without a target give five pages, no servers and no
    // target three, and everything present eleven.
    if (const std::optional<SnapshotServer> newest = newestServer(servers)) {
        pages.push_back({QStringLiteral("newest-7d"),
                         PanelRoute{PanelRoute::Server{newest->project, newest->server.id,
                                                       MetricRange::week}}});
        pages.push_back({QStringLiteral("back2"), snapshotServersRoute()});
    }
    return pages;
}

}  // namespace corvane::snapshotchoices
