#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include <QString>
#include <QUuid>

#include "corvane/core/MetricRange.h"
#include "corvane/core/ServerTab.h"

namespace corvane {

/// The detail page the panel shows: a server's page (on a tab, optionally opening its charts at a
/// range), its agent setup page, or one of its Docker containers.
struct DetailTarget {
    QUuid project;
    std::int64_t server = 0;
    /// The chart range a newly built server page starts with; absent: the remembered or stored
    /// range.
    std::optional<MetricRange> range;
    /// The agent setup page instead of the server page.
    bool agent = false;
    ServerTab tab = ServerTab::overview;
    /// A Docker container's name; present: the container page.
    std::optional<QString> container;

    /// A server's plain target: its page on the overview tab, nothing else asked for.
    static DetailTarget plain(const QUuid& project, std::int64_t server) {
        return DetailTarget{project,     server, std::nullopt, false, ServerTab::overview,
                            std::nullopt};
    }

    friend bool operator==(const DetailTarget&, const DetailTarget&) = default;
};

/// Whether `asked` is the page `shown` is, on another tab: the tabs differ and the targets are
/// equal as a whole but for the tab and the chart range (a page on show keeps its range).
bool isOtherTabOf(const DetailTarget& asked, const DetailTarget& shown);

/// The list page's tab; its raw text is also its identity and its title.
enum class PanelTab { servers, costs };

inline constexpr std::array<PanelTab, 2> allPanelTabs{PanelTab::servers, PanelTab::costs};

/// "Servers", "Costs".
std::string_view rawValue(PanelTab tab);

}  // namespace corvane
