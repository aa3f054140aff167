// What a server page takes of its project's last poll: the server by its id, the poll's time and
// volumes, and which poller answered with what access.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "corvane/core/ProjectData.h"
#include "corvane/detail/ServerPageModel.h"
#include "support/ui/ServerFixtures.h"

namespace corvane::testing {
namespace {

ProjectData polledProjectData() {
    ProjectData data;
    data.lastUpdated = at(5);
    data.servers = {makeServer(7, "db-1"), makeServer(42, "web-1"), makeServer(9, "cache-1")};
    fernhold::Volume volume;
    volume.id = 3;
    volume.name = "data";
    volume.server = 42;
    data.volumes = {volume};
    return data;
}

TEST(PolledServerTest, TakesTheServerByItsIdAndThePollAroundIt) {
    const ProjectData data = polledProjectData();
    struct Case {
        const char* what;
        std::int64_t server;
        std::optional<std::string> name;
    };
    for (const Case& c :
         {Case{"a server among others", 42, "web-1"}, Case{"the first of the list", 7, "db-1"},
          Case{"a server the list lacks", 99, std::nullopt}}) {
        SCOPED_TRACE(c.what);
        const PolledServer polled =
            PolledServer::from(12, fernhold::TokenAccess::readWrite, data, c.server);
        ASSERT_EQ(polled.server.has_value(), c.name.has_value());
        if (c.name) {
            EXPECT_EQ(polled.server->id, c.server);
            EXPECT_EQ(polled.server->name, *c.name);
        }
        // The rest of the poll comes along whether or not the list holds the server.
        EXPECT_EQ(polled.poller, 12u);
        EXPECT_EQ(polled.access, fernhold::TokenAccess::readWrite);
        EXPECT_EQ(polled.lastUpdated, at(5));
        EXPECT_EQ(polled.volumes, data.volumes);
    }
}

TEST(PolledServerTest, APollNotYetMadeGivesNoServerAndNoTime) {
    const PolledServer polled =
        PolledServer::from(1, fernhold::TokenAccess::readOnly, ProjectData{}, 42);
    EXPECT_EQ(polled.server, std::nullopt);
    EXPECT_EQ(polled.lastUpdated, std::nullopt);
    EXPECT_TRUE(polled.volumes.empty());
    EXPECT_EQ(polled.access, fernhold::TokenAccess::readOnly);
}

}  // namespace
}  // namespace corvane::testing
