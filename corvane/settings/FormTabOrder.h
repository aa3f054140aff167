#pragma once

#include <QList>

class QWidget;

namespace corvane::formtaborder {

/// Links the Tab stops under `root` into the focus chain in the order the page shows them, behind
/// the first of them: the widgets of each layout from its start to its end (a grid's row by row),
/// nested layouts where they sit, then any child outside a layout in the order it was made; a
/// stop's own parts (a spin box's field) are its own, and a widget that hands its focus on to a
/// part of its own is a stop for it. Hidden widgets keep their place, to be in order once they
/// show. Windows of their own are left out.
void follow(QWidget* root);

/// The last Tab stop of `widget`, itself or one under it, as `follow` orders them; null for none.
QWidget* lastStop(QWidget* widget);

/// Links the Tab stops of `widgets` (each itself or those under it, in that order) into the focus
/// chain right behind `previous`, and leaves the rest of the chain as it is: widgets added after
/// `previous`'s on a page whose order was followed already join it without a walk of the page.
void followAfter(QWidget* previous, const QList<QWidget*>& widgets);

}  // namespace corvane::formtaborder
