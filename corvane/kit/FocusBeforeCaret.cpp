#include "corvane/kit/FocusBeforeCaret.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace corvane {

namespace {

/// Whether `widget` places a caret as it takes the keyboard: a field the user types into.
bool placesCaret(const QObject* widget) {
    if (qobject_cast<const QLineEdit*>(widget) != nullptr ||
        qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
        qobject_cast<const QTextEdit*>(widget) != nullptr ||
        qobject_cast<const QPlainTextEdit*>(widget) != nullptr) {
        return true;
    }
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    return combo != nullptr && combo->isEditable();
}

}  // namespace

FocusBeforeCaret::FocusBeforeCaret(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("focusBeforeCaret"));
    qApp->installEventFilter(this);
}

void FocusBeforeCaret::install() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr ||
        qApp->findChild<FocusBeforeCaret*>(QString(), Qt::FindDirectChildrenOnly) != nullptr) {
        return;
    }
    new FocusBeforeCaret(qApp);
}

bool FocusBeforeCaret::eventFilter(QObject* watched, QEvent* event) {
    // An application filter sees the focus before the field's own handler does.
    if (event->type() == QEvent::FocusIn && QAccessible::isActive() && watched->isWidgetType() &&
        placesCaret(watched) && static_cast<QWidget*>(watched)->hasFocus()) {
        QAccessibleEvent focus(watched, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
    return false;
}

}  // namespace corvane
