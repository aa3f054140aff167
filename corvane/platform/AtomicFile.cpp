#include "corvane/platform/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>

namespace corvane {

namespace {

/// Creates `folder` and every missing folder above it, each readable by the user alone. True when
/// the folder exists afterwards; folders that existed keep their modes.
bool makeUserFolders(const QString& folder) {
    QStringList missing;
    for (QString current = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
         !QFileInfo::exists(current); current = QFileInfo(current).path()) {
        missing.prepend(current);
        if (QDir(current).isRoot()) {
            break;
        }
    }
    const QFile::Permissions userOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    for (const QString& path : missing) {
        // Another process may create it at the same moment: a folder is all that counts.
        if (!QDir().mkdir(path, userOnly) && !QFileInfo(path).isDir()) {
            return false;
        }
    }
    return QFileInfo(folder).isDir();
}

bool isTemporaryNameLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

/// Whether `name` is `prefix` followed by the six letters of a temporary name, both cases mixed.
bool isTemporaryName(const QString& name, const QString& prefix) {
    constexpr qsizetype randomLetters = 6;
    if (name.size() != prefix.size() + randomLetters || !name.startsWith(prefix)) {
        return false;
    }
    const QStringView letters = QStringView(name).mid(prefix.size());
    return std::all_of(letters.begin(), letters.end(), isTemporaryNameLetter) &&
           std::any_of(letters.begin(), letters.end(), [](QChar c) { return c.isUpper(); }) &&
           std::any_of(letters.begin(), letters.end(), [](QChar c) { return c.isLower(); });
}

}  // namespace

bool writeFileAtomically(const QString& path, const QByteArray& bytes) {
    if (!makeUserFolders(QFileInfo(path).absolutePath())) {
        return false;
    }
    const bool exists = QFileInfo::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // A new file is the user's alone before it gets its name; an existing one keeps its mode,
    // which QSaveFile carries over.
    if (!exists) {
        (void)file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    // Without a commit, the destructor throws the new file away and the old one stays.
    return file.write(bytes) == bytes.size() && file.commit();
}

void removeStaleTemporaries(const QString& path) {
    const QFileInfo target(path);
    const QString prefix = target.fileName() + QLatin1Char('.');
    const QDateTime settled = QDateTime::currentDateTimeUtc().addSecs(-60);
    const QFileInfoList entries =
        target.dir().entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (isTemporaryName(entry.fileName(), prefix) && entry.isFile() && !entry.isSymLink() &&
            entry.lastModified().toUTC() < settled) {
            if (!QFile::remove(entry.absoluteFilePath())) {
                qWarning("Cannot remove the stale temporary file %s",
                         qPrintable(entry.absoluteFilePath()));
            }
        }
    }
}

}  // namespace corvane
