#pragma once

#include <QMetaObject>
#include <QObject>

#include <utility>

#include "corvane/kit/Theme.h"

namespace corvane {

/// Runs `apply` (a function, or a member function of `owner`) on every switch between light and
/// dark, for as long as `owner` lives: the one call by which a view follows the appearance.
template <class Owner, class Apply>
QMetaObject::Connection followAppearance(Owner* owner, Apply&& apply) {
    return QObject::connect(Theme::instance(), &Theme::appearanceChanged, owner,
                            std::forward<Apply>(apply));
}

}  // namespace corvane
