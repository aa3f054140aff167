/*
 * Reads a load balancer and its nested type from JSON and hashes both over the fields that
 * equality compares.
 */
#include "fernhold/models/LoadBalancer.h"

#include "fernhold/support/JsonReader.h"

namespace fernhold {

std::size_t LoadBalancer::LoadBalancerType::hashValue() const {
    return hashing::hashFields(id, name, prices);
}

// The nested type's hash flows into this one, so a changed price alters the load balancer's value
// too.
std::size_t LoadBalancer::hashValue() const {
    return hashing::hashFields(id, name, created, location, loadBalancerType, outgoingTraffic,
                               includedTraffic);
}

void fromJson(const JsonReader& reader, LoadBalancer::LoadBalancerType& value) {
    value.id = reader.get<std::int64_t>("id");
    value.name = reader.get<std::string>("name");
    value.prices = reader.getArray<LocationPrice>("prices");
}

void fromJson(const JsonReader& reader, LoadBalancer& value) {
    value.id = reader.get<std::int64_t>("id");
    value.name = reader.get<std::string>("name");
    value.created = reader.get<Instant>("created");
    value.location = reader.get<Location>("location");
    value.loadBalancerType = reader.get<LoadBalancer::LoadBalancerType>("load_balancer_type");
    // Outgoing traffic may be absent while included traffic is required, so code that compares the
    // two must handle the missing case first.
    value.outgoingTraffic = reader.getOptional<std::int64_t>("outgoing_traffic");
    value.includedTraffic = reader.get<std::int64_t>("included_traffic");
}

}  // namespace fernhold
