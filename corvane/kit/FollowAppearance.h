#pragma once

#include <QEvent>
#include <QMetaObject>
#include <QObject>

#include <functional>
#include <type_traits>
#include <utility>

#include "corvane/kit/Theme.h"

namespace corvane {

/// Asks `followAppearance` to run its function on every change of its owner's palette too: the
/// desktop's colours, or a palette given to the owner or a widget around it. For a widget whose
/// colours are worked out against the palette it is shown on.
struct AlsoOnPaletteChange {};
inline constexpr AlsoOnPaletteChange alsoOnPaletteChange{};

namespace followappearance {

/// Runs its function on each palette change of its parent, for as long as it lives.
class PaletteWatch final : public QObject {
public:
    PaletteWatch(QObject* owner, std::function<void()> apply)
        : QObject(owner), apply_(std::move(apply)) {
        owner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::PaletteChange) {
            apply_();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> apply_;
};

}  // namespace followappearance

/// Runs `apply` (a function, or a member function of `owner`) on every switch between light and
/// dark, for as long as `owner` lives: the one call by which a view follows the appearance.
template <class Owner, class Apply>
QMetaObject::Connection followAppearance(Owner* owner, Apply&& apply) {
    return QObject::connect(Theme::instance(), &Theme::appearanceChanged, owner,
                            std::forward<Apply>(apply));
}

/// The same, and on every change of `owner`'s palette as well (see AlsoOnPaletteChange).
template <class Owner, class Apply>
QMetaObject::Connection followAppearance(Owner* owner, Apply&& apply, AlsoOnPaletteChange) {
    new followappearance::PaletteWatch(owner, [owner, apply] {
        if constexpr (std::is_member_function_pointer_v<std::decay_t<Apply>>) {
            std::invoke(apply, owner);
        } else {
            std::invoke(apply);
        }
    });
    return followAppearance(owner, std::forward<Apply>(apply));
}

}  // namespace corvane
