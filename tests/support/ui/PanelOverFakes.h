#pragma once

// The world most tests of the panel start from: the application over stand-ins (AppWorld.h) with
// a project of two servers, one stopped with an alert and an agent reporting containers.

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "support/ui/AppWorld.h"
#include "support/ui/DockerFixtures.h"

namespace corvane::testing {

/// The application over stand-in clients: a project "Shop" with a running server "web-1", a
/// stopped one "db-1" whose alert fires and whose agent reports containers, then `moreServers`,
/// and a project "Blog" without servers. `moreAgents` are the states of the agents on other
/// servers of "Shop", by server. The panel is shown and active, unless `open` is false: then it
/// has never been opened (`openPanel` opens it).
class PanelOverFakes : public AppWorld {
public:
    static constexpr std::int64_t running = 1;
    static constexpr std::int64_t stopped = 2;

    explicit PanelOverFakes(std::vector<fernhold::Server> moreServers = {},
                            const std::map<std::int64_t, AgentState>& moreAgents = {},
                            bool open = true)
        : PanelOverFakes(options(std::move(moreServers), moreAgents, open)) {}

    /// The same world priced, the panel shown and active: the provider answers both projects with
    /// prices in euros, the user priced "web-1" at 310 a month and "db-1" at 620, and "Blog" holds
    /// a volume "uploads" of 42 GB, the one thing it spends on; the month's costs of both are in.
    static PanelOverFakes priced() {
        WorldOptions options = PanelOverFakes::options({}, {}, true);
        for (WorldProject& project : options.projects) {
            project.priced = true;
            project.costs = true;
        }
        options.projects[0].prices = {{running, 310}, {stopped, 620}};
        fernhold::Volume volume;
        volume.id = 7;
        volume.name = "uploads";
        volume.size = 42;
        volume.status = "available";
        options.projects[1].volumes = {volume};
        return PanelOverFakes(options);
    }

    QUuid project;
    QUuid blog;
    std::shared_ptr<FakeHetznerClient> client;
    std::shared_ptr<FakeHetznerClient> emptyClient;

private:
    explicit PanelOverFakes(const WorldOptions& options)
        : AppWorld(options),
          project(ids.at(0)),
          blog(ids.at(1)),
          client(clientOf(project)),
          emptyClient(clientOf(blog)) {}

    static WorldOptions options(std::vector<fernhold::Server> moreServers,
                                const std::map<std::int64_t, AgentState>& moreAgents, bool open) {
        WorldOptions options;
        WorldProject shop{"Shop", "token"};
        shop.servers = {cannedServer(running, "web-1"),
                        cannedServer(stopped, "db-1", fernhold::ServerStatus::off)};
        shop.servers.insert(shop.servers.end(), moreServers.begin(), moreServers.end());
        shop.downAlerts = 1;
        options.projects = {shop, WorldProject{"Blog", "token-blog"}};
        AgentState state;
        state.snapshot = fernhold::AgentSnapshot{};
        state.snapshot->docker = dockerFixture("docker-groups-mixed.json");
        options.agents.push_back({0, stopped, state});
        for (const auto& [server, agent] : moreAgents) {
            options.agents.push_back({0, server, agent});
        }
        options.panel = open ? WorldOptions::Panel::active : WorldOptions::Panel::closed;
        return options;
    }
};

}  // namespace corvane::testing
