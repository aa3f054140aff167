/*
 * Serves the General page from two sources: a server count taken from the monitor's pollers, and
 * desktop operations passed in as functions. The count is cached in servers_, set at construction
 * and recomputed on the monitor's poller signals, while the desktop operations are asked anew on
 * each call.
 */
#include "corvane/shell/app/MonitorGeneralModel.h"

#include <algorithm>

#include "corvane/core/Monitor.h"
#include "corvane/core/ProjectPoller.h"

namespace corvane {

MonitorGeneralModel::MonitorGeneralModel(Monitor& monitor, Desktop desktop, QObject* parent)
    : GeneralModel(parent),
      monitor_(monitor),
      desktop_(std::move(desktop)),
      servers_(largestServerCount(monitor)) {
    const auto recount = [this] {
        const int servers = largestServerCount(monitor_);
        // Many polls leave the maximum as it was, and these stay silent. With projects of 3 and 5
        // servers, the first growing to 4 emits nothing.
        if (servers != servers_) {
            servers_ = servers;
            Q_EMIT changed();
        }
    };
    connect(&monitor_, &Monitor::pollersChanged, this, recount);
    connect(&monitor_, &Monitor::pollerChanged, this, recount);
}

int MonitorGeneralModel::largestServerCount(const Monitor& monitor) {
    std::size_t largest = 0;
    for (const auto& [id, poller] : monitor.pollers()) {
        if (poller) {
            largest = std::max(largest, poller->data().servers.size());
        }
    }
    return static_cast<int>(largest);
}

bool MonitorGeneralModel::launchesAtLogin() const {
    // An operation left empty reads as false; calling an empty std::function would throw.
    return desktop_.launchesAtLogin && desktop_.launchesAtLogin();
}

void MonitorGeneralModel::setLaunchesAtLogin(bool on) {
    if (desktop_.setLaunchesAtLogin) {
        (void)desktop_.setLaunchesAtLogin(on);
    }
}

bool MonitorGeneralModel::openNotificationSettings() {
    return desktop_.openNotificationSettings && desktop_.openNotificationSettings();
}

}  // namespace corvane
