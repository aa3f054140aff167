#pragma once

// A monitor over in-memory stores, a manual clock, one fake provider client per project, a fake
// agent client, sleep watcher, notification service and password check. The monitor is made by
// start(), after the test has stored its projects.

#include <QCoreApplication>
#include <QTimer>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "corvane/core/AgentStore.h"
#include "corvane/core/Monitor.h"
#include "corvane/core/Notifier.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/Projects.h"
#include "corvane/core/SettingsStore.h"
#include "corvane/core/UptimeStore.h"
#include "fernhold/engine/CostEstimator.h"
#include "fernhold/engine/CostReport.h"
#include "support/core/FakeAgentClient.h"
#include "support/core/FakeDesktopNotifications.h"
#include "support/core/FakeHetznerClient.h"
#include "support/core/FakeOwnerAuth.h"
#include "support/core/FakeSleepWatcher.h"
#include "support/core/Fakes.h"

namespace corvane::testing {

class MonitorFixture : public ::testing::Test {
protected:
    using Endpoint = FakeHetznerClient::Endpoint;

    /// A poller the monitor asked the factory for.
    struct Made {
        QUuid project;
        std::string token;
        fernhold::TokenAccess access;
    };

    void SetUp() override {
        store = std::make_unique<ProjectStore>(defaults, Keychain(secrets), nullptr, clock);
        settings = std::make_unique<SettingsStore>(defaults);
    }

    void TearDown() override {
        monitor.reset();
        // Let the pool finish what the monitor started before the fakes go.
        ioPool().waitForDone();
        deliverPosted();
    }

    /// Stores a project with its token; its provider answers through api(id). A running monitor
    /// may have made the project's poller, and with it the provider, before the add returns.
    QUuid addProject(const std::string& name,
                     fernhold::TokenAccess access = fernhold::TokenAccess::readOnly) {
        QUuid id = resultOf(store->add(name, "token-" + name, access));
        auto& api = apis[id];
        if (!api) {
            api = std::make_shared<FakeHetznerClient>(access);
        }
        return id;
    }
    /// Stores a project whose token the keyring never had.
    QUuid addProjectWithoutToken(const std::string& name) {
        Project project;
        project.id = QUuid::createUuid();
        project.name = name;
        project.addedAt = clock->now();
        std::vector<Project> projects = store->projects();
        projects.push_back(project);
        store->setProjects(std::move(projects));
        return project.id;
    }
    FakeHetznerClient& api(const QUuid& project) { return *apis.at(project); }
    void removeToken(const QUuid& project) {
        secrets->items.erase({std::string(Keychain::cloudTokenService), uuidText(project)});
    }

    Monitor::Services services() {
        Monitor::Services services;
        services.notifications = notifications;
        services.folder = folder;
        services.defaults = defaults;
        services.secrets = secrets;
        services.agentConnector = agentClient;
        services.sleepWatcher = sleepWatcher;
        services.ownerAuth = ownerAuth;
        services.clock = clock;
        services.makePoller = [this](const QUuid& project, const std::string& token,
                                     fernhold::TokenAccess access) {
            made.push_back({project, token, access});
            auto& api = apis[project];
            if (!api) {
                api = std::make_shared<FakeHetznerClient>(access);
            }
            return std::make_shared<ProjectPoller>(
                project, access, api, access == fernhold::TokenAccess::readWrite ? api : nullptr,
                clock);
        };
        return services;
    }

    /// Makes the monitor and waits until its first pass, if any, has ended.
    void start() {
        monitor = std::make_unique<Monitor>(*store, *settings, services());
        settle();
    }

    /// Waits until the token reads and the pass under way have ended: the loop waits on its timer
    /// (or no loop runs).
    void settle() {
        ASSERT_TRUE(spinUntil([&] {
            return !monitor->readingTokens() && (!monitor->looping() || loopTimer().isActive());
        }));
        deliverPosted();
    }

    QTimer& loopTimer() { return *monitor->findChild<QTimer*>(Monitor::loopTimerName); }
    /// The timers of the monitor and of everything it owns that are armed now.
    std::vector<QTimer*> armedTimers() {
        std::vector<QTimer*> armed;
        for (auto* timer : monitor->findChildren<QTimer*>()) {
            if (timer->isActive()) {
                armed.push_back(timer);
            }
        }
        return armed;
    }

    /// Delivers the timer's expiry at once, as the event loop would when its time came.
    static void fire(QTimer& timer) {
        ASSERT_TRUE(timer.isActive());
        QTimerEvent event(timer.timerId());
        QCoreApplication::sendEvent(&timer, &event);
    }
    /// Lets whatever was started run to its end: the pool's work and what it hands back.
    static void drain() { ASSERT_TRUE(waitUntilIdle({&ioPool()})); }
    /// Starts the loop's next cycle without waiting for it.
    void nextPassStarted() { fire(loopTimer()); }
    /// Runs the loop's next cycle and waits until it has ended.
    void nextPass() {
        fire(loopTimer());
        settle();
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<MemoryDefaults> defaults = std::make_shared<MemoryDefaults>();
    std::shared_ptr<MemoryDataFolder> folder = std::make_shared<MemoryDataFolder>();
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<FakeDesktopNotifications> notifications =
        std::make_shared<FakeDesktopNotifications>();
    std::shared_ptr<FakeAgentClient> agentClient = std::make_shared<FakeAgentClient>();
    std::shared_ptr<FakeSleepWatcher> sleepWatcher = std::make_shared<FakeSleepWatcher>();
    std::shared_ptr<FakeOwnerAuth> ownerAuth = std::make_shared<FakeOwnerAuth>();

    std::unique_ptr<ProjectStore> store;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<Monitor> monitor;
    std::map<QUuid, std::shared_ptr<FakeHetznerClient>> apis;
    std::vector<Made> made;
};

}  // namespace corvane::testing
