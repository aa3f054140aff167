#pragma once

#include <QString>

namespace corvane {

/// What came of one attempt to unlock the panel with the owner's password.
struct UnlockAnswer {
    enum class Kind {
        accepted,     ///< the password is the user's own: the panel is unlocked
        refused,      ///< the password is wrong (or the check was refused for this attempt)
        unavailable,  ///< the password cannot be checked at all; `reason` says why
    };
    Kind kind = Kind::unavailable;
    QString reason;

    bool operator==(const UnlockAnswer&) const = default;
};

}  // namespace corvane
