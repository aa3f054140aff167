/*
 * Hashes the two fields that equality compares, so equal reports hash alike.
 */
#include "fernhold/engine/AgentReport.h"

#include "fernhold/support/Hashing.h"

std::size_t std::hash<fernhold::AgentReport>::operator()(
    const fernhold::AgentReport& value) const noexcept {
    return fernhold::hashing::hashFields(value.current, value.failures);
}
