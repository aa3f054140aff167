#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace corvane {

/// The answer of a secret read: found with its text, no such item, or the keyring could not be
/// asked (locked, absent, refused). "Unavailable" is never "absent": callers delete or forget
/// nothing because of it.
struct SecretRead {
    enum class Status { found, absent, unavailable };
    Status status = Status::absent;
    std::string secret;  ///< the text when found
    std::string error;   ///< why the keyring could not be asked, when unavailable

    bool found() const { return status == Status::found; }
};

/// A save or a removal that did not happen. The earlier secret, if any, is unchanged. `unavailable`
/// tells a keyring that could not be asked (locked, absent, access denied) from one that refused
/// the item.
class SecretStoreError : public std::runtime_error {
public:
    explicit SecretStoreError(const std::string& what, bool unavailable = false)
        : std::runtime_error(what), unavailable_(unavailable) {}

    bool unavailable() const { return unavailable_; }

private:
    bool unavailable_;
};

/// The system keyring: generic secrets addressed by a service and an account text. Every call
/// is synchronous and safe to call from any thread; on the main thread it waits for the keyring's
/// answer without a nested event loop.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    virtual SecretRead read(const std::string& account, const std::string& service) = 0;
    /// Stores `secret`, replacing an existing item in place. Throws SecretStoreError when the
    /// keyring refuses; the earlier item then stays as it was.
    virtual void save(const std::string& secret, const std::string& account,
                      const std::string& service) = 0;
    /// Removes the item; an absent item is not an error. Throws SecretStoreError, saying why, when
    /// the keyring could not be asked: the item may still be there then.
    virtual void remove(const std::string& account, const std::string& service) = 0;
};

/// The Linux keyring: the Secret Service through QtKeychain, its jobs run on one thread of their
/// own for the whole process, never with the plain-text fallback. Needs a QCoreApplication; the
/// thread ends when the application object is destroyed.
std::shared_ptr<SecretStore> makeSystemSecretStore();

}  // namespace corvane
