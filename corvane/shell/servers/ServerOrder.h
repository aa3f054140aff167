#pragma once

#include <cstdint>
#include <vector>

#include "fernhold/engine/FiringAlert.h"
#include "fernhold/models/Server.h"

namespace corvane {

/// The order of a project's servers in the server list, and the alert each row shows.
namespace serverorder {

/// The alert the list gives a server: the first alert whose id ends with ":" and its number.
const fernhold::FiringAlert* alertFor(std::int64_t server,
                                      const std::vector<fernhold::FiringAlert>& alerts);
/// The sort key: 0 with a critical alert, 1 with a warning, else 3 running and 2 otherwise.
int rank(const fernhold::Server& server, const std::vector<fernhold::FiringAlert>& alerts);
/// The servers in list order: by rank, then by lower-case name, else as given.
std::vector<const fernhold::Server*> sorted(const std::vector<fernhold::Server>& servers,
                                            const std::vector<fernhold::FiringAlert>& alerts);

}  // namespace serverorder

}  // namespace corvane
