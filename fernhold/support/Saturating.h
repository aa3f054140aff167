#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>

namespace fernhold {

/// a - b, held at 0 from below and at the 64-bit maximum from above: the free or used part of a
/// byte count never wraps, whatever a peer reports.
inline std::int64_t nonNegativeDifference(std::int64_t a, std::int64_t b) {
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference)) {
        // The true difference lies beyond a limit: above the maximum when b is negative, below
        // the minimum otherwise.
        return b < 0 ? std::numeric_limits<std::int64_t>::max() : 0;
    }
    return difference < 0 ? 0 : difference;
}

/// The sum of byte counts, held at the 64-bit limits instead of wrapping.
inline std::int64_t saturatingSum(std::initializer_list<std::int64_t> terms) {
    std::int64_t sum = 0;
    for (std::int64_t term : terms) {
        if (__builtin_add_overflow(sum, term, &sum)) {
            sum = term > 0 ? std::numeric_limits<std::int64_t>::max()
                           : std::numeric_limits<std::int64_t>::min();
        }
    }
    return sum;
}

}  // namespace fernhold
