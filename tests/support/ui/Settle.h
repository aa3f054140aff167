#pragma once

// Waiting for a widget's layout to settle before a test reads its geometry or grabs it.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <tuple>
#include <vector>

#include "support/Waiting.h"

namespace corvane::testing {

/// Where `widget` and every widget inside it sit and whether they show.
inline std::vector<std::tuple<const QWidget*, QRect, bool>> layoutOf(const QWidget& widget) {
    std::vector<std::tuple<const QWidget*, QRect, bool>> out;
    out.emplace_back(&widget, widget.geometry(), widget.isVisible());
    for (const QWidget* part : widget.findChildren<QWidget*>()) {
        out.emplace_back(part, part->geometry(), part->isVisible());
    }
    return out;
}

/// Runs the event loop until the layout of `widget` has settled: its geometry and that of every
/// widget inside it read the same before and after a pass that ran the due timers and delivered
/// every posted event (layout requests, deferred measures and what they post in turn). Fails the
/// test and gives false when it has not settled within `timeout`.
inline bool waitUntilSettled(const QWidget& widget, std::chrono::milliseconds timeout = patience) {
    QDeadlineTimer deadline(timeout);
    auto before = layoutOf(widget);
    for (;;) {
        QCoreApplication::processEvents();
        deliverPosted(deadline);
        auto after = layoutOf(widget);
        if (after == before) {
            return true;
        }
        if (deadline.hasExpired()) {
            ADD_FAILURE() << "the layout of " << widget.metaObject()->className()
                          << " did not settle";
            return false;
        }
        before = std::move(after);
    }
}

/// Gives `widget` the width `width` and the height it asks for at that width, as a scroll area
/// gives a page the panel's width, and waits until its layout has settled there. A wrapped text
/// may ask for another height once it is laid out at the new width: it is measured again until
/// the size and the height asked for agree. Fails the test and gives false when they do not
/// within `timeout`.
inline bool fitToWidth(QWidget& widget, int width, std::chrono::milliseconds timeout = patience) {
    QDeadlineTimer deadline(timeout);
    for (;;) {
        const auto left = std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0));
        if (!waitUntilSettled(widget, left)) {
            return false;
        }
        const int height =
            widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
        if (widget.width() == width && widget.height() == height) {
            return true;
        }
        if (deadline.hasExpired()) {
            ADD_FAILURE() << widget.metaObject()->className() << " asks for another height at "
                          << width << " px after each fit";
            return false;
        }
        widget.resize(width, height);
    }
}

}  // namespace corvane::testing
