#include "corvane/shell/panel/TypeToSearch.h"

#include <QTimer>

#include <utility>

#include "corvane/shell/panel/PanelSearch.h"
#include "corvane/shell/panel/PanelState.h"
#include "corvane/shell/panel/SearchBar.h"

namespace corvane {

TypeToSearch::TypeToSearch(QObject& panel, PanelSearch& search, PanelState& state, Calls calls)
    : panel_(panel), search_(search), state_(state), calls_(std::move(calls)) {}

bool TypeToSearch::type(const QString& text, Qt::KeyboardModifiers modifiers) {
    if (!search_.type(text, modifiers)) {
        return false;
    }
    calls_.showServers();
    // The bar exists once the query has been shown; then the field takes the keyboard. Neither
    // runs once the panel is gone (it owns this).
    QTimer::singleShot(0, &panel_, [this] { enterField(); });
    return true;
}

void TypeToSearch::enterField() {
    SearchBar* bar = calls_.bar();
    if (bar == nullptr || state_.query.isEmpty()) {
        return;
    }
    state_.searching = true;
    bar->field().setFocus(Qt::OtherFocusReason);
    QTimer::singleShot(0, &panel_, [this] {
        if (SearchBar* shown = calls_.bar()) {
            shown->field().deselect();
            shown->field().end(false);
        }
    });
}

}  // namespace corvane
