#pragma once

// The whole application over stand-ins for every desktop service and for the provider: what a
// test of the application as the user meets it starts from.

#include <chrono>
#include <memory>
#include <utility>

#include "corvane/shell/app/CorvaneApp.h"
#include "support/core/FakeAgentClient.h"
#include "support/core/FakeDesktopNotifications.h"
#include "support/core/FakeOwnerAuth.h"
#include "support/core/FakeSleepWatcher.h"
#include "support/core/Fakes.h"
#include "support/ui/FakeStatusItem.h"

namespace corvane::testing {

/// A desktop that offers no global hot key.
struct NoHotKeyOnThisDesktop final : HotKeyGrabber {
    bool available() const override { return false; }
    bool grab(KeyChord) override { return false; }
    void release(KeyChord) override {}
};

/// The application's platform with settings, keyring, data folder and login item in memory, a
/// fake tray item that the host takes at once, and no hot key; the monitor's notifications, sleep
/// watch, owner check and agent client are stand-ins, its pollers come from `makePoller`, and it
/// reads the time from `clock` where one is given.
inline CorvaneApp::Platform platformOverFakes(Monitor::PollerFactory makePoller,
                                              std::shared_ptr<Clock> clock = nullptr) {
    CorvaneApp::Platform platform;
    platform.defaults = std::make_shared<MemoryDefaults>();
    platform.secrets = std::make_shared<MemorySecretStore>();
    platform.makeStatusItem = [] { return std::make_unique<FakeStatusItem>(); };
    platform.makeHotKeyGrabber = [] { return std::make_unique<NoHotKeyOnThisDesktop>(); };
    platform.trayGrace = std::chrono::milliseconds(0);
    platform.folder = std::make_shared<MemoryDataFolder>();
    platform.loginItem = std::make_shared<FakeLoginItem>();
    platform.monitorServices = [makePoller = std::move(makePoller), clock = std::move(clock)] {
        Monitor::Services services;
        services.notifications = std::make_shared<FakeDesktopNotifications>();
        services.sleepWatcher = std::make_shared<FakeSleepWatcher>();
        services.ownerAuth = std::make_shared<FakeOwnerAuth>();
        services.agentConnector = std::make_shared<FakeAgentClient>();
        if (clock != nullptr) {
            services.clock = clock;
        }
        services.makePoller = makePoller;
        return services;
    };
    return platform;
}

}  // namespace corvane::testing
