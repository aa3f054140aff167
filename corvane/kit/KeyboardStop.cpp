#include "corvane/kit/KeyboardStop.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QWidget>

#include "corvane/kit/FocusRing.h"
#include "corvane/kit/StopAccessibility.h"

namespace corvane {

namespace {

/// Draws the ring after the control has drawn itself, and presses the control on the keys.
class KeyboardStopFilter final : public QObject {
public:
    KeyboardStopFilter(QWidget* control, qreal radius, std::function<void()> activate)
        : QObject(control), control_(control), radius_(radius), activate_(std::move(activate)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != control_) {
            return false;
        }
        if (event->type() == QEvent::Paint) {
            if (!focusring::shown(control_)) {
                return false;
            }
            // The control's own drawing first (past the filters), then the ring over it.
            static_cast<QObject*>(control_)->event(event);
            QPainter painter(control_);
            focusring::paint(painter, QRectF(control_->rect()).adjusted(1, 1, -1, -1), radius_);
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
                return false;
            }
            const bool confirm = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            const bool space = key->key() == Qt::Key_Space;
            if (activate_ && (confirm || space)) {
                if (!key->isAutoRepeat() && control_->isEnabled()) {
                    activate_();
                }
                return true;
            }
            // A button presses on Space by itself.
            auto* button = qobject_cast<QAbstractButton*>(control_);
            if (confirm && button != nullptr) {
                if (!key->isAutoRepeat() && button->isEnabled()) {
                    button->click();
                }
                return true;
            }
        }
        return false;
    }

private:
    QWidget* control_;
    qreal radius_;
    std::function<void()> activate_;
};

}  // namespace

void makeKeyboardStop(QWidget* control, qreal radius, std::function<void()> activate) {
    control->setFocusPolicy(Qt::TabFocus);
    control->installEventFilter(new KeyboardStopFilter(control, radius, std::move(activate)));
    // A painted control is exported as what it does, not as a nameless filler: a label made a stop
    // is a link, anything else a button unless it says otherwise; a button keeps Qt's export.
    if (qobject_cast<QAbstractButton*>(control) == nullptr) {
        stopaccess::setDefaultRole(control, qobject_cast<QLabel*>(control) != nullptr
                                                ? QAccessible::Link
                                                : QAccessible::Button);
    }
}

}  // namespace corvane
