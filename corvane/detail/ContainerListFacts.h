#pragma once

#include <QString>

#include "corvane/kit/Theme.h"
#include "fernhold/agent/Docker.h"

namespace corvane {

/// How one port binding reaches out: its symbol, tint and text.
struct PortReach {
    QString symbol;
    SystemColor tint = SystemColor::gray;
    QString text;

    friend bool operator==(const PortReach&, const PortReach&) = default;
};

/// What the container page's lists say of a container's ports, mounts and exit.
namespace containerlistfacts {

/// Inside Docker, this server only, or open to the network.
PortReach reach(const fernhold::Docker::Container::Port& port);
/// "Bind mount", "In memory", "Volume", or the type capitalised.
QString kind(const fernhold::Docker::Container::Mount& mount);
/// The exit code is an ordinary stop.
bool cleanExit(const fernhold::Docker::Container& container);

}  // namespace containerlistfacts

}  // namespace corvane
