#pragma once

// Whether each field of a page is called by the label that shows beside it: a screen reader calls
// a field by its accessible name, which must be the words of a label that shows and labels it (its
// buddy), never its placeholder, which no longer shows once the field holds text.

#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace corvane::testing {

/// The line edits under `root` that show and are not named by a label that shows and labels them,
/// each as "object name: accessible name"; empty when every field is.
inline QStringList fieldsNotNamedByALabel(const QWidget& root) {
    QStringList out;
    const QList<QLabel*> labels = root.findChildren<QLabel*>();
    for (QLineEdit* field : root.findChildren<QLineEdit*>()) {
        // The field inside a spin or time box is the box's, which names it.
        if (!field->isVisible() || field->parentWidget()->inherits("QAbstractSpinBox")) {
            continue;
        }
        const QString name = field->accessibleName();
        bool labelled = false;
        for (const QLabel* label : labels) {
            labelled = labelled || (label->buddy() == field && label->isVisible() &&
                                    label->text() == name && !name.isEmpty());
        }
        if (!labelled) {
            out << field->objectName() + QStringLiteral(": ") + name;
        }
    }
    return out;
}

}  // namespace corvane::testing
