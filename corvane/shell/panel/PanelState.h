#pragma once

#include <QRectF>
#include <QString>
#include <QUuid>

#include <algorithm>
#include <optional>

#include "corvane/core/DetailTarget.h"

namespace corvane {

/// The panel root's navigation state: which detail page is open, whether a project is being
/// added, the list page's tab, the project the costs page is drilled into, the search text with
/// its highlighted match, and whether the search field has the keyboard. Locking the panel
/// changes none of it, so the page shown before the lock comes back after it.
struct PanelState {
    /// A project is being added: onboarding is shown.
    bool adding = false;
    /// The detail page to show; none: the list page.
    std::optional<DetailTarget> detail;
    PanelTab tab = PanelTab::servers;
    /// The project the costs page is drilled into.
    std::optional<QUuid> costProject;
    /// Where the header's project switcher sits, for the project menu.
    QRectF switcherFrame;
    /// The measured height of the current page's content.
    double mainHeight = 0;
    /// The search text, as typed.
    QString query;
    /// The search field's focus.
    bool searching = false;

    /// The index of the highlighted search match; never negative.
    int highlight() const { return highlight_; }
    void setHighlight(int index) { highlight_ = std::max(0, index); }

    /// Whether the footer shows: not while locked, not without projects, not while adding one.
    static bool showsFooter(bool locked, bool hasProjects, bool adding) {
        return !locked && hasProjects && !adding;
    }
    bool showsFooter(bool locked, bool hasProjects) const {
        return showsFooter(locked, hasProjects, adding);
    }

    friend bool operator==(const PanelState&, const PanelState&) = default;

private:
    int highlight_ = 0;
};

}  // namespace corvane
