#pragma once

#include <QFuture>
#include <QString>

#include <memory>

namespace corvane {

/// The answer to one check of the owner's password.
struct OwnerAuthAnswer {
    enum class Kind {
        accepted,     ///< the password is the user's own
        refused,      ///< the password is wrong (or the check was refused for this attempt)
        unavailable,  ///< the password cannot be checked at all; `reason` says why
    };
    Kind kind = Kind::unavailable;
    QString reason;

    bool operator==(const OwnerAuthAnswer&) const = default;
};

/// Checks a password against the account of the user who runs the application. `check` blocks
/// (the system may wait on purpose after a wrong password) and is safe to call from any thread;
/// run it through `verifyOwner`, never on the main thread.
class OwnerAuth {
public:
    virtual ~OwnerAuth() = default;
    virtual OwnerAuthAnswer check(const QString& password) = 0;
};

/// The check through PAM, for the current user, with the given PAM service. When no service file
/// of that name exists, every check answers "unavailable" (PAM would otherwise fall back to its
/// catch-all stack, which may deny or allow anything).
class PamOwnerAuth final : public OwnerAuth {
public:
    explicit PamOwnerAuth(QString service, QString user = currentUser());
    OwnerAuthAnswer check(const QString& password) override;

    const QString& service() const { return service_; }

    /// The login name of the process's real user, from the password database.
    static QString currentUser();

    /// Maps a PAM status code to an answer.
    static OwnerAuthAnswer answerFor(int pamStatus, const QString& detail);

private:
    QString service_;
    QString user_;
};

/// Whether a PAM service of this name is installed on this system.
bool pamServiceExists(const QString& service);

/// The system's owner check: the "corvane" PAM service when one is installed, else "login", the
/// stack that checks a user's password at the console on every Linux system.
std::shared_ptr<OwnerAuth> makeSystemOwnerAuth();

/// Runs `auth->check(password)` on the I/O pool. An exception from the check comes back as an
/// "unavailable" answer, never as a success.
QFuture<OwnerAuthAnswer> verifyOwner(std::shared_ptr<OwnerAuth> auth, QString password);

}  // namespace corvane
