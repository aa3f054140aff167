#pragma once

// The reads a poll makes at a rhythm of their own, beside the server list and the metrics it reads
// every time, and what they cost an hour. The poll starts the resource lists by walking
// `resourceLists` and makes them due by these intervals (ProjectPoll.cpp); the General page tells
// the user the cost (`rhythmReadsPerHour`). Pure: views may include it.

#include <array>
#include <chrono>

namespace corvane {

/// A list of the project's resources that a poll reads.
enum class ResourceList { volumes, primaryIPs, floatingIPs, loadBalancers, firewalls };

/// The resource lists a poll reads when they are due, all started at once and taken in this
/// order.
inline constexpr std::array resourceLists{ResourceList::volumes, ResourceList::primaryIPs,
                                          ResourceList::floatingIPs, ResourceList::loadBalancers,
                                          ResourceList::firewalls};

/// The resource lists are due when more than this has passed since they were last read.
inline constexpr std::chrono::seconds resourcesInterval{300};
/// Reads a resource refresh makes beside the lists, at the most: the newest page of volume
/// actions, when a volume is attached to no server.
inline constexpr int readsBesideResourceLists = 1;
/// The newest page of server actions is due when more than this has passed since it was last
/// read (and after a change of which servers run).
inline constexpr std::chrono::seconds actionsInterval{300};

/// The requests an hour that the reads at their own rhythm cost at the most: the resource lists
/// and the reads beside them every `resourcesInterval`, the server actions every
/// `actionsInterval`. (The week's disk baseline, hourly per running server while the disk rule
/// is on, is not counted.)
inline constexpr int rhythmReadsPerHour =
    static_cast<int>(resourceLists.size() + readsBesideResourceLists) *
        static_cast<int>(std::chrono::hours(1) / resourcesInterval) +
    static_cast<int>(std::chrono::hours(1) / actionsInterval);

}  // namespace corvane
