#pragma once

#include <QString>

#include <optional>

namespace corvane {

/// Where a screenshot run writes: the value of CORVANE_SNAPSHOTS read as one folder inside
/// Downloads.
namespace snapshotfolder {

/// What the process says when it refuses such a value.
inline constexpr const char* refusal =
    "CORVANE_SNAPSHOTS must name one folder inside Downloads: a value that holds \"/\" or is "
    "\".\" or \"..\" is refused.";

/// `value` appended to the Downloads folder as one path component. None when the value holds
/// "/" or is "." or "..", so the folder cannot lie outside Downloads.
std::optional<QString> folder(const QString& downloads, const QString& value);

}  // namespace snapshotfolder

}  // namespace corvane
