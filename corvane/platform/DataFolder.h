#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>

namespace corvane {

/// The application's own data folder (the files "uptime.json" and "agent-uptime.json").
class DataFolder {
public:
    virtual ~DataFolder() = default;

    /// The bytes of the file `name`, or none when it does not exist or cannot be read.
    virtual std::optional<QByteArray> read(const QString& name) const = 0;
    /// Replaces the file `name` atomically (the old file stays whole when writing fails); creates
    /// the folder when needed. False when the file could not be written.
    virtual bool write(const QString& name, const QByteArray& bytes) = 0;
};

/// The Linux folder: the XDG data folder of the application (~/.local/share/Corvane), written
/// through QSaveFile (writeFileAtomically: new folders and files are the user's alone). The first
/// read of a file removes the stale temporary copies that a cut-off write left beside it.
class AppDataFolder final : public DataFolder {
public:
    explicit AppDataFolder(QString path = defaultPath());

    static QString defaultPath();

    std::optional<QByteArray> read(const QString& name) const override;
    bool write(const QString& name, const QByteArray& bytes) override;

    QString path() const { return path_; }

private:
    QString path_;
    mutable QSet<QString> tidied_;  ///< names whose stale temporary copies are gone
};

}  // namespace corvane
