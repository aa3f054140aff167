#pragma once

#include <qnamespace.h>
#include <QString>

#include <optional>
#include <vector>

#include "corvane/core/DetailTarget.h"
#include "corvane/shell/panel/PanelState.h"

namespace corvane {

class PanelModel;

/// The characters of a key press that start or extend a search: letters and digits (any
/// script), "-", "." and "_", in order.
QString searchCharacters(const QString& typed);

/// The panel's server search over the projects in view: what the query of the panel's state
/// matches and which match is highlighted, and how typing, the arrows and Return change them.
/// The panel shows the outcome.
class PanelSearch final {
public:
    PanelSearch(PanelModel& model, PanelState& state);

    /// The plain targets of the servers in view that match the query, in stored order.
    std::vector<DetailTarget> matches() const;
    std::optional<DetailTarget> highlighted() const;
    /// The highlighted one of these matches of the query.
    std::optional<DetailTarget> highlightedIn(const std::vector<DetailTarget>& found) const;

    /// Type-to-search on the list page: true when the press started or extended the query,
    /// highlighting its first match.
    bool type(const QString& text, Qt::KeyboardModifiers modifiers);
    /// The query as the field holds it now, its first match highlighted.
    void setQuery(const QString& query);
    /// No query any more.
    void clear();
    /// Moves the highlight by `by` matches, within the matches.
    void moveHighlight(int by);
    /// Ends the search on the highlighted match: its target, the query cleared; none when nothing
    /// matches (the search then goes on).
    std::optional<DetailTarget> openHighlighted();

private:
    PanelModel& model_;
    PanelState& state_;
};

}  // namespace corvane
