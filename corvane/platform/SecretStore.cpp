#include "corvane/platform/SecretStore.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMetaObject>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <QtGlobal>

#include <qt6keychain/keychain.h>

#include <functional>
#include <future>
#include <mutex>
#include <utility>
#include <vector>

namespace corvane {

namespace {

/// The one thread on which every keyring job of the process runs. QtKeychain's jobs are QObjects
/// that need a running event loop, and its job queue is a process-wide object bound to the thread
/// that first used it, so there is exactly one such thread, started on first use and ended when
/// the application object goes away.
class KeyringThread {
public:
    static KeyringThread* instance() {
        std::lock_guard lock(mutex());
        if (instance_ == nullptr) {
            instance_ = new KeyringThread();
            qAddPostRoutine(&KeyringThread::shutDown);
        }
        return instance_;
    }

    /// Runs `work` on the keyring thread; `work` must call its argument exactly once, from that
    /// thread, when the job is done. Blocks the caller until then.
    template <class R>
    R run(std::function<void(std::function<void(R)>)> work, R whenStopped) {
        if (QThread::currentThread() == &thread_) {
            // A job started from inside a job would wait for itself.
            return whenStopped;
        }
        std::promise<R> promise;
        std::future<R> answer = promise.get_future();
        bool queued = QMetaObject::invokeMethod(
            context_,
            [&promise, &work] {
                work([&promise](R value) { promise.set_value(std::move(value)); });
            },
            Qt::QueuedConnection);
        if (!queued || !thread_.isRunning()) {
            return whenStopped;
        }
        return answer.get();
    }

private:
    KeyringThread() {
        thread_.setObjectName(QStringLiteral("keyring"));
        context_ = new QObject();
        context_->moveToThread(&thread_);
        QObject::connect(&thread_, &QThread::finished, context_, &QObject::deleteLater);
        thread_.start();
    }

    static void shutDown() {
        std::lock_guard lock(mutex());
        if (instance_ != nullptr) {
            instance_->thread_.quit();
            instance_->thread_.wait();
        }
    }

    static std::mutex& mutex() {
        static std::mutex mutex;
        return mutex;
    }

    static inline KeyringThread* instance_ = nullptr;
    QThread thread_;
    QObject* context_ = nullptr;
};

/// Whether the session bus has a Secret Service: one running, or one the bus starts on demand.
bool secretServiceOnBus() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    const QString name = QStringLiteral("org.freedesktop.secrets");
    QDBusMessage owned = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    owned << name;
    QDBusMessage answer = bus.call(owned);
    if (answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty() &&
        answer.arguments().constFirst().toBool()) {
        return true;
    }
    QDBusMessage activatable = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames"));
    answer = bus.call(activatable);
    return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty() &&
           answer.arguments().constFirst().toStringList().contains(name);
}

/// QtKeychain chooses its store once, when its first job starts, from the session's variables:
/// in a KDE session it takes KWallet even where a Secret Service runs, so tokens kept there (by a
/// GNOME session of the same user, say) are not found, and a new user meets the wallet's set-up
/// wizard. Tokens belong in the Secret Service whenever the bus has one, and in KWallet only
/// without it. KWallet is chosen only when the variables name KDE's version (or an old KDE
/// session), so for the first job those are hidden from the process, and put back once that
/// job has ended and the choice is made. Keyring thread only.
class BackendChoice {
public:
    /// Before the first job: hides what would lead to KWallet, when the bus has a Secret Service.
    void beforeFirstJob() {
        if (decided_) {
            return;
        }
        decided_ = true;
        const bool kdeVersion = qEnvironmentVariableIsSet("KDE_SESSION_VERSION");
        const bool oldKde = qgetenv("DESKTOP_SESSION") == "kde4";
        if ((!kdeVersion && !oldKde) || !secretServiceOnBus()) {
            return;
        }
        hide("KDE_SESSION_VERSION");
        if (oldKde) {
            hide("DESKTOP_SESSION");
        }
    }

    /// After the first job: the variables are as they were.
    void afterFirstJob() {
        for (const auto& [name, value] : hidden_) {
            qputenv(name, value);
        }
        hidden_.clear();
    }

private:
    void hide(const char* name) {
        if (qEnvironmentVariableIsSet(name)) {
            hidden_.emplace_back(name, qgetenv(name));
            qunsetenv(name);
        }
    }

    bool decided_ = false;
    std::vector<std::pair<const char*, QByteArray>> hidden_;
};

struct JobAnswer {
    QKeychain::Error error = QKeychain::OtherError;
    QString errorString = QStringLiteral("The keyring thread is not running.");
    QByteArray data;
};

/// Starts `job` (created on the keyring thread) and reports its answer to `done`.
void startJob(QKeychain::Job* job, const std::function<void(JobAnswer)>& done) {
    static BackendChoice choice;
    choice.beforeFirstJob();
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [done](QKeychain::Job* finished) {
        choice.afterFirstJob();
        JobAnswer answer;
        answer.error = finished->error();
        answer.errorString = finished->errorString();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished)) {
            answer.data = read->binaryData();
        }
        done(std::move(answer));
    });
    job->start();
}

/// Whether the Secret Service's default collection is locked. A locked collection can answer a
/// lookup with "no such item" although the item exists, so such an answer is not trusted then.
bool defaultCollectionLocked() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"),
        QStringLiteral("/org/freedesktop/secrets/aliases/default"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return false;
    }
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

bool isValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)decoder.decode(bytes);
    return !decoder.hasError();
}

/// A keyring that could not be asked, as opposed to one that answered.
bool isUnavailable(QKeychain::Error error) {
    switch (error) {
        case QKeychain::NoBackendAvailable:
        case QKeychain::AccessDeniedByUser:
        case QKeychain::AccessDenied:
        case QKeychain::NotImplemented:
            return true;
        default:
            return false;
    }
}

std::string describe(QKeychain::Error error, const QString& detail) {
    QString text;
    switch (error) {
        case QKeychain::NoBackendAvailable:
        case QKeychain::NotImplemented:
            text = QStringLiteral("No keyring is available.");
            break;
        case QKeychain::AccessDeniedByUser:
            text = QStringLiteral("The keyring is locked or access to it was denied.");
            break;
        case QKeychain::AccessDenied:
            text = QStringLiteral("The keyring denied access.");
            break;
        default:
            text = QStringLiteral("The keyring could not be asked.");
            break;
    }
    if (!detail.isEmpty()) {
        text += QLatin1Char(' ') + detail;
    }
    return text.toStdString();
}

class QtKeychainStore final : public SecretStore {
public:
    QtKeychainStore() : thread_(KeyringThread::instance()) {}

    SecretRead read(const std::string& account, const std::string& service) override {
        const QString key = QString::fromStdString(account);
        const QString name = QString::fromStdString(service);
        JobAnswer answer = thread_->run<JobAnswer>(
            [&](std::function<void(JobAnswer)> done) {
                auto* job = new QKeychain::ReadPasswordJob(name);
                job->setKey(key);
                startJob(job, [done](JobAnswer a) {
                    if (a.error == QKeychain::EntryNotFound && defaultCollectionLocked()) {
                        a.error = QKeychain::AccessDeniedByUser;
                        a.errorString.clear();
                    }
                    done(std::move(a));
                });
            },
            JobAnswer{});
        switch (answer.error) {
            case QKeychain::NoError:
                if (!isValidUtf8(answer.data)) {
                    return {SecretRead::Status::absent, {}, {}};
                }
                return {SecretRead::Status::found, answer.data.toStdString(), {}};
            case QKeychain::EntryNotFound:
                return {SecretRead::Status::absent, {}, {}};
            default:
                return {SecretRead::Status::unavailable,
                        {},
                        describe(answer.error, answer.errorString)};
        }
    }

    void save(const std::string& secret, const std::string& account,
              const std::string& service) override {
        const QString key = QString::fromStdString(account);
        const QString name = QString::fromStdString(service);
        const QByteArray bytes = QByteArray::fromStdString(secret);
        JobAnswer answer = thread_->run<JobAnswer>(
            [&](std::function<void(JobAnswer)> done) {
                // The Secret Service replaces an item with the same attributes in place, so an
                // earlier secret stays whole until the new one is stored.
                auto* job = new QKeychain::WritePasswordJob(name);
                job->setKey(key);
                job->setBinaryData(bytes);
                startJob(job, done);
            },
            JobAnswer{});
        if (answer.error != QKeychain::NoError) {
            throw SecretStoreError(
                describe(answer.error, answer.errorString),
                isUnavailable(answer.error) || answer.error == QKeychain::OtherError);
        }
    }

    void remove(const std::string& account, const std::string& service) override {
        const QString key = QString::fromStdString(account);
        const QString name = QString::fromStdString(service);
        JobAnswer answer = thread_->run<JobAnswer>(
            [&](std::function<void(JobAnswer)> done) {
                auto* job = new QKeychain::DeletePasswordJob(name);
                job->setKey(key);
                startJob(job, [done](JobAnswer a) {
                    // A locked collection hides its items, and a delete there finds nothing
                    // and says so without an error: nothing was deleted then.
                    if ((a.error == QKeychain::NoError || a.error == QKeychain::EntryNotFound) &&
                        defaultCollectionLocked()) {
                        a.error = QKeychain::AccessDeniedByUser;
                        a.errorString.clear();
                    }
                    done(std::move(a));
                });
            },
            JobAnswer{});
        if (answer.error != QKeychain::NoError && answer.error != QKeychain::EntryNotFound) {
            throw SecretStoreError(
                describe(answer.error, answer.errorString),
                isUnavailable(answer.error) || answer.error == QKeychain::OtherError);
        }
    }

private:
    KeyringThread* thread_;
};

}  // namespace

std::shared_ptr<SecretStore> makeSystemSecretStore() {
    return std::make_shared<QtKeychainStore>();
}

}  // namespace corvane
