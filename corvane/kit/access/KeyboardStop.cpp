#include "corvane/kit/access/KeyboardStop.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <vector>

#include "corvane/kit/FocusRing.h"
#include "corvane/kit/access/DeclaredAccessibility.h"

namespace corvane {

namespace {

/// Presses the control on the keys.
class KeyboardStopFilter final : public QObject {
public:
    KeyboardStopFilter(QWidget* control, std::function<void()> activate)
        : QObject(control), control_(control), activate_(std::move(activate)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != control_) {
            return false;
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
            // A button presses on Space by itself, and on Return and Enter as every button of the
            // application does (ReturnPresses).
        }
        return false;
    }

private:
    QWidget* control_;
    std::function<void()> activate_;
};

/// Whether the style paints the control (a push or tool button drawn as the desktop draws one),
/// not the control itself.
bool styleDrawn(const QWidget* control) {
    const auto* push = qobject_cast<const QPushButton*>(control);
    if (push != nullptr) {
        return !push->isFlat();
    }
    return qobject_cast<const QToolButton*>(control) != nullptr;
}

}  // namespace

void makeKeyboardStop(QWidget* control, qreal radius, std::function<void()> activate) {
    control->setFocusPolicy(Qt::TabFocus);
    control->installEventFilter(new KeyboardStopFilter(control, std::move(activate)));
    // The kit's one ring over a control: over a card-coloured face with a divider's frame, and
    // over the faces the style draws for a stock button.
    focusring::attach(control, radius, [control] {
        std::vector<QColor> faces = focusring::cardFaces();
        if (styleDrawn(control)) {
            const std::vector<QColor> style = focusring::styledFaces(control->palette());
            faces.insert(faces.end(), style.begin(), style.end());
        }
        return faces;
    });
    // A painted control is exported as what it does, not as a nameless filler: a label made a stop
    // is a link, anything else a button unless it says otherwise; a button keeps Qt's export.
    if (qobject_cast<QAbstractButton*>(control) == nullptr) {
        declaredaccess::setDefaultRole(control, qobject_cast<QLabel*>(control) != nullptr
                                                    ? QAccessible::Link
                                                    : QAccessible::Button);
    }
}

}  // namespace corvane
