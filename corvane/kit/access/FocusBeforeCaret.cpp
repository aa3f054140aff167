#include "corvane/kit/access/FocusBeforeCaret.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>

#include "corvane/kit/access/Listening.h"

namespace corvane {

namespace {

/// Set on a field while its held-back focus event is handed to it.
constexpr const char* handingKey = "corvaneFocusHanding";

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

/// Whether an event of `type` carries what the user types: a key pressed, a shortcut tried on it,
/// text from an input method. (The release of the Tab that moved the keyboard is none.)
bool typesIntoField(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::ShortcutOverride ||
           type == QEvent::InputMethod;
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

bool FocusBeforeCaret::handing(const QObject* widget) {
    return widget->property(handingKey).toBool();
}

bool FocusBeforeCaret::eventFilter(QObject* watched, QEvent* event) {
    if (held_ != nullptr && typesIntoField(event->type())) {
        // Input goes to the field that has the keyboard: it handles its focus first.
        handOver();
        return false;
    }
    // An application filter sees the focus before the control's own handler does.
    if (event->type() != QEvent::FocusIn || !access::listening() || !watched->isWidgetType() ||
        handing(watched) || !placesCaret(watched)) {
        return false;
    }
    auto* field = static_cast<QWidget*>(watched);
    // A field the keyboard comes back to without leaving it was told already.
    if (!field->hasFocus() || told_ == field) {
        return false;
    }
    // The keyboard moves to the field: Qt tells of it once this event is handled. The field
    // handles it afterwards, when it still has the keyboard, or as input reaches it.
    held_ = field;
    heldReason_ = static_cast<QFocusEvent*>(event)->reason();
    QMetaObject::invokeMethod(
        this,
        [this, field = QPointer<QWidget>(field)] {
            if (field != nullptr && held_ == field) {
                handOver();
            }
        },
        Qt::QueuedConnection);
    return true;
}

void FocusBeforeCaret::handOver() {
    const QPointer<QWidget> field = held_;
    held_ = nullptr;
    if (field == nullptr || !field->hasFocus()) {
        return;
    }
    field->setProperty(handingKey, true);
    QFocusEvent in(QEvent::FocusIn, heldReason_);
    QCoreApplication::sendEvent(field, &in);
    if (field != nullptr) {
        field->setProperty(handingKey, QVariant());
    }
}

}  // namespace corvane
