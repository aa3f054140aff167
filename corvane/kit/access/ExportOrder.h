#pragma once

#include <QAccessible>

#include <span>

namespace corvane::access {

/// The application's factories as `install` put them in place, the one Qt asks first first;
/// none before. `renew` asks them in this order; a test that wants Qt's own interface for a
/// control takes them away and puts them back in it.
std::span<const QAccessible::InterfaceFactory> installedFactories();

/// Takes the application's factories, the one Qt asks first first, and gives what `install` puts
/// in place of each: the factory, marked as running while it runs (`factoryRunning`). Called by
/// the installer alone, once; it holds no more than `maxFactories`.
std::span<const QAccessible::InterfaceFactory> noteInstalled(
    std::span<const QAccessible::InterfaceFactory> askedFirstFirst);

/// How many factories `noteInstalled` takes at most.
inline constexpr std::size_t maxFactories = 12;

/// Whether one of the installed factories runs now: Qt asks for an interface, and assistive
/// technology may be walking the tree through one that `renew` would drop.
bool factoryRunning();

}  // namespace corvane::access
