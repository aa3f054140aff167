/*
 * Builds the value a page reads from one poll: the poll's time and volumes are copied as they are,
 * the server is picked out by its id.
 */
#include "corvane/detail/ServerPageModel.h"

#include "corvane/core/ProjectData.h"

namespace corvane {

PolledServer PolledServer::from(std::uint64_t poller, fernhold::TokenAccess access,
                                const ProjectData& data, std::int64_t server) {
    PolledServer polled;
    polled.poller = poller;
    polled.access = access;
    polled.lastUpdated = data.lastUpdated;
    // Without a match `server` stays empty, while the other fields are still filled.
    for (const fernhold::Server& each : data.servers) {
        if (each.id == server) {
            polled.server = each;
            break;
        }
    }
    polled.volumes = data.volumes;
    return polled;
}

}  // namespace corvane
