#include "corvane/kit/access/AppKeyboard.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

#include "corvane/kit/access/KeyboardPlaces.h"
#include "corvane/kit/access/QuestionFocus.h"

namespace corvane {

void AppKeyboard::markDestructive(QWidget* control, bool destructive) {
    control->setProperty(keyboardplaces::destructiveProperty, destructive);
}

void AppKeyboard::enterQuestion(QWidget* safe) {
    QuestionFocus::enter(safe);
}

void AppKeyboard::enterPage(QWidget* inside) {
    for (QWidget* page = inside != nullptr ? inside->parentWidget() : nullptr; page != nullptr;
         page = page->parentWidget()) {
        if (page->isVisible() && page->isEnabled() && page->focusPolicy() != Qt::NoFocus) {
            if (keyboardplaces::within(QApplication::focusWidget(), page)) {
                page->setFocus(Qt::OtherFocusReason);
            }
            return;
        }
    }
}

}  // namespace corvane
