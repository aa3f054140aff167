#include "corvane/kit/access/ComboLabel.h"

#include "corvane/kit/access/ChoiceAccessibility.h"

#include <QComboBox>
#include <QLabel>

namespace corvane {

void labelComboBox(QComboBox* combo, const QString& text) {
    combo->setAccessibleName(text);
    choiceaccess::exportChoice(combo);
    QWidget* parent = combo->parentWidget();
    if (parent == nullptr) {
        return;
    }
    QLabel* label = nullptr;
    for (QLabel* sibling : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (sibling->buddy() == combo) {
            label = sibling;
            break;
        }
    }
    if (label == nullptr) {
        label = new QLabel(parent);
        label->setObjectName(QStringLiteral("comboLabel"));
        label->setTextFormat(Qt::PlainText);
        // Out of the layout and never shown: only its relation to the combo box counts.
        label->hide();
        label->setBuddy(combo);
    }
    // A label that shows keeps its own text.
    if (!label->isVisibleTo(parent) && label->objectName() == QLatin1String("comboLabel")) {
        label->setText(text);
    }
}

}  // namespace corvane
