#pragma once

#include <vector>

#include "fernhold/models/ServerAction.h"

namespace fernhold {

/// The outcome of a search back through a server's actions.
struct ActionSearch {
    std::vector<ServerAction> actions;  ///< newest first, whole pages
    /// False only when the search stopped at its page limit with older actions possibly left.
    bool complete = true;

    friend bool operator==(const ActionSearch&, const ActionSearch&) = default;
};

}  // namespace fernhold
