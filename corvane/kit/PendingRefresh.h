#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

namespace corvane {

/// Keeps a view's reads for when the view is on screen. A change that comes while the view is
/// hidden (the panel closed, another page in front, the window shut) only marks it stale; the
/// view reads once when it shows again, before it is painted. The view owns this object.
class ShownRefresh final : public QObject {
public:
    ShownRefresh(QWidget* view, std::function<void()> refresh);

    /// Refreshes at once when the view is visible; otherwise marks it stale.
    void request();
    /// Marks the view stale: it refreshes when it is next shown.
    void markStale() { stale_ = true; }
    /// A refresh ran: a stale mark is cleared.
    void done() { stale_ = false; }
    void setRefresh(std::function<void()> refresh) { refresh_ = std::move(refresh); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* view_;
    std::function<void()> refresh_;
    bool stale_ = false;
};

/// Connects `signal` of `sender` to `refresh` through a `ShownRefresh` that `view` owns: the view
/// reads on each change while it is on screen, and once on showing after changes while hidden.
template <typename Sender, typename Signal>
ShownRefresh* refreshWhileShown(QWidget* view, const Sender* sender, Signal signal,
                                std::function<void()> refresh) {
    auto* shown = new ShownRefresh(view, std::move(refresh));
    QObject::connect(sender, signal, shown, &ShownRefresh::request);
    return shown;
}

/// Folds the refresh requests made during one turn of the event loop (a poll that changes data
/// and alerts, a settings edit) into one refresh at the next turn. A refresh that runs before
/// then calls `done()`, and the pending one does nothing. A request for a view that is not on
/// screen schedules nothing: the view is marked stale and refreshes when it is next shown.
class PendingRefresh {
public:
    /// Calls `refresh` at the next turn of the event loop unless a call is pending already; Qt
    /// drops it when `context` is gone first. `context` must own this object. When `context` is
    /// a hidden widget, `refresh` runs when it is shown instead.
    template <typename Refresh>
    void schedule(QObject* context, Refresh refresh) {
        if (pending_) {
            return;
        }
        if (auto* view = qobject_cast<QWidget*>(context); view != nullptr && !view->isVisible()) {
            if (shown_ == nullptr) {
                shown_ = new ShownRefresh(view, refresh);
            } else {
                shown_->setRefresh(refresh);
            }
            shown_->markStale();
            return;
        }
        pending_ = true;
        QTimer::singleShot(0, context, [this, refresh = std::move(refresh)] {
            if (pending_) {
                refresh();
            }
        });
    }

    /// A refresh ran: a pending call does nothing, and a hidden view is no longer stale.
    void done() {
        pending_ = false;
        if (shown_ != nullptr) {
            shown_->done();
        }
    }

private:
    bool pending_ = false;
    QPointer<ShownRefresh> shown_;
};

}  // namespace corvane
