#pragma once

// Typing into a text field as the user does.

#include <QLineEdit>
#include <QString>
#include <QTest>

namespace corvane::testing {

/// Replaces a field's text as the user does: the field focused, its text selected and typed
/// over (or erased with Backspace for an empty text). The field reports the edit as the user's.
inline void retypeField(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(field, Qt::Key_Backspace);
    } else {
        field->insert(text);
    }
}

}  // namespace corvane::testing
