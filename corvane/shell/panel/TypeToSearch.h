#pragma once

#include <qnamespace.h>
#include <QString>

#include <functional>

class QObject;

namespace corvane {

class PanelSearch;
class SearchBar;
struct PanelState;

/// Type-to-search: a letter or digit typed while the panel's root holds the keyboard starts a
/// search of the servers in view, or extends it; once the search bar shows, its field takes the
/// keyboard with the insertion point after the typed text, so that further typing goes on there.
class TypeToSearch final {
public:
    struct Calls {
        /// The Servers tab shown with the query (the panel shows its state anew).
        std::function<void()> showServers;
        /// The list page's search bar; null when none shows.
        std::function<SearchBar*()> bar;
    };

    /// `panel` is the panel's root: what runs later runs only while it lives.
    TypeToSearch(QObject& panel, PanelSearch& search, PanelState& state, Calls calls);

    /// A key press on the root: true when it started or extended the query.
    bool type(const QString& text, Qt::KeyboardModifiers modifiers);

private:
    /// The field takes the keyboard, its text not selected, the insertion point at its end.
    void enterField();

    QObject& panel_;
    PanelSearch& search_;
    PanelState& state_;
    Calls calls_;
};

}  // namespace corvane
