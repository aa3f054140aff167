#include "corvane/shell/app/SnapshotFolder.h"

#include <QDir>

namespace corvane::snapshotfolder {

std::optional<QString> folder(const QString& downloads, const QString& value) {
    // One path component: "shots..old" is an ordinary name, "." and ".." are not names at all.
    if (value.contains(QLatin1Char('/')) || value == QLatin1String(".") ||
        value == QLatin1String("..")) {
        return std::nullopt;
    }
    if (value.isEmpty()) {
        return downloads;
    }
    return QDir(downloads).filePath(value);
}

}  // namespace corvane::snapshotfolder
