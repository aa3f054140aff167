#pragma once

// The results of judging a container (ContainerRow's static functions): its status colour and text,
// and its memory share.

#include <QString>

#include "corvane/kit/Theme.h"

namespace corvane {

/// The status colour (a theme role: orange, red, green or off) and status text of a container.
struct ContainerStatus {
    ThemeColor color = ThemeColor::off;
    QString text;

    friend bool operator==(const ContainerStatus&, const ContainerStatus&) = default;
};

/// A container's memory as a fraction of its limit or of the server's memory; the fraction is not
/// clamped.
struct MemoryShare {
    double fraction = 0;
    QString of;  ///< "of 2.0 GB server" or "of 256 MB limit"

    friend bool operator==(const MemoryShare&, const MemoryShare&) = default;
};

}  // namespace corvane
