#include "corvane/kit/FocusBeforeCaret.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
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
    // Emitted as Qt moves the keyboard, after the field's focus event and before Qt tells
    // assistive technology of the move.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* /*old*/, QWidget* now) { told_ = now; });
}

void FocusBeforeCaret::install() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr ||
        qApp->findChild<FocusBeforeCaret*>(QString(), Qt::FindDirectChildrenOnly) != nullptr) {
        return;
    }
    new FocusBeforeCaret(qApp);
}

bool FocusBeforeCaret::eventFilter(QObject* watched, QEvent* event) {
    // An application filter sees the focus before the control's own handler does.
    if (event->type() != QEvent::FocusIn || !QAccessible::isActive() || !watched->isWidgetType() ||
        watched == handing_) {
        return false;
    }
    auto* field = static_cast<QWidget*>(watched);
    // Menus tell of their items themselves.
    if (!field->hasFocus() || qobject_cast<QMenu*>(field) != nullptr ||
        qobject_cast<QMenuBar*>(field) != nullptr) {
        return false;
    }
    if (told_ == field) {
        // The keyboard comes back to the control it never left (a popup closed, a menu whose item
        // a screen reader was on): Qt tells nothing of it.
        QAccessibleEvent focus(field, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
        return false;
    }
    if (!placesCaret(field)) {
        return false;
    }
    // The keyboard moves to the field: Qt tells of it once this event is handled. The field
    // handles it afterwards, when it still has the keyboard.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    QMetaObject::invokeMethod(
        this,
        [this, field = QPointer<QWidget>(field), reason] {
            if (field == nullptr || !field->hasFocus()) {
                return;
            }
            handing_ = field;
            QFocusEvent in(QEvent::FocusIn, reason);
            QCoreApplication::sendEvent(field, &in);
            handing_.clear();
        },
        Qt::QueuedConnection);
    return true;
}

}  // namespace corvane
