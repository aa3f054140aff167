#include "corvane/settings/RadioChoice.h"

#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/access/RadioGroup.h"
#include "corvane/kit/access/StopAccessibility.h"

namespace corvane {

RadioChoice::RadioChoice(int box, QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(box, box);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    stopaccess::setRole(this, QAccessible::RadioButton);
    stopaccess::setState(this, {.checked = false});
    followAppearance(this, [this] { update(); });
}

void RadioChoice::setSelected(bool selected) {
    if (selected_ != selected) {
        selected_ = selected;
        stopaccess::setState(this, {.checked = selected});
        if (selected) {
            radiogroup::setCurrent(this);
        }
        update();
    }
}

}  // namespace corvane
