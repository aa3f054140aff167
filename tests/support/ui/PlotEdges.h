/*
 * Gives a test one verdict on a set of charts, stopping at the first mismatch and naming the chart
 * at fault in the failure message. It drops the charts hidden within the page, takes the widest
 * label room of the rest, then holds each plot to that left edge and to the first shown chart's
 * span and tick positions. Positions are compared exactly, without a tolerance.
 */
#pragma once

// Whether the charts stacked on one page line up: the plots of the charts shown start at one x,
// the one the widest value labels among them need, so that a time lies at the same x in each.

#include <QPointF>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "corvane/detail/ChartMath.h"
#include "corvane/detail/MetricChart.h"

namespace corvane::testing {

inline ::testing::AssertionResult plotsLineUp(const QWidget& page,
                                              const std::vector<const MetricChart*>& charts) {
    std::vector<const MetricChart*> shown;
    for (const MetricChart* chart : charts) {
        // Asks about visibility relative to the page, so the check also works while the page
        // itself is not on screen.
        if (chart->isVisibleTo(&page)) {
            shown.push_back(chart);
        }
    }
    if (shown.size() < 2) {
        return ::testing::AssertionFailure() << "fewer than two charts shown";
    }
    auto name = [](const MetricChart* chart) { return chart->objectName().toStdString(); };
    qreal widest = 0;
    qreal narrowest = shown.front()->labelRoom();
    for (const MetricChart* chart : shown) {
        widest = std::max(widest, chart->labelRoom());
        narrowest = std::min(narrowest, chart->labelRoom());
    }
    // With equal label widths the plots would line up even if no chart made room for another's
    // labels, so passing here would prove nothing.
    if (widest == narrowest) {
        return ::testing::AssertionFailure()
               << "the value labels of the charts shown are all as wide: nothing to line up";
    }
    const MetricChart* first = shown.front();
    const auto inPage = [&](const MetricChart* chart, qreal x) {
        return chart->mapTo(&page, QPointF(x, 0)).x();
    };
    for (const MetricChart* chart : shown) {
        // With label rooms of 28 and 41, both plots must start at 41 in their own chart's
        // coordinates.
        const qreal left = chart->plotRect().left();
        if (left != widest) {
            return ::testing::AssertionFailure() << name(chart) << "'s plot starts at " << left
                                                 << ", the widest labels need " << widest;
        }
        // Equal left edges within the charts are not enough: a chart set further right in the
        // page, or a narrower one, fails here.
        if (inPage(chart, left) != inPage(first, first->plotRect().left()) ||
            inPage(chart, chart->plotRect().right()) != inPage(first, first->plotRect().right())) {
            return ::testing::AssertionFailure()
                   << name(chart) << "'s plot spans another stretch of the page than "
                   << name(first) << "'s";
        }
        // The ticks come from the first chart's domain, so a chart showing another time range
        // fails even when its plot's edges match.
        for (fernhold::Instant tick : chartmath::ticks(first->domain())) {
            if (inPage(chart, chart->xOf(tick)) != inPage(first, first->xOf(tick))) {
                return ::testing::AssertionFailure()
                       << "a time lies at " << inPage(chart, chart->xOf(tick)) << " in "
                       << name(chart) << " and at " << inPage(first, first->xOf(tick)) << " in "
                       << name(first);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace corvane::testing
