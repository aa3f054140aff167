/*
 * Each setter returns early on an equal value and stores before it emits, so a slot that reads the
 * getter sees the new value, and one that sets the same value again starts no loop.
 */
#include "corvane/kit/AppActions.h"

namespace corvane {

void AppActions::setRoute(std::optional<PanelRoute> route) {
    if (route == route_) {
        return;
    }
    route_ = std::move(route);
    Q_EMIT routeChanged();
}

void AppActions::setChartRange(std::optional<MetricRange> range) {
    if (range == chartRange_) {
        return;
    }
    chartRange_ = range;
    Q_EMIT chartRangeChanged();
}

void AppActions::setScreenHeight(double height) {
    if (height == screenHeight_) {
        return;
    }
    screenHeight_ = height;
    Q_EMIT screenHeightChanged(height);
}

void AppActions::setOpened(int opened) {
    if (opened == opened_) {
        return;
    }
    opened_ = opened;
    Q_EMIT openedChanged(opened);
}

}  // namespace corvane
