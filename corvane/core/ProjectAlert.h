#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "corvane/core/Project.h"
#include "fernhold/engine/FiringAlert.h"

namespace corvane {

/// The server an alert concerns: for the kinds a server can override, the last non-empty piece
/// of the alert's id split at ":", read as a decimal number; none for any other kind, or when
/// that piece is not a number.
std::optional<std::int64_t> alertServerID(const fernhold::FiringAlert& alert);

/// An alert together with the project it belongs to.
struct ProjectAlert {
    Project project;
    fernhold::FiringAlert alert;

    /// The identity: the project's identity as upper-case UUID text, "|" and the alert's id.
    std::string id() const;
    /// The server the alert concerns, when it is of a per-server kind.
    std::optional<std::int64_t> serverID() const { return alertServerID(alert); }

    friend bool operator==(const ProjectAlert&, const ProjectAlert&) = default;
};

}  // namespace corvane
