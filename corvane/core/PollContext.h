#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "fernhold/engine/AgentReport.h"
#include "fernhold/engine/AlertSettings.h"
#include "fernhold/models/Price.h"
#include "fernhold/models/Pricing.h"
#include "fernhold/support/Decimal.h"
#include "fernhold/support/Instant.h"

namespace corvane {

/// What the monitor hands one refresh of a project.
struct PollContext {
    /// The poll's time: every timestamp the refresh writes and every window it reads is taken
    /// from it, never from the clock.
    fernhold::Instant now{};
    /// Absent when costs are hidden or no price list is loaded: then no cost forecast.
    std::optional<fernhold::Pricing> pricing;
    fernhold::PriceKind priceKind = fernhold::PriceKind::net;
    /// The user's monthly server prices of this project, by server number.
    std::map<std::int64_t, fernhold::Decimal> serverPrices;
    fernhold::AlertSettings alertSettings;
    /// This poll's agent reports, by server number.
    std::map<std::int64_t, fernhold::AgentReport> agents;
};

}  // namespace corvane
