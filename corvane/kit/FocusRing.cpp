#include "corvane/kit/FocusRing.h"

#include <QEvent>
#include <QPalette>

namespace corvane::focusring {

namespace {

/// Paints the ring over its control once the control has painted itself.
class StockRing final : public QObject {
public:
    static inline const QString name = QStringLiteral("focusRing");

    explicit StockRing(QWidget* control) : QObject(control) {
        setObjectName(name);
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* control = static_cast<QWidget*>(watched);
        if (watched != parent() || event->type() != QEvent::Paint || !shown(control)) {
            return QObject::eventFilter(watched, event);
        }
        // The control paints first, the ring over it.
        watched->event(event);
        const QPalette& palette = control->palette();
        // What a style's face and frame show there without the focus: the button and base
        // colours, and a frame darker or lighter than the window.
        const QColor window = palette.color(QPalette::Window);
        const std::vector<QColor> under{palette.color(QPalette::Button),
                                        palette.color(QPalette::Base), window.darker(140),
                                        window.lighter(140)};
        QPainter painter(control);
        paint(painter, QRectF(control->rect()).adjusted(1, 1, -1, -1), 3, colour(control, under));
        return true;
    }
};

}  // namespace

void attach(QWidget* control) {
    if (control != nullptr && dynamic_cast<StockRing*>(control->findChild<QObject*>(
                                  StockRing::name, Qt::FindDirectChildrenOnly)) == nullptr) {
        new StockRing(control);
    }
}

}  // namespace corvane::focusring
