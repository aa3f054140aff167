// The application as it ships, on the system's services, except that its provider clients talk
// to a loopback stand-in and no desktop service (notifications, sleep, password check) is
// reached. For end-to-end runs of screenshot mode.
// Usage: corvane_snapshot_app --api=http://127.0.0.1:<port>/v1

#include <cstring>
#include <memory>
#include <string>

#include "corvane/core/AgentConnector.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/shell/app/CorvaneApp.h"
#include "fernhold/client/CurlTransport.h"
#include "support/LoopbackProvider.h"
#include "support/core/FakeDesktopNotifications.h"
#include "support/core/FakeOwnerAuth.h"
#include "support/core/FakeSleepWatcher.h"

int main(int argc, char** argv) {
    std::string base;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--api=", 6) == 0) {
            base = argv[i] + 6;
        }
    }
    return corvane::CorvaneApp::main(argc, argv, [base] {
        corvane::CorvaneApp::Platform platform = corvane::CorvaneApp::Platform::system();
        platform.notificationSettings = nullptr;
        platform.monitorServices = [base] {
            corvane::Monitor::Services services;
            services.notifications = std::make_shared<corvane::testing::FakeDesktopNotifications>();
            services.sleepWatcher = std::make_shared<corvane::testing::FakeSleepWatcher>();
            services.ownerAuth = std::make_shared<corvane::testing::FakeOwnerAuth>();
            services.agentConnector = std::make_shared<corvane::FernholdAgentConnector>();
            auto transport = std::make_shared<fernhold::CurlTransport>();
            services.makePoller = [base, transport](const QUuid& project, const std::string& token,
                                                    fernhold::TokenAccess access) {
                auto client =
                    std::make_shared<fernhold::testing::RedirectedClient>(base, token, transport);
                return std::make_shared<corvane::ProjectPoller>(project, access, client, nullptr);
            };
            return services;
        };
        return platform;
    });
}
