#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <cstdint>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "corvane/core/Clock.h"
#include "corvane/core/DetailTarget.h"
#include "corvane/shell/panel/PanelPages.h"
#include "corvane/shell/panel/PanelState.h"

class QVBoxLayout;

namespace corvane {

class PanelHeader;
class PanelModel;
class PanelSearch;
class ProblemBanner;
class SearchBar;
class SegmentedControl;

/// The panel's list page: the header, the Servers and Costs tabs, the problem banner and the
/// fleet headline, and under them the search field with the server list, or the costs page. It
/// places the pages it is given, shows the panel's state and runs the search from its field.
class PanelListPage final : public QWidget {
public:
    /// What the page calls on the panel. The panel gives each cut off once the page is set aside.
    struct Calls {
        /// The panel shows its state anew.
        std::function<void()> refresh;
        /// Picks the list page's tab.
        std::function<void(PanelTab tab)> setTab;
        /// The panel's root takes the keyboard back.
        std::function<void()> returnKeyboard;
        /// The project menu's "Add Project…".
        std::function<void()> addProject;
        /// The project menu's "Check for Updates…"; none: the menu has no such item.
        std::function<void()> checkForUpdates;
        // Given on to the pages it places.
        std::function<void(const QUuid& project, std::int64_t server)> openServer;
        std::function<void(const QUuid& project, std::optional<std::int64_t> server)> openAlert;
        /// The costs page drilled into a project or back out.
        std::function<void(std::optional<QUuid> focus)> setCostFocus;
        /// The user drilled the costs page into a project or back out (`CostsInputs::drilled`).
        std::function<void(QWidget* rowLeft, bool hadKeyboard)> costsDrilled;
        std::function<void()> showSettings;
    };

    /// The page of `state`'s tab: the costs page when `costs`, else the server list with the
    /// search. Its parts' news go to `panel`, the panel's root, so that setting the page aside
    /// ends them (`PageKeeper::setAside`). The pages it places are made by `pages`, in the order
    /// they show. `shown` is held while the page shows (`PageKeeper::link`).
    PanelListPage(QWidget& panel, PanelModel& model, std::shared_ptr<Clock> clock,
                  const PanelPages& pages, PanelState& state, PanelSearch& search, bool costs,
                  Calls calls, std::weak_ptr<const int> shown);

    SegmentedControl& tabs() const { return *tabs_; }
    /// Gives the tabs the keyboard as a tab chosen by keys is shown: Costs is then heard with what
    /// it shows, as the panel opening on it reads it.
    void focusTabs() const;
    /// The search bar; null on the Costs tab.
    SearchBar* searchBar() const { return searchBar_; }
    /// The costs page; empty on the Servers tab.
    const CostsPage& costs() const { return costs_; }
    /// The server list; empty on the Costs tab.
    const ServerListPage& list() const { return list_; }

    /// Shows the state: the tab, whether the tabs show, the problem, the headline while there is
    /// no query, and the search with what it matches, told to the list when it changed.
    void update();

private:
    /// The header's project switcher opens the project menu; a project chosen in it is heard
    /// (`tellSwitchedList`).
    void showProjectMenu();
    /// After a switch of project by the switcher, whose button keeps the keyboard: the line the
    /// list shows in place of rows ("No servers in this project yet."), where one is in view, is
    /// heard once the list shows the project.
    void tellSwitchedList();
    void buildTop(QVBoxLayout& column, const PanelPages& pages);
    void buildServers(QVBoxLayout& column, const PanelPages& pages);
    /// The keyboard left the search bar: an empty query's bar goes.
    void leaveSearch();

    QWidget& panel_;
    PanelModel& model_;
    std::shared_ptr<Clock> clock_;
    PanelState& state_;
    PanelSearch& search_;
    Calls calls_;
    std::weak_ptr<const int> shown_;
    PanelHeader* header_ = nullptr;
    SegmentedControl* tabs_ = nullptr;
    QWidget* tabsBox_ = nullptr;
    ProblemBanner* banner_ = nullptr;
    QWidget* bannerBox_ = nullptr;
    QWidget* headline_ = nullptr;
    SearchBar* searchBar_ = nullptr;
    QWidget* searchBox_ = nullptr;
    ServerListPage list_;
    CostsPage costs_;
    /// The query and highlight the list was last told.
    std::optional<std::pair<QString, std::optional<DetailTarget>>> listShows_;
};

}  // namespace corvane
