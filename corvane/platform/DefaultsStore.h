#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include <QString>

namespace corvane {

/// The user-defaults of the application: a flat map from a key ("settings", "projects",
/// "selectedProject", ...) to one JSON document. Confined to the main thread.
class DefaultsStore {
public:
    virtual ~DefaultsStore() = default;

    /// The document stored under `key`, or none when the key is absent.
    virtual std::optional<nlohmann::ordered_json> value(const std::string& key) const = 0;
    /// Stores `document` under `key` and writes the store through at once.
    virtual void setValue(const std::string& key, nlohmann::ordered_json document) = 0;
    /// Removes `key`; removing an absent key does nothing.
    virtual void remove(const std::string& key) = 0;
    /// Keeps a copy of a document that its reader could not read whole, before the reader replaces
    /// it, in a file beside the store. False when no copy could be kept.
    virtual bool preserve(const std::string& key, const nlohmann::ordered_json& document) {
        (void)key;
        (void)document;
        return false;
    }
};

/// The Linux store: one JSON object file ("defaults.json") in the XDG config folder of the
/// application, each key holding its document as nested JSON in the order it was written,
/// replaced atomically on every change (storing a document equal to the one written under its key
/// is no change and leaves the file alone). A file that cannot be read as a JSON object is copied
/// aside ("defaults.json.unreadable-<time>") before it is first replaced; so is one that holds a
/// number beyond the range of a double, which reads as null and costs only the value holding it.
/// Opening the store removes stale temporary copies of the file (removeStaleTemporaries).
class JsonFileDefaults final : public DefaultsStore {
public:
    /// A store over the file at `path`; the default is the application's config folder.
    explicit JsonFileDefaults(QString path = defaultPath());

    static QString defaultPath();

    std::optional<nlohmann::ordered_json> value(const std::string& key) const override;
    void setValue(const std::string& key, nlohmann::ordered_json document) override;
    void remove(const std::string& key) override;
    /// Writes `document` to "defaults.<key>.unreadable-<time>.json" beside the file.
    bool preserve(const std::string& key, const nlohmann::ordered_json& document) override;

    QString path() const { return path_; }

private:
    void load();
    void writeThrough();

    QString path_;
    nlohmann::ordered_json root_ = nlohmann::ordered_json::object();
    bool keepAsideBeforeWrite_ = false;  ///< the file on disk could not be read
    bool saved_ = true;                  ///< the file holds `root_` as it is in memory
};

}  // namespace corvane
