#pragma once

// A focus indication read off the pixels: a control drawn with the keyboard's focus and without
// it, over the same area with a little of its surroundings; the ring is what changed, its
// contrast taken against the same pixels without the focus, against the surface beside, and
// against every colour it touches (the control's own faces included).

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMap>
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "corvane/kit/Theme.h"
#include "support/Waiting.h"
#include "support/ui/AppearanceGrabs.h"

namespace corvane::testing {

/// What a focus indication shows.
struct FocusReading {
    /// Pixels that stand out at 3:1 or more from the same pixels without the focus.
    int strong = 0;
    /// The colour most of those pixels show: the ring.
    QColor ring;
    /// The colour most pixels along the edge of the area show without the focus: the surface
    /// beside the control.
    QColor beside;
    /// The ring's contrast with that surface.
    double againstBeside = 1;
    /// Of the colours the ring touches (the pixels next to it, inside and outside, that are not
    /// ring), the one it stands out from least, and its contrast with the ring. A colour counts
    /// when it shows on more than a few of those pixels, so that the smoothed corners of the ring
    /// itself, blends of it with what is below, do not count as something it touches.
    QColor touched;
    double againstTouched = 1;
    /// The area read, in the window's pixels.
    QImage focused;
    QImage unfocused;
};

/// Activates the window, as the desktop does when it is shown (the offscreen platform does not
/// by itself).
inline bool focusActivate(QWidget& window) {
    if (QWindow* handle = window.windowHandle()) {
        handle->requestActivate();
    }
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window, testing::patienceMs) &&
           QApplication::activeWindow() == &window;
}

/// Fills in what the ring of `reading` touches: the pixels next to a ring pixel that are not ring
/// themselves, in the colours they show without the focus, which the ring lies against. The
/// ring's own smoothed edges blend it with those colours and count as them.
inline void readTouched(FocusReading& reading) {
    const QImage& focused = reading.focused;
    const QImage& unfocused = reading.unfocused;
    const int w = focused.width();
    const int h = focused.height();
    std::vector<char> ring(static_cast<std::size_t>(w * h), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            ring[static_cast<std::size_t>(y * w + x)] =
                Theme::contrast(focused.pixelColor(x, y), unfocused.pixelColor(x, y)) >= 3.0;
        }
    }
    const auto ringAt = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && ring[static_cast<std::size_t>(y * w + x)];
    };
    QMap<QRgb, int> touching;
    int total = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (ringAt(x, y)) {
                continue;
            }
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy) {
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    near = ringAt(x + dx, y + dy);
                }
            }
            if (near) {
                ++touching[unfocused.pixel(x, y)];
                ++total;
            }
        }
    }
    // A colour on a few pixels only is where two colours of the control meet, smoothed: it lies
    // between colours that each count.
    const int counted = std::max(3, total / 25);
    reading.againstTouched = 21;
    for (auto it = touching.cbegin(); it != touching.cend(); ++it) {
        const double contrast = Theme::contrast(reading.ring, QColor::fromRgb(it.key()));
        if (it.value() >= counted && contrast < reading.againstTouched) {
            reading.againstTouched = contrast;
            reading.touched = QColor::fromRgb(it.key());
        }
    }
}

/// Reads `control`'s focus indication: the keyboard's focus given to it as Tab gives it, then
/// taken away. The window must be shown and active. `look`, when given, puts the control in the
/// look to read (pressed, say) again after each change of focus, which may have undone it.
inline FocusReading readFocus(QWidget& control, int margin = 4,
                              const std::function<void()>& look = {}) {
    QWidget& window = *control.window();
    const QRect area = QRect(control.mapTo(&window, QPoint(0, 0)), control.size())
                           .adjusted(-margin, -margin, margin, margin) &
                       window.rect();
    FocusReading out;
    // As a press of Tab marks it: the focus came from the keyboard.
    window.setAttribute(Qt::WA_KeyboardFocusChange);
    control.setFocus(Qt::TabFocusReason);
    spinUntil([&] { return control.hasFocus(); });
    if (look) {
        look();
    }
    deliverPosted();
    out.focused = window.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    control.clearFocus();
    spinUntil([&] { return !control.hasFocus(); });
    if (look) {
        look();
    }
    deliverPosted();
    out.unfocused = window.grab(area).toImage().convertToFormat(QImage::Format_RGB32);

    QMap<QRgb, int> rings;
    for (int y = 0; y < out.focused.height(); ++y) {
        for (int x = 0; x < out.focused.width(); ++x) {
            const QColor now = out.focused.pixelColor(x, y);
            if (Theme::contrast(now, out.unfocused.pixelColor(x, y)) >= 3.0) {
                ++out.strong;
                ++rings[now.rgb()];
            }
        }
    }
    int most = 0;
    for (auto it = rings.cbegin(); it != rings.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            out.ring = QColor::fromRgb(it.key());
        }
    }
    QMap<QRgb, int> edge;
    const int w = out.unfocused.width();
    const int h = out.unfocused.height();
    for (int x = 0; x < w; ++x) {
        ++edge[out.unfocused.pixel(x, 0)];
        ++edge[out.unfocused.pixel(x, h - 1)];
    }
    for (int y = 0; y < h; ++y) {
        ++edge[out.unfocused.pixel(0, y)];
        ++edge[out.unfocused.pixel(w - 1, y)];
    }
    most = 0;
    for (auto it = edge.cbegin(); it != edge.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            out.beside = QColor::fromRgb(it.key());
        }
    }
    out.againstBeside = out.strong > 0 ? Theme::contrast(out.ring, out.beside) : 1;
    if (out.strong > 0) {
        readTouched(out);
    }
    return out;
}

/// Expects the ring of `reading` to read at 3:1 against every colour it touches, the control's own
/// included, and, unless it lies inside the control (`besideToo` false), against the surface
/// beside the control.
inline void expectRingReads(const FocusReading& reading, bool besideToo = true) {
    if (besideToo) {
        EXPECT_GE(reading.againstBeside, 3.0) << reading.ring.name().toStdString() << " beside "
                                              << reading.beside.name().toStdString();
    }
    EXPECT_GE(reading.againstTouched, 3.0) << reading.ring.name().toStdString() << " touching "
                                           << reading.touched.name().toStdString();
}

/// The pixels a ring two pixels wide along the control's edge covers, at the least: its
/// perimeter, the corners not counted.
inline int ringPixels(const QWidget& control) {
    return 2 * (control.width() + control.height()) - 16;
}

}  // namespace corvane::testing
