/*
 * Decides whether a password belongs to a system user, by default the one running the process,
 * through a PAM authentication. verifyOwner moves the blocking work to the I/O pool, where check
 * opens a PAM transaction; the modules call converse back for the password, and answerFor turns
 * the final status into an answer. Both sides share one Conversation on the stack of check, so it
 * and the password bytes must outlive the transaction. Nothing but PAM_SUCCESS becomes accepted.
 */
#include "corvane/platform/OwnerAuth.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <pwd.h>
#include <security/pam_appl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#include "corvane/platform/IoPool.h"

namespace corvane {

namespace {

// What the conversation function needs: the password to answer the hidden prompt with, and the
// first error message the modules sent, kept as the reason of a failure.
struct Conversation {
    const char* password = nullptr;
    // Each PAM_ERROR_MSG overwrites it, so of two messages the later one is kept.
    QString lastError;
};

/// Wipes and frees the first `count` answers and the array that holds them.
void discardAnswers(pam_response* answers, int count) {
    for (int i = 0; i < count; ++i) {
        // Messages that need no answer leave a null `resp`. The wipe must come before the free,
        // while the bytes still belong to us.
        if (answers[i].resp != nullptr) {
            explicit_bzero(answers[i].resp, std::strlen(answers[i].resp));
            std::free(answers[i].resp);
        }
    }
    std::free(answers);
}

// PAM expects one answer per message. On success the array and its strings pass to PAM, which
// releases them with free, hence calloc and strdup; on failure nothing is handed over and
// everything is released here.
int converse(int count, const struct pam_message** messages, struct pam_response** responses,
             void* data) {
    if (count <= 0 || messages == nullptr || responses == nullptr || data == nullptr) {
        return PAM_CONV_ERR;
    }
    auto* conversation = static_cast<Conversation*>(data);
    auto* answers =
        static_cast<pam_response*>(std::calloc(static_cast<size_t>(count), sizeof(pam_response)));
    if (answers == nullptr) {
        return PAM_BUF_ERR;
    }
    for (int i = 0; i < count; ++i) {
        const pam_message* message = messages[i];
        switch (message->msg_style) {
            case PAM_PROMPT_ECHO_OFF:
                answers[i].resp = strdup(conversation->password);
                if (answers[i].resp == nullptr) {
                    // Entry `i` holds nothing yet, so only those before it are wiped: a failure at
                    // i = 2 clears 0 and 1.
                    discardAnswers(answers, i);
                    return PAM_BUF_ERR;
                }
                break;
            case PAM_ERROR_MSG:
                if (message->msg != nullptr) {
                    conversation->lastError = QString::fromLocal8Bit(message->msg).trimmed();
                }
                break;
            case PAM_TEXT_INFO:
                break;
            default:
                // A visible prompt asks for something other than the password (a user name, a
                // one-time code): this check cannot answer it.
                discardAnswers(answers, i);
                return PAM_CONV_ERR;
        }
    }
    *responses = answers;
    return PAM_SUCCESS;
}

}  // namespace

PamOwnerAuth::PamOwnerAuth(QString service, QString user)
    : service_(std::move(service)), user_(std::move(user)) {}

QString PamOwnerAuth::currentUser() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no limit, and 16384 bytes are used then. The strings of
    // `entry` point into this buffer, so the name is copied to a QString before it goes.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_name == nullptr) {
        return {};
    }
    return QString::fromLocal8Bit(found->pw_name);
}

// Only an unavailable answer carries `detail`. An unknown user, for one, falls to the default and
// is not reported as a wrong password.
OwnerAuthAnswer PamOwnerAuth::answerFor(int pamStatus, const QString& detail) {
    using Kind = OwnerAuthAnswer::Kind;
    switch (pamStatus) {
        case PAM_SUCCESS:
            return {Kind::accepted, {}};
        case PAM_AUTH_ERR:
        case PAM_CRED_INSUFFICIENT:
        case PAM_MAXTRIES:
            return {Kind::refused, {}};
        default:
            return {Kind::unavailable,
                    detail.isEmpty() ? QStringLiteral("The system could not check the password.")
                                     : detail};
    }
}

OwnerAuthAnswer PamOwnerAuth::check(const QString& password) {
    using Kind = OwnerAuthAnswer::Kind;
    if (user_.isEmpty()) {
        return {Kind::unavailable, QStringLiteral("The current user is not known to the system.")};
    }
    if (!pamServiceExists(service_)) {
        return {Kind::unavailable,
                QStringLiteral("No PAM service \"%1\" is installed to check the password.")
                    .arg(service_)};
    }
    QByteArray secret = password.toUtf8();
    Conversation conversation{secret.constData(), {}};
    const pam_conv conv{&converse, &conversation};
    pam_handle_t* handle = nullptr;
    const QByteArray service = service_.toLocal8Bit();
    const QByteArray user = user_.toLocal8Bit();
    int status = pam_start(service.constData(), user.constData(), &conv, &handle);
    OwnerAuthAnswer answer;
    if (status != PAM_SUCCESS) {
        answer = answerFor(status, QString::fromLocal8Bit(pam_strerror(handle, status)));
    } else {
        // The flag asks the modules to refuse an account that has no password.
        status = pam_authenticate(handle, PAM_DISALLOW_NULL_AUTHTOK);
        QString detail = conversation.lastError;
        // A module's own message wins over PAM's general text, which needs the handle and so is
        // fetched before pam_end.
        if (detail.isEmpty() && status != PAM_SUCCESS) {
            detail = QString::fromLocal8Bit(pam_strerror(handle, status));
        }
        answer = answerFor(status, detail);
    }
    if (handle != nullptr) {
        pam_end(handle, status);
    }
    // Wiped only after pam_end, since converse reads these bytes through a plain pointer. No other
    // QByteArray shares them, so data() does not detach and wipe a copy.
    explicit_bzero(secret.data(), static_cast<size_t>(secret.size()));
    return answer;
}

bool pamServiceExists(const QString& service) {
    // The name is appended to a folder, so it must be a single file name and not a path.
    if (service.isEmpty() || service.contains(QLatin1Char('/')) || service == QLatin1String("..") ||
        service == QLatin1String(".")) {
        return false;
    }
    for (const char* folder : {"/etc/pam.d/", "/usr/lib/pam.d/", "/lib/pam.d/"}) {
        if (QFileInfo::exists(QString::fromLatin1(folder) + service)) {
            return true;
        }
    }
    return false;
}

std::shared_ptr<OwnerAuth> makeSystemOwnerAuth() {
    const QString own = QStringLiteral("corvane");
    // The service is chosen once, here: one installed later is used only by a newly made object.
    return std::make_shared<PamOwnerAuth>(pamServiceExists(own) ? own : QStringLiteral("login"));
}

QFuture<OwnerAuthAnswer> verifyOwner(std::shared_ptr<OwnerAuth> auth, QString password) {
    // One task on the I/O pool that always ends in an answer: a failure of the check itself is
    // "cannot check", never "accepted".
    return QtConcurrent::run(&ioPool(), [auth = std::move(auth), password = std::move(password)] {
        QString reason = QStringLiteral("The system could not check the password.");
        try {
            return auth->check(password);
        } catch (const std::exception& e) {
            reason = QString::fromLocal8Bit(e.what());
        } catch (...) {
        }
        return OwnerAuthAnswer{OwnerAuthAnswer::Kind::unavailable, reason};
    });
}

}  // namespace corvane
