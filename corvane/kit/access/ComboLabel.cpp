#include "corvane/kit/access/ComboLabel.h"

#include "corvane/kit/access/AccessibleName.h"
#include "corvane/kit/access/ChoiceAccessibility.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPointer>

namespace corvane {

namespace {

constexpr const char* labelTextKey = "corvaneComboLabelText";
const QString keptLabelName = QStringLiteral("comboLabel");

/// The relation to the combo box that only a label beside it gives: the one that shows (a label
/// whose buddy it is), else one kept unseen under the same parent that reads the text asked for.
void labelBeside(QComboBox* combo, QPointer<QLabel>& kept) {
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
        label->setObjectName(keptLabelName);
        label->setTextFormat(Qt::PlainText);
        // Out of the layout and never shown: only its relation to the combo box counts.
        label->hide();
        label->setBuddy(combo);
    }
    // A label beside another parent labels nothing any more.
    if (kept != nullptr && kept != label) {
        kept->deleteLater();
    }
    kept = label->objectName() == keptLabelName ? label : nullptr;
    // A label that shows keeps its own text. The one kept here is a buddy, whose "&" Qt takes
    // for a mnemonic mark: the text (a server's name among it) is heard whole.
    if (!label->isVisibleTo(parent) && label->objectName() == keptLabelName) {
        label->setText(access::withMnemonicsEscaped(combo->property(labelTextKey).toString()));
    }
}

/// Labels the combo box beside each parent it is given: one labelled before it has a parent
/// (built, then put into a layout) is labelled as it gets one.
class ComboLabelWatch final : public QObject {
public:
    explicit ComboLabelWatch(QComboBox* combo) : QObject(combo), combo_(combo) {
        setObjectName(QStringLiteral("comboLabelWatch"));
        combo->installEventFilter(this);
    }

    void label() { labelBeside(combo_, kept_); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == combo_ && event->type() == QEvent::ParentChange) {
            label();
        }
        return false;
    }

private:
    QComboBox* combo_;
    QPointer<QLabel> kept_;
};

}  // namespace

void labelComboBox(QComboBox* combo, const QString& text) {
    combo->setAccessibleName(text);
    choiceaccess::exportChoice(combo);
    combo->setProperty(labelTextKey, text);
    auto* watch = combo->findChild<ComboLabelWatch*>(QStringLiteral("comboLabelWatch"),
                                                     Qt::FindDirectChildrenOnly);
    if (watch == nullptr) {
        watch = new ComboLabelWatch(combo);
    }
    watch->label();
}

}  // namespace corvane
