#pragma once

// The reads a poll makes at a rhythm of their own, beside the server list and the metrics it reads
// every time. The poll starts the resource lists by walking `resourceLists` and makes them due by
// these intervals (ProjectPoll.cpp); the General page names the lists' interval. Pure: views may
// include it.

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
/// The newest page of server actions is due when more than this has passed since it was last
/// read (and after a change of which servers run).
inline constexpr std::chrono::seconds actionsInterval{300};

}  // namespace corvane
