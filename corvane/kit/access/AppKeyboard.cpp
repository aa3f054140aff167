/*
 * Keeps the destructive mark as a dynamic property on the control itself and moves focus to a
 * question or an enclosing page.
 */
#include "corvane/kit/access/AppKeyboard.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

#include "corvane/kit/access/QuestionFocus.h"
#include "corvane/kit/access/WidgetTree.h"

namespace corvane {

namespace {

/// The property that marks a control whose press destroys or removes something.
constexpr const char* destructiveProperty = "destructive";

}  // namespace

void AppKeyboard::markDestructive(QWidget* control, bool destructive) {
    control->setProperty(destructiveProperty, destructive);
}

bool AppKeyboard::isDestructive(const QWidget* control) {
    // A control never marked has no such property, and the invalid variant reads as false.
    return control->property(destructiveProperty).toBool();
}

void AppKeyboard::enterQuestion(QWidget* safe) {
    QuestionFocus::enter(safe);
}

void AppKeyboard::enterPage(QWidget* inside) {
    // The walk starts at the parent, so `inside` itself is never chosen; null does nothing.
    for (QWidget* page = inside != nullptr ? inside->parentWidget() : nullptr; page != nullptr;
         page = page->parentWidget()) {
        if (page->isVisible() && page->isEnabled() && page->focusPolicy() != Qt::NoFocus) {
            // The nearest page that qualifies ends the walk even when focus is elsewhere and stays
            // put.
            if (widgettree::within(QApplication::focusWidget(), page)) {
                page->setFocus(Qt::OtherFocusReason);
            }
            return;
        }
    }
}

}  // namespace corvane
