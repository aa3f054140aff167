/*
 * Passes calls straight to the secret store and turns its errors on saving or removing into
 * Failure, keeping the text and the unavailable flag.
 */
#include "corvane/core/Keychain.h"

#include <utility>

namespace corvane {

Keychain::Keychain(std::shared_ptr<SecretStore> store) : store_(std::move(store)) {}

void Keychain::save(const std::string& secret, const std::string& account,
                    std::string_view service) const {
    try {
        store_->save(secret, account, std::string(service));
    } catch (const SecretStoreError& error) {
        throw Failure(error.what(), error.unavailable());
    }
}

SecretRead Keychain::read(const std::string& account, std::string_view service) const {
    // Nothing is translated here, as an unreachable keyring is told through the SecretRead.
    return store_->read(account, std::string(service));
}

void Keychain::remove(const std::string& account, std::string_view service) const {
    try {
        store_->remove(account, std::string(service));
    } catch (const SecretStoreError& error) {
        throw Failure(error.what(), error.unavailable());
    }
}

std::string Keychain::pendingKeyAccount(std::string_view serverKey) {
    // "abc" gives "abc:next", so both keys can be stored side by side.
    return std::string(serverKey) + ":next";
}

}  // namespace corvane
