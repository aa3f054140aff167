#include "corvane/kit/access/RadioGroup.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QVariant>

namespace corvane::radiogroup {

namespace {

constexpr const char* groupKey = "corvaneRadioGroup";

/// The choices of one group, and which of them Tab reaches. Lives as long as the widget around
/// the first choice, which holds the choices.
class RadioGroupKeys final : public QObject {
public:
    explicit RadioGroupKeys(const QList<QAbstractButton*>& choices)
        : QObject(choices.first()->parentWidget() != nullptr
                      ? static_cast<QObject*>(choices.first()->parentWidget())
                      : choices.first()) {
        for (QAbstractButton* choice : choices) {
            choices_ << choice;
            choice->setProperty(groupKey, QVariant::fromValue<QObject*>(this));
            choice->installEventFilter(this);
            choice->setFocusPolicy(choice == choices.first() ? Qt::TabFocus : Qt::NoFocus);
        }
        current_ = choices.first();
    }
    ~RadioGroupKeys() override {
        for (const QPointer<QAbstractButton>& choice : choices_) {
            if (choice != nullptr) {
                choice->setProperty(groupKey, QVariant());
            }
        }
    }
    RadioGroupKeys(const RadioGroupKeys&) = delete;
    RadioGroupKeys& operator=(const RadioGroupKeys&) = delete;

    void makeCurrent(QAbstractButton* choice) {
        if (choice == current_ || choice == nullptr) {
            return;
        }
        choice->setFocusPolicy(Qt::TabFocus);
        const QPointer<QAbstractButton> before = current_;
        current_ = choice;
        if (before == nullptr) {
            return;
        }
        // The new stop takes the old one's place in the chain; the old one, which takes no Tab
        // any more, is passed by there.
        QWidget::setTabOrder(before, choice);
        before->setFocusPolicy(Qt::NoFocus);
        // A choice clicked while the keyboard is on another of the group: the keyboard stays in
        // the group, on the choice Tab now reaches, so that Tab and Shift+Tab leave the group.
        if (!moving_ && before->hasFocus()) {
            choice->setFocus(Qt::OtherFocusReason);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            return false;
        }
        auto* from = qobject_cast<QAbstractButton*>(watched);
        const int step =
            arrowStep(key->key(), from != nullptr ? from->layoutDirection() : Qt::LeftToRight);
        if (step == 0) {
            return false;
        }
        move(from, step);
        // The arrows stay in the group, also where there is no other choice to go to.
        return true;
    }

private:
    void move(QAbstractButton* from, int step) {
        const qsizetype count = choices_.size();
        const qsizetype at = choices_.indexOf(from);
        if (at < 0) {
            return;
        }
        for (qsizetype i = 1; i < count; ++i) {
            QAbstractButton* to = choices_.at(((at + step * i) % count + count) % count);
            if (to == nullptr || !to->isVisible() || !to->isEnabled()) {
                continue;
            }
            // Chosen first, so that the choice the keyboard comes to is heard chosen, once.
            const QPointer<QAbstractButton> target(to);
            moving_ = true;
            to->click();
            moving_ = false;
            if (target != nullptr && target->isVisible() && target->isEnabled()) {
                makeCurrent(target);
                target->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            }
            return;
        }
    }

    QList<QPointer<QAbstractButton>> choices_;
    QPointer<QAbstractButton> current_;
    /// The arrows are moving the keyboard: the choice they click takes it after the click.
    bool moving_ = false;
};

}  // namespace

void join(const QList<QAbstractButton*>& choices) {
    if (!choices.isEmpty()) {
        new RadioGroupKeys(choices);
    }
}

void setCurrent(QAbstractButton* choice) {
    if (choice == nullptr) {
        return;
    }
    if (auto* group = dynamic_cast<RadioGroupKeys*>(choice->property(groupKey).value<QObject*>())) {
        group->makeCurrent(choice);
    }
}

int arrowStep(int key, Qt::LayoutDirection direction) {
    const int flip = direction == Qt::RightToLeft ? -1 : 1;
    switch (key) {
        case Qt::Key_Up:
            return -1;
        case Qt::Key_Down:
            return 1;
        case Qt::Key_Left:
            return -flip;
        case Qt::Key_Right:
            return flip;
        default:
            return 0;
    }
}

}  // namespace corvane::radiogroup
