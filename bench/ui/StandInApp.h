#pragma once

// The whole application over stand-in clients, as the benchmarks of its windows start it: one fake
// provider client answers every project's poller, and time stands still.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "corvane/core/Monitor.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/Projects.h"
#include "corvane/platform/IoPool.h"
#include "corvane/shell/app/CorvaneApp.h"
#include "support/Waiting.h"
#include "support/core/FakeHetznerClient.h"
#include "support/ui/AppOverFakes.h"
#include "support/ui/ServerFixtures.h"

namespace corvane::bench {

/// `count` servers "server-1" to "server-<count>" with ids from `firstId` on, every seventeenth
/// off, the others running.
inline std::vector<fernhold::Server> fleetOf(int count, std::int64_t firstId = 1) {
    std::vector<fernhold::Server> fleet;
    for (int s = 1; s <= count; ++s) {
        fleet.push_back(testing::cannedServer(
            firstId + s - 1, "server-" + std::to_string(s),
            s % 17 == 0 ? fernhold::ServerStatus::off : fernhold::ServerStatus::running));
    }
    return fleet;
}

/// The application over stand-in clients, not launched yet: what `client` answers is set before
/// `launch`. Ending it ends what it started on the pool.
class StandInApp {
public:
    StandInApp() {
        CorvaneApp::Platform platform = testing::platformOverFakes(
            [client = client](const QUuid& id, const std::string&, fernhold::TokenAccess access) {
                return std::make_shared<ProjectPoller>(id, access, client, nullptr);
            },
            clock);
        app = std::make_unique<CorvaneApp>(std::move(platform));
    }

    ~StandInApp() {
        app.reset();
        ioPool().waitForDone();
        testing::deliverPosted();
    }

    StandInApp(const StandInApp&) = delete;
    StandInApp& operator=(const StandInApp&) = delete;

    /// Adds a read-only project for each of `names`, launches and waits until each was polled.
    void launch(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            testing::resultOf(app->store().add(name, "token", fernhold::TokenAccess::readOnly));
        }
        app->launch();
        awaitPolls(0);
    }

    /// Whether the provider's server list was asked once more for each project than
    /// `serverCallsBefore` and every project's poll is applied.
    bool polled(int serverCallsBefore) {
        Monitor& monitor = *app->findChild<Monitor*>();
        const auto& projects = app->store().projects();
        if (client->count(testing::FakeHetznerClient::Endpoint::servers) <
            serverCallsBefore + static_cast<int>(projects.size())) {
            return false;
        }
        for (const Project& project : projects) {
            ProjectPoller* poller = monitor.poller(project.id);
            if (poller == nullptr || !poller->data().lastUpdated || poller->isLoading()) {
                return false;
            }
        }
        return true;
    }

    /// Waits until `polled(serverCallsBefore)`, then handles what the polls posted.
    void awaitPolls(int serverCallsBefore) {
        testing::spinUntil([&] { return polled(serverCallsBefore); });
        testing::deliverPosted();
    }

    std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>();
    std::shared_ptr<testing::FakeHetznerClient> client =
        std::make_shared<testing::FakeHetznerClient>();
    std::unique_ptr<CorvaneApp> app;
};

}  // namespace corvane::bench
