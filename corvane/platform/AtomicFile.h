#pragma once

#include <QByteArray>
#include <QString>

namespace corvane {

/// Replaces the file at `path` with `bytes` in one step, creating its folder when needed: the old
/// file stays whole when anything fails. False when the file could not be written.
///
/// Folders it creates are the user's alone (0700, as the XDG base directories ask); a file it
/// creates is too (0600). A file that exists keeps the mode it has, whoever chose it.
bool writeFileAtomically(const QString& path, const QByteArray& bytes);

/// Removes what an interrupted writeFileAtomically can leave behind: a complete or partial copy
/// beside the file named after it plus "." and six random ASCII letters ("defaults.json.aBcDeF"),
/// which the write would have renamed over the file. Only plain files of that exact pattern whose
/// letters mix upper and lower case (a name a person gives, such as "backup", is left alone) and
/// that have not been changed for a minute (another process may be writing right now).
void removeStaleTemporaries(const QString& path);

}  // namespace corvane
