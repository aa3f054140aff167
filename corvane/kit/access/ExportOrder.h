#pragma once

#include <QAccessible>

#include <span>

namespace corvane::access {

/// The application's factories as `install` put them in place, the one Qt asks first first;
/// none before. `renew` asks them in this order; a test that wants Qt's own interface for a
/// control takes them away and puts them back in it.
std::span<const QAccessible::InterfaceFactory> installedFactories();

/// Notes the factories `install` has just put in place, the one Qt asks first first. Called by
/// the installer alone.
void noteInstalled(std::span<const QAccessible::InterfaceFactory> askedFirstFirst);

}  // namespace corvane::access
