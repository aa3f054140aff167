/*
 * Turns typed characters into a query and finds the servers it matches in the projects in view.
 * Query, highlight and open page live in the shared panel state, and the matches are computed
 * afresh from it and the model at each request. Every change of the query puts the highlight back
 * to 0. Nothing here redraws, so callers show the new state themselves.
 */
#include "corvane/shell/panel/PanelSearch.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "corvane/core/AppSettings.h"
#include "corvane/kit/ServerMatch.h"
#include "corvane/shell/panel/PanelModel.h"

namespace corvane {

QString searchCharacters(const QString& typed) {
    QString kept;
    // Going by code points keeps a letter outside the basic plane whole, since its two UTF-16
    // halves would each fail the letter test.
    for (char32_t c : typed.toUcs4()) {
        if (QChar::isLetterOrNumber(c) || c == U'-' || c == U'.' || c == U'_') {
            kept += QString::fromUcs4(&c, 1);
        }
    }
    return kept;
}

PanelSearch::PanelSearch(PanelModel& model, PanelState& state) : model_(model), state_(state) {}

std::vector<DetailTarget> PanelSearch::matches() const {
    std::vector<DetailTarget> out;
    if (state_.query.isEmpty()) {
        return out;
    }
    const AppSettings settings = model_.settings();
    for (const Project& project : model_.scope()) {
        const std::map<std::int64_t, ServerEnvironment> choices =
            AppSettings::servers(settings.serverEnvironments, project.id);
        // Holds `choices` by reference, so it is usable only within this pass of the loop.
        auto choice = [&choices](std::int64_t server) -> std::optional<ServerEnvironment> {
            auto found = choices.find(server);
            return found == choices.end() ? std::nullopt : std::optional(found->second);
        };
        for (const fernhold::Server& server :
             ServerMatch::matches(model_.servers(project.id), QString::fromStdString(project.name),
                                  choice, state_.query)) {
            out.push_back(DetailTarget::plain(project.id, server.id));
        }
    }
    return out;
}

std::optional<DetailTarget> PanelSearch::highlighted() const {
    return highlightedIn(matches());
}

std::optional<DetailTarget> PanelSearch::highlightedIn(
    const std::vector<DetailTarget>& found) const {
    if (found.empty()) {
        return std::nullopt;
    }
    // The stored index may exceed a list that has shrunk: index 4 with 2 matches gives the last
    // one, 1. The empty case must be gone by here, or `size() - 1` would wrap around.
    return found[std::min<std::size_t>(static_cast<std::size_t>(state_.highlight()),
                                       found.size() - 1)];
}

bool PanelSearch::type(const QString& text, Qt::KeyboardModifiers modifiers) {
    if (state_.detail || state_.adding || model_.locked() || model_.projects().empty() ||
        state_.searching || (modifiers & (Qt::ControlModifier | Qt::MetaModifier))) {
        return false;
    }
    QString kept = searchCharacters(text);
    if (kept.isEmpty()) {
        return false;
    }
    state_.query += kept;
    state_.setHighlight(0);
    return true;
}

void PanelSearch::setQuery(const QString& query) {
    state_.query = query;
    state_.setHighlight(0);
}

void PanelSearch::clear() {
    setQuery(QString());
}

void PanelSearch::moveHighlight(int by) {
    int count = static_cast<int>(matches().size());
    int next = state_.highlight() + by;
    // The inner `max` keeps the upper bound at 0 when nothing matches, as `clamp` needs bounds in
    // order. There is no wrapping: one step down from the last match stays there.
    state_.setHighlight(std::clamp(next, 0, std::max(count - 1, 0)));
}

std::optional<DetailTarget> PanelSearch::openHighlighted() {
    // Taken before `clear()`, which empties the query the matches come from.
    std::optional<DetailTarget> target = highlighted();
    if (!target) {
        return std::nullopt;
    }
    state_.detail = target;
    clear();
    // The page opened takes the keyboard from the field.
    state_.searching = false;
    return target;
}

}  // namespace corvane
