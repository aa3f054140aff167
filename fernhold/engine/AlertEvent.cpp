/*
 * Hashes the alternative's index along with its fields, so the input also tells a fired event from
 * a resolved one.
 */
#include "fernhold/engine/AlertEvent.h"

#include "fernhold/support/Hashing.h"

std::size_t std::hash<fernhold::AlertEvent>::operator()(
    const fernhold::AlertEvent& value) const noexcept {
    if (const auto* fired = value.asFired()) {
        return fernhold::hashing::hashFields(value.value.index(), fired->alert, fired->notify);
    }
    return fernhold::hashing::hashFields(value.value.index(), value.asResolved()->id);
}
