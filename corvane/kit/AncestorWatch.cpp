#include "corvane/kit/AncestorWatch.h"

#include <QAbstractScrollArea>
#include <QEvent>

#include <algorithm>
#include <utility>

namespace corvane {

AncestorWatch::AncestorWatch(QWidget* widget, Reach reach, std::function<void()> moved)
    : widget_(widget), reach_(reach), moved_(std::move(moved)) {
    widget->installEventFilter(this);
    follow();
}

AncestorWatch::~AncestorWatch() {
    // The widget outlives its watch; a widget around it may be on its way out (its children go
    // with it), and is still an object that takes a filter away.
    for (const QPointer<QWidget>& at : around_) {
        if (at != nullptr) {
            at->removeEventFilter(this);
        }
    }
    widget_->removeEventFilter(this);
}

QWidget* AncestorWatch::view() const {
    return inView_ ? around_.back().get() : nullptr;
}

void AncestorWatch::follow() {
    std::vector<QPointer<QWidget>> now;
    bool inView = false;
    if (!widget_->isWindow()) {
        for (QWidget* at = widget_->parentWidget(); at != nullptr; at = at->parentWidget()) {
            now.emplace_back(at);
            const auto* area = qobject_cast<const QAbstractScrollArea*>(at->parentWidget());
            if (reach_ == Reach::nearestView && area != nullptr && area->viewport() == at) {
                inView = true;
                break;
            }
            if (at->isWindow()) {
                break;
            }
        }
    }
    const auto among = [](const std::vector<QPointer<QWidget>>& widgets, const QWidget* widget) {
        return std::find(widgets.begin(), widgets.end(), widget) != widgets.end();
    };
    for (const QPointer<QWidget>& left : around_) {
        if (left != nullptr && !among(now, left)) {
            left->removeEventFilter(this);
        }
    }
    for (const QPointer<QWidget>& reached : now) {
        // Installed again, a filter would move to the front of the widget's filters.
        if (!among(around_, reached)) {
            reached->installEventFilter(this);
        }
    }
    around_ = std::move(now);
    inView_ = inView;
}

bool AncestorWatch::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Move && type != QEvent::Resize && type != QEvent::ParentChange) {
        return false;
    }
    // Only compared: the widget may be on its way out.
    const bool around = std::find(around_.begin(), around_.end(), watched) != around_.end();
    if (watched == widget_ && type == QEvent::ParentChange) {
        follow();
        moved_();
    } else if (around) {
        if (type == QEvent::ParentChange) {
            follow();
        }
        moved_();
    }
    return false;
}

}  // namespace corvane
