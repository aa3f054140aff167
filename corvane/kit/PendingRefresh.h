#pragma once

#include <QObject>
#include <QTimer>

#include <utility>

namespace corvane {

/// Folds the refresh requests made during one turn of the event loop (a poll that changes data
/// and alerts, a settings edit) into one refresh at the next turn. A refresh that runs before
/// then calls `done()`, and the pending one does nothing.
class PendingRefresh {
public:
    /// Calls `refresh` at the next turn of the event loop unless a call is pending already; Qt
    /// drops it when `context` is gone first. `context` must own this object.
    template <typename Refresh>
    void schedule(QObject* context, Refresh refresh) {
        if (pending_) {
            return;
        }
        pending_ = true;
        QTimer::singleShot(0, context, [this, refresh = std::move(refresh)] {
            if (pending_) {
                refresh();
            }
        });
    }

    /// A refresh ran: a pending call does nothing.
    void done() { pending_ = false; }

private:
    bool pending_ = false;
};

}  // namespace corvane
