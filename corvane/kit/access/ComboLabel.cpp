#include "corvane/kit/access/ComboLabel.h"

#include "corvane/kit/access/AccessibleName.h"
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
    // A label that shows keeps its own text. The one kept here is a buddy, whose "&" Qt takes
    // for a mnemonic mark: `text` (a server's name among it) is heard whole.
    if (!label->isVisibleTo(parent) && label->objectName() == QLatin1String("comboLabel")) {
        label->setText(access::withMnemonicsEscaped(text));
    }
}

}  // namespace corvane
