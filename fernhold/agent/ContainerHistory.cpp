/*
 * Reads one container's sample series from JSON and hashes it; "step" and "samples" must be
 * present here, whereas AgentHistory fills in defaults for them.
 */
#include "fernhold/agent/ContainerHistory.h"

#include "fernhold/support/Hashing.h"
#include "fernhold/support/JsonReader.h"

namespace fernhold {

void fromJson(const JsonReader& reader, ContainerHistory& value) {
    value.time = reader.getOptional<Instant>("time");
    value.step = reader.get<std::int64_t>("step");
    value.samples = reader.getArray<ContainerHistory::Sample>("samples");
}

void fromJson(const JsonReader& reader, ContainerHistory::Sample& value) {
    value.t = reader.get<Instant>("t");
    // A missing reading stays empty instead of turning into 0, so a gap remains distinct from an
    // idle container. The same holds for memory.
    value.cpu = reader.getOptional<double>("cpu");
    value.memory = reader.getOptional<std::int64_t>("memory");
}

}  // namespace fernhold

using fernhold::hashing::hashFields;

std::size_t std::hash<fernhold::ContainerHistory>::operator()(
    const fernhold::ContainerHistory& v) const noexcept {
    return hashFields(v.time, v.step, v.samples);
}

std::size_t std::hash<fernhold::ContainerHistory::Sample>::operator()(
    const fernhold::ContainerHistory::Sample& v) const noexcept {
    return hashFields(v.t, v.cpu, v.memory);
}
