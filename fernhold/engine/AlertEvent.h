#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <variant>

#include "fernhold/engine/FiringAlert.h"

namespace fernhold {

/// What changed for one alert on one poll: it started firing (with whether the application posts
/// a notification for it), or it stopped firing.
struct AlertEvent {
    struct Fired {
        FiringAlert alert;
        bool notify = false;
        friend bool operator==(const Fired&, const Fired&) = default;
    };
    struct Resolved {
        std::string id;
        friend bool operator==(const Resolved&, const Resolved&) = default;
    };

    std::variant<Fired, Resolved> value;

    static AlertEvent fired(FiringAlert alert, bool notify) {
        return AlertEvent{Fired{std::move(alert), notify}};
    }
    static AlertEvent resolved(std::string id) { return AlertEvent{Resolved{std::move(id)}}; }

    /// The payload of a fired event; null for a resolved one.
    const Fired* asFired() const { return std::get_if<Fired>(&value); }
    /// The payload of a resolved event; null for a fired one.
    const Resolved* asResolved() const { return std::get_if<Resolved>(&value); }

    friend bool operator==(const AlertEvent&, const AlertEvent&) = default;
};

}  // namespace fernhold

template <>
struct std::hash<fernhold::AlertEvent> {
    std::size_t operator()(const fernhold::AlertEvent& value) const noexcept;
};
