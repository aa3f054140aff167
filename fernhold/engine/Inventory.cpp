/*
 * Hashes an inventory from the same six lists that its equality compares.
 */
#include "fernhold/engine/Inventory.h"

namespace fernhold {

std::size_t Inventory::hashValue() const {
    return hashing::hashFields(servers, volumes, primaryIPs, floatingIPs, loadBalancers,
                               storageBoxes);
}

}  // namespace fernhold
