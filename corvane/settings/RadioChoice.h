#pragma once

#include <QAbstractButton>

namespace corvane {

/// One of a set of small painted choices of which one is the current: a square box of its own
/// size under the pointing hand, repainted with the appearance. A screen reader hears a radio
/// button, checked while it is the current choice, and presses it as a click. The form that holds
/// the set joins it into one stop of the keyboard (`radiogroup::join`: Tab reaches the current
/// choice, the arrows move and choose) and marks the current one; the subclass paints it.
class RadioChoice : public QAbstractButton {
public:
    /// A choice `box` points square.
    explicit RadioChoice(int box, QWidget* parent = nullptr);

    /// Marks the choice as the current one or not: repainted and told to assistive technology
    /// when that changes.
    void setSelected(bool selected);

protected:
    bool isSelected() const { return selected_; }

private:
    bool selected_ = false;
};

}  // namespace corvane
