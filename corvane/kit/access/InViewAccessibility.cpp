#include "corvane/kit/access/InViewAccessibility.h"

#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QLabel>
#include <QVariant>

#include "corvane/kit/access/Install.h"

namespace corvane::inviewaccess {

namespace {

constexpr const char* inViewKey = "corvaneInViewOnly";

/// Whether some of `widget` lies in the view of every scroll area around it.
bool inView(const QWidget* widget) {
    for (const QWidget* around = widget->parentWidget(); around != nullptr;
         around = around->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(around->parentWidget());
        if (area == nullptr || area->viewport() != around) {
            continue;
        }
        const QRect placed(widget->mapTo(around, QPoint(0, 0)), widget->size());
        if (!around->rect().intersects(placed)) {
            return false;
        }
    }
    return true;
}

class InViewLabel final : public QAccessibleWidget, public access::Exported {
public:
    explicit InViewLabel(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleWidget::text(kind);
        if (text.isEmpty() && kind == QAccessible::Name) {
            text = static_cast<const QLabel*>(widget())->text();
        }
        return text;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (!state.invisible && outOfView(widget())) {
            state.offscreen = true;
        }
        return state;
    }
};

}  // namespace

bool outOfView(const QWidget* widget) {
    return widget->property(inViewKey).toBool() && !inView(widget);
}

QAccessibleInterface* interfaceFor(const QString&, QObject* object) {
    auto* label = qobject_cast<QLabel*>(object);
    if (label == nullptr || !label->property(inViewKey).toBool()) {
        return nullptr;
    }
    return new InViewLabel(label);
}

void exportInViewOnly(QLabel* label) {
    label->setProperty(inViewKey, true);
    access::renew(label);
}

}  // namespace corvane::inviewaccess
