#pragma once

#include <QByteArray>
#include <QString>

namespace corvane {

/// Replaces the file at `path` with `bytes` in one step, creating its folder when needed: the old
/// file stays whole when anything fails. False when the file could not be written.
bool writeFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace corvane
