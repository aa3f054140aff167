#pragma once

// What a settings form shows of its lines and sections: those not hidden, in their order.

#include <QList>
#include <QWidget>

#include "corvane/settings/SettingsForm.h"

namespace corvane::testing {

/// Those of `widgets` that are not hidden, in their order.
template <typename Widget>
QList<Widget*> notHidden(const QList<Widget*>& widgets) {
    QList<Widget*> out;
    for (Widget* widget : widgets) {
        if (!widget->isHidden()) {
            out << widget;
        }
    }
    return out;
}

/// The lines of a stack (a section's card, a rule editor) that are shown now, in order.
inline QList<QWidget*> shownLines(const FormStack& stack) {
    return notHidden(stack.widgets());
}

/// The header a section shows above its card (empty when it has none).
inline QString sectionHeader(const FormSection& section) {
    const auto* header =
        section.findChild<FormText*>(QStringLiteral("sectionHeader"), Qt::FindDirectChildrenOnly);
    return header != nullptr ? header->text() : QStringLiteral("(no header)");
}

/// The card a section's rows sit on.
inline FormStack* sectionCard(const FormSection& section) {
    return section.findChild<FormStack*>(QStringLiteral("sectionCard"), Qt::FindDirectChildrenOnly);
}

/// The sections of a form that are shown now, in order.
inline QList<FormSection*> shownSections(const SettingsForm& form) {
    return notHidden(form.sections());
}

}  // namespace corvane::testing
