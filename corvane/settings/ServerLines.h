#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "corvane/settings/ServerPriceRow.h"
#include "corvane/settings/SettingsForm.h"
#include "fernhold/models/Server.h"

namespace corvane {

/// What every line of a server in a section holds: the server's number, its row "server<id>" and
/// the label of the server's name in the row.
struct ServerLine {
    std::int64_t server = 0;
    FormRow* row = nullptr;
    ServerNameLabel* name = nullptr;
};

/// What a screen reader calls a server's choice of a kind ("Alerts", "Environment"): a project's
/// page has two choices for each server, so the name says which it is.
inline QString serverChoiceName(const QString& kind, const QString& server) {
    return QStringLiteral("%1 of %2").arg(kind, server);
}

/// Adds to a section of server lines its hint "emptyHint", to be shown while it has no line.
inline FormText* addServerLinesHint(FormSection& section) {
    auto* hint = new FormText(QStringLiteral("Servers appear here after the first poll."),
                              ThemeColor::secondary, 13);
    hint->setObjectName(QStringLiteral("emptyHint"));
    section.addRow(hint);
    return hint;
}

/// Follows a newer list of a project's servers in a section's lines (each a `ServerLine`), one
/// line a server. A server that had a line keeps it and `keep(line,
/// server)` brings it up to date (a new name); a new server gets `make(server)`; the lines of
/// servers that are gone leave the section with their rows. Then the lines' rows (`rows(line)`,
/// in the order they stand) are put in list order from position `first` on, moving only those
/// not where they belong, so that an unchanged list touches no row. A number that stands twice in
/// the list gets a line each time.
template <class Line, class Keep, class Make, class Rows>
void followServerLines(FormSection& section, int first, std::vector<std::unique_ptr<Line>>& lines,
                       const std::vector<fernhold::Server>& servers, Keep keep, Make make,
                       Rows rows) {
    std::unordered_map<std::int64_t, std::deque<std::unique_ptr<Line>>> known;
    for (auto& line : lines) {
        known[line->server].push_back(std::move(line));
    }
    std::vector<std::unique_ptr<Line>> ordered;
    ordered.reserve(servers.size());
    for (const fernhold::Server& server : servers) {
        auto found = known.find(server.id);
        if (found != known.end() && !found->second.empty()) {
            ordered.push_back(std::move(found->second.front()));
            found->second.pop_front();
            keep(*ordered.back(), server);
        } else {
            ordered.push_back(make(server));
        }
    }
    for (auto& [id, gone] : known) {
        for (const auto& line : gone) {
            for (QWidget* row : rows(*line)) {
                section.removeRow(row);
            }
        }
    }
    lines = std::move(ordered);

    std::vector<QWidget*> inOrder;
    inOrder.reserve(lines.size());
    for (const auto& line : lines) {
        for (QWidget* row : rows(*line)) {
            inOrder.push_back(row);
        }
    }
    placeServerRows(section, first, inOrder);
}

/// Adds a line for each of `servers` after a section's lines (`make(server)`), their rows
/// (`rows(line)`) at the section's end: a page building its servers' lines a slice at a time
/// touches neither the lines nor the rows there already.
template <class Line, class Make, class Rows>
void appendServerLines(FormSection& section, std::vector<std::unique_ptr<Line>>& lines,
                       std::span<const fernhold::Server> servers, Make make, Rows rows) {
    QList<QWidget*> added;
    for (const fernhold::Server& server : servers) {
        lines.push_back(make(server));
        for (QWidget* row : rows(*lines.back())) {
            added << row;
        }
    }
    section.appendRows(added);
}

}  // namespace corvane
