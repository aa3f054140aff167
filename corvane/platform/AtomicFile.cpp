#include "corvane/platform/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace corvane {

bool writeFileAtomically(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // Without a commit, the destructor throws the new file away and the old one stays.
    return file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace corvane
