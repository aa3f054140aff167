/*
 * Maps each look-back range to its text, its length in seconds and the matching server chart
 * range, and reads the text back into a range.
 */
#include "corvane/detail/ContainerRange.h"

namespace corvane {

std::string_view rawValue(ContainerRange range) {
    switch (range) {
        case ContainerRange::hour:
            return "1h";
        case ContainerRange::day:
            return "24h";
        case ContainerRange::week:
            return "7d";
    }
    // Reached only by a value outside the three enumerators, which then counts as a day, as in the
    // other two switches.
    return "24h";
}

std::optional<ContainerRange> parseContainerRange(std::string_view text) {
    // Compares against rawValue itself, so reading and writing share one set of texts. The match
    // is exact: "24h" gives the day, "24H" gives none.
    for (ContainerRange range : allContainerRanges) {
        if (rawValue(range) == text) {
            return range;
        }
    }
    return std::nullopt;
}

std::chrono::seconds lookBack(ContainerRange range) {
    switch (range) {
        case ContainerRange::hour:
            return std::chrono::seconds(3600);
        case ContainerRange::day:
            return std::chrono::seconds(86400);
        case ContainerRange::week:
            return std::chrono::seconds(604800);
    }
    return std::chrono::seconds(86400);
}

MetricRange metricRangeOf(ContainerRange range) {
    switch (range) {
        case ContainerRange::hour:
            return MetricRange::hour;
        case ContainerRange::day:
            return MetricRange::day;
        case ContainerRange::week:
            return MetricRange::week;
    }
    return MetricRange::day;
}

}  // namespace corvane
