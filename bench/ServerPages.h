/*
 * Builds one page of a server list as JSON text: page() fills an array through server(), then adds
 * the pagination block. Nothing is kept between calls, so pages can be made in whatever order.
 */
#pragma once

// Realistic pages of the provider's server list, for the benchmarks.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/ServerJson.h"

namespace bench {

using nlohmann::json;

inline const std::vector<std::string> locations = {"fsn1", "nbg1", "hel1", "ash", "hil", "sin"};

inline json server(std::int64_t id) {
    return fernhold::testing::serverJson(id, {.namePrefix = "server-",
                                              .priceLocations = locations,
                                              .varyingPrices = true,
                                              .attachments = true,
                                              .backupAndProtection = true,
                                              .extraLabels = true});
}

/// Page `number` of a list of `total` servers, `perPage` to a page.
inline std::string page(int number, int perPage, int total) {
    json servers = json::array();
    for (int i = 0; i < perPage; ++i) {
        // Ids run on across pages: page 3 of 50 starts at 101. Each page gets perPage servers, so
        // totals should be multiples of it.
        servers.push_back(server(static_cast<std::int64_t>((number - 1) * perPage + i + 1)));
    }
    // Rounds up, so 1001 servers at 50 a page give 21. Missing neighbours become null below.
    int last = (total + perPage - 1) / perPage;
    json pagination = {{"page", number},
                       {"per_page", perPage},
                       {"previous_page", number > 1 ? json(number - 1) : json()},
                       {"next_page", number < last ? json(number + 1) : json()},
                       {"last_page", last},
                       {"total_entries", total}};
    return json({{"servers", servers}, {"meta", {{"pagination", pagination}}}}).dump();
}

}  // namespace bench
