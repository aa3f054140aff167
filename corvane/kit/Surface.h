#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <vector>

#include "corvane/kit/Theme.h"

namespace corvane::surface {

/// What a widget paints behind its children, laid over what lies behind the widget itself: one
/// colour for each look it can take (a row at rest, hovered and pressed; a translucent or fully
/// transparent colour where it lets what is behind it show). None: it paints no surface.
using Looks = std::function<std::vector<QColor>()>;

/// Tells the texts inside `widget` what it paints behind them, for as long as it lives; asked
/// again at every use, so the looks follow light and dark.
void declare(QWidget* widget, Looks looks);

/// Declares `widget` as a card: the theme's card colour over what lies behind it. Does nothing
/// when the widget already declares a surface.
void declareCard(QWidget* widget);

/// The opaque colours that can lie behind `widget` as it is drawn: its window's colour, with the
/// surface of every ancestor (and of the widget itself) laid over it in turn, one colour for each
/// combination of their looks. A window that declares a see-through surface of its own shows,
/// on a desktop that composites, whatever lies below it instead of its colour: black and white,
/// the darkest and the lightest that can, stand for it there.
std::vector<QColor> behind(const QWidget* widget);

/// The shade of a status colour that reads as text on whatever lies behind `widget`.
QColor statusText(ThemeColor status, const QWidget* widget);

/// The shade of the accent that reads as text (a link, a text button) on whatever lies behind
/// `widget`.
QColor accentText(const QWidget* widget);

/// Keeps `label`'s text (its window-text and text colours) in the shade of `status` that reads
/// on what lies behind it, worked out again each time it paints: wherever it is put, whatever
/// look the surfaces behind it take.
void colourText(QWidget* label, ThemeColor status);

/// Keeps `label`'s text in the shade of the accent that reads on what lies behind it (a link, a
/// text button's title), as `colourText` does for a status.
void colourAccentText(QWidget* label);

}  // namespace corvane::surface
