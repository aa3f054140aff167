#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QWidget>

#include <optional>

#include "corvane/kit/Compositing.h"

namespace corvane::testing {

/// Stands in for the desktop's compositing: says whether windows are composited as the test
/// sets it. It is the process's instance for as long as it lives (make it before the views),
/// then the one before it is back.
class FakeCompositing final : public Compositing {
public:
    explicit FakeCompositing(bool active) : active_(active), before_(&Compositing::current()) {
        Compositing::setCurrent(this);
    }
    ~FakeCompositing() override { Compositing::setCurrent(before_); }
    FakeCompositing(const FakeCompositing&) = delete;
    FakeCompositing& operator=(const FakeCompositing&) = delete;

    bool active() const override { return active_; }
    /// Takes up a change made with `changeUnseen`, as a read of the desktop would.
    void refresh() override {
        if (unseen_) {
            setActive(*unseen_);
            unseen_.reset();
        }
    }

    /// A compositor starts or stops.
    void setActive(bool active) {
        if (active != active_) {
            active_ = active;
            Q_EMIT changed();
        }
    }

    /// A compositor starts or stops without a word: only a read before showing finds out.
    void changeUnseen(bool active) { unseen_ = active; }

private:
    bool active_;
    std::optional<bool> unseen_;
    Compositing* before_;
};

/// A window as an X server without a compositor shows it: inside the window's shape its pixels
/// with the alpha dropped (what the window leaves clear shows black, what it leaves half clear
/// shows dark), outside the shape the desktop.
inline QImage uncompositedView(QWidget& window, const QColor& desktop) {
    const QImage grab =
        window.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRegion shape = window.mask().isEmpty() ? QRegion(window.rect()) : window.mask();
    QImage shown(grab.size(), QImage::Format_RGB32);
    shown.fill(desktop);
    for (int y = 0; y < grab.height(); ++y) {
        for (int x = 0; x < grab.width(); ++x) {
            if (shape.contains(QPoint(x, y))) {
                shown.setPixel(x, y, grab.pixel(x, y) | 0xff000000u);
            }
        }
    }
    return shown;
}

/// The first pixel inside the window's shape that the window leaves (partly) clear; none when
/// the window is opaque all over its shape.
inline std::optional<QPoint> seeThroughPixel(QWidget& window) {
    const QImage grab = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRegion shape = window.mask().isEmpty() ? QRegion(window.rect()) : window.mask();
    for (int y = 0; y < grab.height(); ++y) {
        for (int x = 0; x < grab.width(); ++x) {
            if (shape.contains(QPoint(x, y)) && qAlpha(grab.pixel(x, y)) < 255) {
                return QPoint(x, y);
            }
        }
    }
    return std::nullopt;
}

}  // namespace corvane::testing
