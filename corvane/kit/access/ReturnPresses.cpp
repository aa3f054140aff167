#include "corvane/kit/access/ReturnPresses.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QRadioButton>

namespace corvane {

ReturnPresses::ReturnPresses(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("returnPresses"));
    qApp->installEventFilter(this);
}

bool ReturnPresses::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const bool confirm = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool space = key->key() == Qt::Key_Space;
    if ((!confirm && !space) || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (button == nullptr || !button->hasFocus()) {
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // The keys that press the focused button are its own, before any shortcut of its window.
        key->accept();
        return true;
    }
    // Space presses by itself. Return and Enter press every button and painted button too; Qt's
    // check boxes and radio buttons keep their keys.
    if (space || qobject_cast<QCheckBox*>(button) != nullptr ||
        qobject_cast<QRadioButton*>(button) != nullptr) {
        return false;
    }
    if (!key->isAutoRepeat() && button->isEnabled()) {
        button->click();
    }
    return true;
}

}  // namespace corvane
