#pragma once

#include <QSize>

#include <optional>

namespace corvane {

/// How large the settings window opens.
namespace settingswindowsize {

/// The size of the window's content on a screen whose usable area has this size (none: no
/// screen known).
QSize contentSize(std::optional<QSize> available);

}  // namespace settingswindowsize

}  // namespace corvane
