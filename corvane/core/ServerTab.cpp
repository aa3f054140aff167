/*
 * Maps the tabs of a server page to raw texts and titles, and finds the tab for a raw text by
 * comparing it with rawValue of each entry in a fixed list.
 */
#include "corvane/core/ServerTab.h"

#include <array>

namespace corvane {

namespace {

// A new tab has to be added here as well, or parseServerTab will not find its raw text.
constexpr std::array<ServerTab, 3> everyTab{ServerTab::overview, ServerTab::docker,
                                            ServerTab::details};

}  // namespace

std::string_view rawValue(ServerTab tab) {
    switch (tab) {
        case ServerTab::overview:
            return "overview";
        case ServerTab::docker:
            return "docker";
        case ServerTab::details:
            return "details";
    }
    return "overview";
}

std::optional<ServerTab> parseServerTab(std::string_view text) {
    for (auto tab : everyTab) {
        if (rawValue(tab) == text) {
            return tab;
        }
    }
    return std::nullopt;
}

QString title(ServerTab tab) {
    switch (tab) {
        case ServerTab::overview:
            return QStringLiteral("Overview");
        case ServerTab::docker:
            return QStringLiteral("Docker");
        case ServerTab::details:
            return QStringLiteral("Details");
    }
    return {};
}

}  // namespace corvane
