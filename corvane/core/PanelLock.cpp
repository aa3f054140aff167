/*
 * Keeps the panel's locked flag and the reason the last password check was impossible, and emits
 * changed() when either takes a new value. unlock() starts a check, translates its answer and
 * applies it in a continuation, so the state is already updated when the returned future finishes.
 */
#include "corvane/core/PanelLock.h"

#include <utility>

#include "corvane/core/Blocking.h"
#include "corvane/platform/OwnerAuth.h"

namespace corvane {

PanelLock::PanelLock(std::shared_ptr<OwnerAuth> auth, QObject* parent)
    : QObject(parent), auth_(std::move(auth)) {}

void PanelLock::lock() {
    setLocked(true);
}

namespace {

UnlockAnswer::Kind unlockKind(OwnerAuthAnswer::Kind kind) {
    switch (kind) {
        case OwnerAuthAnswer::Kind::accepted:
            return UnlockAnswer::Kind::accepted;
        case OwnerAuthAnswer::Kind::refused:
            return UnlockAnswer::Kind::refused;
        case OwnerAuthAnswer::Kind::unavailable:
            break;
    }
    // An unavailable check and a value outside the enum both end here, so an unknown answer leaves
    // the lock as it is.
    return UnlockAnswer::Kind::unavailable;
}

}  // namespace

QFuture<UnlockAnswer> PanelLock::unlock(const QString& password) {
    QFuture<OwnerAuthAnswer> check;
    if (auth_) {
        check = verifyOwner(auth_, password);
    } else {
        // Without a checker, a finished future goes through the same continuation, so problem() is
        // set just as after a failed check.
        check = QtFuture::makeReadyFuture(
            OwnerAuthAnswer{OwnerAuthAnswer::Kind::unavailable,
                            QStringLiteral("This computer offers no way to check the password.")});
    }
    return thenOn(this, check, [this](const OwnerAuthAnswer& checked) {
        const UnlockAnswer answer{unlockKind(checked.kind), checked.reason};
        switch (answer.kind) {
            case UnlockAnswer::Kind::accepted:
                // These are two separate changes: if a problem was set, changed() fires twice, and
                // locked() is still true at the first.
                setProblem(std::nullopt);
                setLocked(false);
                break;
            case UnlockAnswer::Kind::refused:
                setProblem(std::nullopt);
                break;
            case UnlockAnswer::Kind::unavailable:
                setProblem(answer.reason);
                break;
        }
        return answer;
    });
}

void PanelLock::setLocked(bool locked) {
    if (locked_ != locked) {
        locked_ = locked;
        Q_EMIT changed();
    }
}

void PanelLock::setProblem(std::optional<QString> problem) {
    if (problem_ != problem) {
        problem_ = std::move(problem);
        Q_EMIT changed();
    }
}

}  // namespace corvane
