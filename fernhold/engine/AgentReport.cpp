#include "fernhold/engine/AgentReport.h"

#include "fernhold/engine/Hashing.h"

std::size_t std::hash<fernhold::AgentReport>::operator()(
    const fernhold::AgentReport& value) const noexcept {
    std::size_t seed = 0;
    fernhold::hashCombine(seed, value.current);
    fernhold::hashCombine(seed, value.failures);
    return seed;
}
