/*
 * Groups a project's billable resources by type into one value that can be compared and hashed.
 */
#pragma once

#include <cstddef>
#include <vector>

#include "fernhold/models/FloatingIP.h"
#include "fernhold/models/LoadBalancer.h"
#include "fernhold/models/PrimaryIP.h"
#include "fernhold/models/Server.h"
#include "fernhold/models/StorageBox.h"
#include "fernhold/models/Volume.h"
#include "fernhold/support/Hashing.h"

namespace fernhold {

/// The billable resources of one project: the input of a cost estimate.
struct Inventory {
    std::vector<Server> servers;
    std::vector<Volume> volumes;
    std::vector<PrimaryIP> primaryIPs;
    std::vector<FloatingIP> floatingIPs;
    std::vector<LoadBalancer> loadBalancers;
    std::vector<StorageBox> storageBoxes;

    // Vectors compare element by element, so the same servers in another order make a different
    // inventory. A list added here also belongs in hashValue.
    friend bool operator==(const Inventory&, const Inventory&) = default;
    std::size_t hashValue() const;
};

}  // namespace fernhold

FERNHOLD_HASH_BY_MEMBER(fernhold::Inventory);
