#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fernhold/support/Decimal.h"
#include "fernhold/support/Hashing.h"

namespace fernhold {

/// One billed resource of a cost estimate: what it has cost so far this month and what it will
/// cost by the end of the month.
struct CostLine {
    /// What is billed.
    enum class Kind { server, backup, volume, primaryIP, floatingIP, loadBalancer, storageBox };

    Kind kind = Kind::server;
    /// The resource's number at the provider; a backup line carries its server's number.
    std::int64_t resourceID = 0;
    /// The resource's name; a backup line carries its server's name.
    std::string name;
    /// Cost from the later of month start and the resource's creation up to now.
    Decimal monthToDate;
    /// Cost from the same start to the end of the month.
    Decimal forecast;
    /// Why the resource is billed without being used; absent when it is in use.
    std::optional<std::string> idleReason;
    /// True when the line was computed from a price the user entered.
    bool userPrice = false;

    /// The kind's raw value, a colon and the resource number ("server:42", "backup:42").
    std::string id() const;

    friend bool operator==(const CostLine&, const CostLine&) = default;
    std::size_t hashValue() const;
};

inline constexpr std::array<CostLine::Kind, 7> allCostLineKinds{
    CostLine::Kind::server,    CostLine::Kind::backup,     CostLine::Kind::volume,
    CostLine::Kind::primaryIP, CostLine::Kind::floatingIP, CostLine::Kind::loadBalancer,
    CostLine::Kind::storageBox};

/// The case name: "server", "backup", "volume", "primaryIP", "floatingIP", "loadBalancer",
/// "storageBox".
std::string_view rawValue(CostLine::Kind kind);
/// Exactly one of the seven raw values, case-sensitive.
std::optional<CostLine::Kind> parseCostLineKind(std::string_view text);

}  // namespace fernhold

FERNHOLD_HASH_BY_MEMBER(fernhold::CostLine);
