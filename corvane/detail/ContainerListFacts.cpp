/*
 * Turns raw Docker port, mount and exit data into the short texts, symbols and tints that the list
 * rows show, keeping no state between calls.
 */
#include "corvane/detail/ContainerListFacts.h"

#include "corvane/agentui/ContainerJudging.h"

namespace corvane::containerlistfacts {

PortReach reach(const fernhold::Docker::Container::Port& port) {
    if (!port.publicPort) {
        return {QStringLiteral("shippingbox"), SystemColor::gray, QStringLiteral("Inside Docker")};
    }
    if (port.ip && (port.ip->rfind("127.", 0) == 0 || *port.ip == "::1")) {
        return {QStringLiteral("lock"), SystemColor::green, QStringLiteral("This server only")};
    }
    return {QStringLiteral("globe"), SystemColor::orange, QStringLiteral("Open to the network")};
}

QString kind(const fernhold::Docker::Container::Mount& mount) {
    if (mount.type == "bind") {
        return QStringLiteral("Bind mount");
    }
    if (mount.type == "tmpfs") {
        return QStringLiteral("In memory");
    }
    if (mount.type == "volume") {
        return QStringLiteral("Volume");
    }
    return containerjudging::capitalizedWords(QString::fromStdString(mount.type));
}

bool cleanExit(const fernhold::Docker::Container& container) {
    return fernhold::Docker::Container::stopSignals.count(container.exitCode) > 0;
}

}  // namespace corvane::containerlistfacts
