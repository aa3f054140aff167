#pragma once

#include <QFuture>
#include <QString>
#include <QThreadPool>

#include <memory>
#include <string>

#include "corvane/platform/SecretStore.h"

namespace corvane {

/// The pairing keys of agents in the keyring: the current key of a server under its server key,
/// the key waiting in a rotation under the server key followed by ":next".
///
/// Every keyring call runs on one thread of its own, off the main thread, in the order the calls
/// were made, so a delete asked for after a save never overtakes it.
class AgentKeyring {
public:
    explicit AgentKeyring(std::shared_ptr<SecretStore> secrets);
    /// Waits for the calls already asked for.
    ~AgentKeyring();

    AgentKeyring(const AgentKeyring&) = delete;
    AgentKeyring& operator=(const AgentKeyring&) = delete;

    /// The key of `account`. A keyring that throws reads as unavailable, never as absent.
    QFuture<SecretRead> read(const QString& account);
    /// True when the keyring stored `key` under `account`.
    QFuture<bool> save(const std::string& key, const QString& account);
    /// Deletes the item; false when the keyring could not be asked.
    QFuture<bool> remove(const QString& account);

private:
    std::shared_ptr<SecretStore> secrets_;
    QThreadPool queue_;
};

}  // namespace corvane
