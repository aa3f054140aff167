/*
 * Declares a container's sample series with its JSON reading and hashing; no JSON writer is
 * declared for it.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "fernhold/support/Instant.h"
#include "fernhold/support/JsonFwd.h"

namespace fernhold {

/// CPU and memory samples of one container as its agent reports them.
struct ContainerHistory {
    struct Sample {
        Instant t{};
        // Empty when the sample carries no such reading, so check before use; 0 is a real value.
        std::optional<double> cpu;
        std::optional<std::int64_t> memory;

        friend bool operator==(const Sample&, const Sample&) = default;
    };

    std::optional<Instant> time;
    // Stays 0 until a document is read. Decoding does not check its range, so test it before
    // dividing by it.
    std::int64_t step = 0;
    std::vector<Sample> samples;

    friend bool operator==(const ContainerHistory&, const ContainerHistory&) = default;
};

void fromJson(const JsonReader& reader, ContainerHistory& value);
void fromJson(const JsonReader& reader, ContainerHistory::Sample& value);

}  // namespace fernhold

template <>
struct std::hash<fernhold::ContainerHistory> {
    std::size_t operator()(const fernhold::ContainerHistory& value) const noexcept;
};
template <>
struct std::hash<fernhold::ContainerHistory::Sample> {
    std::size_t operator()(const fernhold::ContainerHistory::Sample& value) const noexcept;
};
