#include "corvane/platform/DataFolder.h"

#include "corvane/platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <utility>

namespace corvane {

namespace {

/// Only plain names inside the folder: no separators, no "." or "..".
bool isPlainName(const QString& name) {
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

}  // namespace

AppDataFolder::AppDataFolder(QString path) : path_(std::move(path)) {}

QString AppDataFolder::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

std::optional<QByteArray> AppDataFolder::read(const QString& name) const {
    if (!isPlainName(name)) {
        return std::nullopt;
    }
    // Each file is read once at start: that is when copies left by a cut-off write go.
    if (!tidied_.contains(name)) {
        tidied_.insert(name);
        removeStaleTemporaries(QDir(path_).filePath(name));
    }
    QFile file(QDir(path_).filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes;
}

bool AppDataFolder::write(const QString& name, const QByteArray& bytes) {
    if (!isPlainName(name)) {
        return false;
    }
    return writeFileAtomically(QDir(path_).filePath(name), bytes);
}

}  // namespace corvane
