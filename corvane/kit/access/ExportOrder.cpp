/*
 * Wraps each factory in a function that counts its run, so that `factoryRunning` can tell when one
 * is at work. A plain function pointer carries no state, so each wrapper is compiled for one slot
 * and finds its factory in `own`.
 */
#include "corvane/kit/access/ExportOrder.h"

#include <algorithm>
#include <array>
#include <utility>

namespace corvane::access {

namespace {

std::array<QAccessible::InterfaceFactory, maxFactories> own{};
std::array<QAccessible::InterfaceFactory, maxFactories> marked{};
std::span<const QAccessible::InterfaceFactory> installed;
// A count, not a flag: when a nested run ends (2 to 1), the outer one still counts.
int running = 0;

/// Runs the factory at `at`, marked as running: a factory may ask for other interfaces, so the
/// runs nest.
template <std::size_t at>
QAccessibleInterface* markedRun(const QString& key, QObject* object) {
    ++running;
    QAccessibleInterface* face = own[at](key, object);
    --running;
    return face;
}

template <std::size_t... at>
constexpr std::array<QAccessible::InterfaceFactory, maxFactories> markedRuns(
    std::index_sequence<at...>) {
    return {&markedRun<at>...};
}

}  // namespace

std::span<const QAccessible::InterfaceFactory> installedFactories() {
    return installed;
}

std::span<const QAccessible::InterfaceFactory> noteInstalled(
    std::span<const QAccessible::InterfaceFactory> askedFirstFirst) {
    const std::size_t count = std::min(askedFirstFirst.size(), maxFactories);
    std::copy_n(askedFirstFirst.begin(), count, own.begin());
    marked = markedRuns(std::make_index_sequence<maxFactories>());
    // Only filled slots are handed out: given 3 factories, the other 9 wrappers would call null.
    installed = std::span<const QAccessible::InterfaceFactory>(marked.data(), count);
    return installed;
}

bool factoryRunning() {
    return running > 0;
}

}  // namespace corvane::access
