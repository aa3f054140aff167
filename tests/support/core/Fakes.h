#pragma once

// In-memory stand-ins for the core's platform layers and its clock.

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QMap>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "corvane/core/Blocking.h"
#include "corvane/core/Clock.h"
#include "corvane/platform/DataFolder.h"
#include "corvane/platform/DefaultsStore.h"
#include "corvane/platform/LoginItem.h"
#include "corvane/platform/SecretStore.h"
#include "support/Gate.h"
#include "support/Waiting.h"

namespace corvane::testing {

/// A clock that moves only when the test moves it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(
        fernhold::Instant start = fernhold::Instant(std::chrono::seconds(1'800'000'000)))
        : now_(start) {}
    fernhold::Instant now() const override { return now_; }
    void set(fernhold::Instant t) { now_ = t; }
    template <class Rep, class Period>
    void advance(std::chrono::duration<Rep, Period> d) {
        now_ += std::chrono::duration_cast<std::chrono::microseconds>(d);
    }

private:
    fernhold::Instant now_;
};

/// User defaults held in memory; counts writes so tests can see what was written through.
class MemoryDefaults final : public DefaultsStore {
public:
    std::optional<nlohmann::ordered_json> value(const std::string& key) const override {
        auto it = values.find(key);
        if (it == values.end()) {
            return std::nullopt;
        }
        return it->second;
    }
    void setValue(const std::string& key, nlohmann::ordered_json document) override {
        values[key] = std::move(document);
        ++writes[key];
    }
    void remove(const std::string& key) override {
        values.erase(key);
        ++writes[key];
    }
    bool preserve(const std::string& key, const nlohmann::ordered_json& document) override {
        preserved[key].push_back(document);
        return true;
    }

    std::map<std::string, nlohmann::ordered_json> values;
    std::map<std::string, int> writes;
    /// Documents kept aside because their reader could not read them whole, per key.
    std::map<std::string, std::vector<nlohmann::ordered_json>> preserved;
};

/// A data folder in memory; `failWrites` makes every write fail.
class MemoryDataFolder final : public DataFolder {
public:
    std::optional<QByteArray> read(const QString& name) const override {
        auto it = files.find(name);
        if (it == files.end()) {
            return std::nullopt;
        }
        return *it;
    }
    bool write(const QString& name, const QByteArray& bytes) override {
        ++writes[name];
        if (failWrites) {
            return false;
        }
        files[name] = bytes;
        return true;
    }

    QMap<QString, QByteArray> files;
    QMap<QString, int> writes;
    bool failWrites = false;
};

/// A keyring in memory. `unavailable` makes every call act as a locked keyring; `failSaves` makes
/// saves fail while reads still work. Saves and removals wait at `gate` first, so a test can hold
/// the keyring's answer back (as a keyring waiting to be unlocked does).
class MemorySecretStore final : public SecretStore {
public:
    SecretRead read(const std::string& account, const std::string& service) override {
        ++reads;
        if (unavailable) {
            return {SecretRead::Status::unavailable, {}, "The keyring is locked."};
        }
        auto it = items.find({service, account});
        if (it == items.end()) {
            return {SecretRead::Status::absent, {}, {}};
        }
        return {SecretRead::Status::found, it->second, {}};
    }
    void save(const std::string& secret, const std::string& account,
              const std::string& service) override {
        gate.pass();
        if (unavailable) {
            throw SecretStoreError("The keyring is locked.", true);
        }
        if (failSaves) {
            throw SecretStoreError("The keyring refused the item.");
        }
        items[{service, account}] = secret;
    }
    void remove(const std::string& account, const std::string& service) override {
        gate.pass();
        if (unavailable) {
            throw SecretStoreError("The keyring is locked.", true);
        }
        items.erase({service, account});
    }

    /// The secret kept under the service and account; none when there is none.
    std::optional<std::string> secret(std::string_view service, const std::string& account) const {
        auto it = items.find({std::string(service), account});
        if (it == items.end()) {
            return std::nullopt;
        }
        return it->second;
    }

    std::map<std::pair<std::string, std::string>, std::string>
        items;  ///< (service, account) → secret
    bool unavailable = false;
    bool failSaves = false;
    int reads = 0;
    fernhold::testing::Gate gate;
};

/// A login item in memory; `failRegistration` makes registering fail.
class FakeLoginItem final : public LoginItem {
public:
    bool isEnabled() const override { return enabled; }
    bool setEnabled(bool on) override {
        ++requests;
        if (failRegistration) {
            return false;
        }
        enabled = on;
        return true;
    }

    bool enabled = false;
    bool failRegistration = false;
    int requests = 0;
};

/// Runs the event loop until `future` has finished and its continuations on the main thread ran.
template <class T>
bool await(const QFuture<T>& future, std::chrono::milliseconds timeout = patience) {
    const bool ok = spinUntil([&] { return future.isFinished(); }, timeout);
    // A future is marked finished a moment before its watchers are told, under its lock: once the
    // lock is free again (any read that takes it will do), what tells them has been posted.
    static_cast<void>(future.resultCount());
    deliverPosted();
    return ok;
}

/// Runs the event loop until `future` has finished and gives its value: for an Outcome the value
/// it carries, its failure rethrown. Throws std::runtime_error when the future was cancelled or
/// did not finish in time.
template <class T>
auto resultOf(QFuture<T> future, std::chrono::milliseconds timeout = patience) {
    if (!await(future, timeout) || future.isCanceled() || future.resultCount() == 0) {
        throw std::runtime_error("the operation did not finish");
    }
    if constexpr (requires { future.result().get(); }) {
        return future.result().get();
    } else {
        return future.result();
    }
}

}  // namespace corvane::testing
