#pragma once

#include <optional>
#include <string_view>

#include <QString>

namespace corvane {

/// A server page's tab. Never stored; the page decides which tabs it offers.
enum class ServerTab { overview, docker, details };

/// "overview", "docker", "details".
std::string_view rawValue(ServerTab tab);
/// Exactly the three raw texts; any other text gives no tab.
std::optional<ServerTab> parseServerTab(std::string_view text);
/// "Overview", "Docker", "Details": the tab's title in the page's tab picker.
QString title(ServerTab tab);

}  // namespace corvane
