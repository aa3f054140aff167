#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include "corvane/core/UnlockAnswer.h"

namespace corvane {

class OwnerAuth;

/// The panel's lock: locked on sleep when the user asked for it, unlocked only by the owner's
/// password. Memory only: every launch starts unlocked. Main thread only.
class PanelLock final : public QObject {
    Q_OBJECT

public:
    /// `auth` checks the password; none: no password can be checked on this computer.
    explicit PanelLock(std::shared_ptr<OwnerAuth> auth, QObject* parent = nullptr);

    /// The panel is locked until unlock() succeeds.
    bool locked() const { return locked_; }
    /// Why the last unlock could not check the password at all; none after any other answer.
    const std::optional<QString>& problem() const { return problem_; }

    /// Locks the panel.
    void lock();
    /// Checks the owner's password off the main thread. An accepted password unlocks the panel;
    /// a refused one leaves it locked; when the password cannot be checked at all the panel stays
    /// locked and problem() says why. The future finishes once the answer was applied.
    QFuture<UnlockAnswer> unlock(const QString& password);

Q_SIGNALS:
    /// `locked()` or `problem()` changed.
    void changed();

private:
    void setLocked(bool locked);
    void setProblem(std::optional<QString> problem);

    std::shared_ptr<OwnerAuth> auth_;
    bool locked_ = false;
    std::optional<QString> problem_;
};

}  // namespace corvane
