#include "corvane/kit/access/InViewAccessibility.h"

#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVariant>

#include <optional>

#include "corvane/kit/AncestorWatch.h"
#include "corvane/kit/access/AccessibleName.h"
#include "corvane/kit/access/Exported.h"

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
            text = access::shownText(static_cast<const QLabel*>(widget()));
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

QAccessible::InterfaceFactory factory() {
    return interfaceFor;
}

namespace {

/// Tells assistive technology when the label comes into the view or leaves it. A screen reader
/// keeps what it was told of an element's showing: Qt tells a label showing as it is shown, and
/// never again as it scrolls away, so the state above alone is not read again. Watches the label,
/// and the widgets between it and its window, whose moves (a scroll, a relayout) move it.
class InViewWatch final : public QObject {
public:
    explicit InViewWatch(QLabel* label)
        : QObject(label),
          label_(label),
          around_(label, AncestorWatch::Reach::window, [this] { recheck(); }) {
        label->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::Move:
            case QEvent::Resize:
                if (watched == label_) {
                    recheck();
                }
                break;
            default:
                break;
        }
        return false;
    }

private:
    void recheck() {
        if (pending_) {
            return;
        }
        pending_ = true;
        // After the turn that moved it: Qt has told of a show by then, and layouts have settled.
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            if (!label_->isVisible()) {
                // Qt tells of the hide, and of the next show.
                told_.reset();
                return;
            }
            const bool showing = inView(label_);
            if (told_ != showing) {
                told_ = showing;
                QAccessibleEvent told(label_,
                                      showing ? QAccessible::ObjectShow : QAccessible::ObjectHide);
                QAccessible::updateAccessibility(&told);
            }
        });
    }

    QLabel* label_;
    /// The widgets between the label and its window. (One of them hidden or shown hides or shows
    /// the label, which the label's own events tell.)
    AncestorWatch around_;
    bool pending_ = false;
    /// What was last told since the label showed.
    std::optional<bool> told_;
};

}  // namespace

void exportInViewOnly(QLabel* label) {
    label->setProperty(inViewKey, true);
    access::renew(label);
    new InViewWatch(label);
}

}  // namespace corvane::inviewaccess
