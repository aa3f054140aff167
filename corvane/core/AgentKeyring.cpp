/*
 * Runs keyring calls in the background and hands back futures. Each job carries its own copies of
 * the store pointer and the strings, so it uses nothing of the caller's. Exceptions are turned
 * into plain results inside the job, since one that escaped would be thrown again at whoever asks
 * the future for its result.
 */
#include "corvane/core/AgentKeyring.h"

#include <QtConcurrent/QtConcurrentRun>

#include "corvane/core/Keychain.h"

namespace corvane {

AgentKeyring::AgentKeyring(std::shared_ptr<SecretStore> secrets) : secrets_(std::move(secrets)) {
    // The single thread is what keeps the calls in order; with a second one, a delete could
    // overtake an earlier save.
    queue_.setMaxThreadCount(1);
    // In milliseconds: an idle thread ends after a minute, and a later call starts one again.
    queue_.setExpiryTimeout(60'000);
}

AgentKeyring::~AgentKeyring() {
    queue_.waitForDone();
}

QFuture<SecretRead> AgentKeyring::read(const QString& account) {
    return QtConcurrent::run(&queue_, [secrets = secrets_, account = account.toStdString()] {
        try {
            return Keychain(secrets).read(account, Keychain::agentKeyService);
        } catch (const std::exception& error) {
            return SecretRead{SecretRead::Status::unavailable, {}, error.what()};
        } catch (...) {
            // Something other than a std::exception carries no text to pass on, so the message
            // stays empty.
            return SecretRead{SecretRead::Status::unavailable, {}, {}};
        }
    });
}

QFuture<bool> AgentKeyring::save(const std::string& key, const QString& account) {
    return QtConcurrent::run(&queue_, [secrets = secrets_, key, account = account.toStdString()] {
        try {
            Keychain(secrets).save(key, account, Keychain::agentKeyService);
            return true;
        } catch (...) {
            return false;
        }
    });
}

QFuture<bool> AgentKeyring::remove(const QString& account) {
    return QtConcurrent::run(&queue_, [secrets = secrets_, account = account.toStdString()] {
        try {
            Keychain(secrets).remove(account, Keychain::agentKeyService);
            // True means that the keyring call returned without throwing.
            return true;
        } catch (...) {
            return false;
        }
    });
}

}  // namespace corvane
