#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "corvane/platform/SecretStore.h"

namespace corvane {

/// Every secret of the application lives in the keyring and nowhere else: the API token of each
/// project and the agent pairing key of each server (plus the pending key while a key is rotated).
/// Items are addressed by one of the two services below and an account text. Keeps no state and
/// no cache; every call waits for the keyring's answer and is safe on any thread.
class Keychain {
public:
    /// The API token of a project; account: the project's identity as upper-case UUID text.
    static constexpr std::string_view cloudTokenService = "app.corvane.cloud-token";
    /// The agent pairing key of a server; account: the server key, or the server key followed by
    /// ":next" for a key being rotated in.
    static constexpr std::string_view agentKeyService = "app.corvane.agent-key";

    /// A save or a removal that did not happen, with the keyring's reason; the earlier item, if
    /// any, is unchanged. `unavailable` tells a keyring that is locked, absent or denied access
    /// from one that refused the item.
    class Failure : public std::runtime_error {
    public:
        explicit Failure(const std::string& what, bool unavailable)
            : std::runtime_error(what), unavailable_(unavailable) {}
        bool unavailable() const { return unavailable_; }

    private:
        bool unavailable_;
    };

    explicit Keychain(std::shared_ptr<SecretStore> store);

    /// Stores `secret` under the account and service, replacing an existing item in place. Throws
    /// Failure when it cannot; a read then still gives the earlier secret.
    void save(const std::string& secret, const std::string& account,
              std::string_view service) const;
    /// The stored text; absent when there is no such item (or its bytes are not UTF-8);
    /// unavailable when the keyring could not be asked, which never means absent.
    SecretRead read(const std::string& account, std::string_view service) const;
    /// Removes the item; an absent item is no failure. Throws Failure when the keyring could not
    /// be asked, so the item may still be there.
    void remove(const std::string& account, std::string_view service) const;

    /// The account of the key being rotated in for the server key.
    static std::string pendingKeyAccount(std::string_view serverKey);

private:
    std::shared_ptr<SecretStore> store_;
};

}  // namespace corvane
