#include "corvane/kit/access/ExportOrder.h"

namespace corvane::access {

namespace {

std::span<const QAccessible::InterfaceFactory> installed;

}  // namespace

std::span<const QAccessible::InterfaceFactory> installedFactories() {
    return installed;
}

void noteInstalled(std::span<const QAccessible::InterfaceFactory> askedFirstFirst) {
    installed = askedFirstFirst;
}

}  // namespace corvane::access
