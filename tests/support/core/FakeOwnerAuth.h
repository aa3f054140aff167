#pragma once

// A stand-in for the owner's password check: answers from a fixed password, or always with a set
// answer, and records every password it was asked about. Its gate holds answers back while the
// test keeps it closed, as the system does for seconds after a wrong password.

#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

#include "corvane/platform/OwnerAuth.h"
#include "support/Gate.h"

namespace corvane::testing {

class FakeOwnerAuth final : public OwnerAuth {
public:
    explicit FakeOwnerAuth(QString password = QStringLiteral("secret"))
        : password_(std::move(password)) {}

    OwnerAuthAnswer check(const QString& password) override {
        {
            std::lock_guard lock(mutex_);
            asked_.append(password);
        }
        gate.pass();
        std::lock_guard lock(mutex_);
        if (fixed_) {
            return *fixed_;
        }
        if (password == password_) {
            return {OwnerAuthAnswer::Kind::accepted, {}};
        }
        return {OwnerAuthAnswer::Kind::refused, {}};
    }

    /// Every later check gives this answer, whatever the password.
    void answerAlways(OwnerAuthAnswer answer) {
        std::lock_guard lock(mutex_);
        fixed_ = std::move(answer);
    }

    QStringList asked() const {
        std::lock_guard lock(mutex_);
        return asked_;
    }

    /// Open unless the test closes it; a check waits at it before it answers.
    fernhold::testing::Gate gate;

private:
    mutable std::mutex mutex_;
    QString password_;
    std::optional<OwnerAuthAnswer> fixed_;
    QStringList asked_;
};

}  // namespace corvane::testing
