#include "fernhold/engine/AlertEvent.h"

#include "fernhold/engine/Hashing.h"

std::size_t std::hash<fernhold::AlertEvent>::operator()(
    const fernhold::AlertEvent& value) const noexcept {
    std::size_t seed = value.value.index();
    if (const auto* fired = value.asFired()) {
        fernhold::hashCombine(seed, fired->alert);
        fernhold::hashCombine(seed, fired->notify);
    } else if (const auto* resolved = value.asResolved()) {
        fernhold::hashCombine(seed, resolved->id);
    }
    return seed;
}
