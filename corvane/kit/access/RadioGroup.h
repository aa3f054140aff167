#pragma once

#include <QList>
#include <Qt>

class QAbstractButton;

namespace corvane::radiogroup {

/// Makes `choices`, given in the order they show, one stop of the keyboard, as a radio group of
/// the desktop is: Tab and Shift+Tab reach only the current choice (the first until one is made
/// current) and pass the others by; Left and Up take the keyboard to the choice before, Right and
/// Down to the one after, wrapping round at the ends, and choose it as a click does. Hidden or
/// disabled choices are passed by. Each choice keeps its own role and state for assistive
/// technology; the one the keyboard comes to has been chosen by then.
void join(const QList<QAbstractButton*>& choices);

/// Makes `choice` its group's current choice, the one Tab reaches, in the place in the chain of
/// Tab that the one before it had. Nothing for a button outside a group.
void setCurrent(QAbstractButton* choice);

/// The step an arrow key takes through a row of choices laid out in `direction`: -1 for Left or
/// Up, 1 for Right or Down (Left and Right swapped right to left), 0 for any other key.
int arrowStep(int key, Qt::LayoutDirection direction);

}  // namespace corvane::radiogroup
