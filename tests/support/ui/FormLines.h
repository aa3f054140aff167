#pragma once

// What a settings form shows of its lines and sections: those not hidden, in their order.

#include <QList>
#include <QWidget>

#include "corvane/settings/SettingsForm.h"

namespace corvane::testing {

/// The lines of a stack (a section's card, a rule editor) that are shown now, in order.
inline QList<QWidget*> shownLines(const FormStack& stack) {
    QList<QWidget*> out;
    for (QWidget* line : stack.widgets()) {
        if (!line->isHidden()) {
            out << line;
        }
    }
    return out;
}

/// The sections of a form that are shown now, in order.
inline QList<FormSection*> shownSections(const SettingsForm& form) {
    QList<FormSection*> out;
    for (FormSection* section : form.sections()) {
        if (!section->isHidden()) {
            out << section;
        }
    }
    return out;
}

}  // namespace corvane::testing
