/*
 * Keeps a choice's selected flag, its accessible checked state and its painting in step.
 * setSelected() does nothing when the flag already has the value, so a form may mark its whole set
 * again without repeated repaints.
 */
#include "corvane/settings/RadioChoice.h"

#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/access/DeclaredAccessibility.h"
#include "corvane/kit/access/RadioGroup.h"

namespace corvane {

RadioChoice::RadioChoice(int box, QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(box, box);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    declaredaccess::setRole(this, QAccessible::RadioButton);
    declaredaccess::setState(this, {.checked = false});
    followAppearance(this, [this] { update(); });
}

void RadioChoice::setSelected(bool selected) {
    if (selected_ != selected) {
        selected_ = selected;
        declaredaccess::setState(this, {.checked = selected});
        if (selected) {
            radiogroup::setCurrent(this);
        }
        update();
    }
}

}  // namespace corvane
