#pragma once

#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "corvane/core/Clock.h"
#include "corvane/core/DetailTarget.h"
#include "corvane/core/MetricRange.h"
#include "corvane/core/Project.h"
#include "corvane/core/ServerTab.h"
#include "corvane/kit/access/ClosedWindowKeeper.h"
#include "corvane/shell/panel/PanelPlacement.h"
#include "corvane/shell/panel/PanelState.h"
#include "fernhold/models/Server.h"

class QScrollArea;
class QVBoxLayout;

namespace corvane {

class AppActions;
class PanelFooter;
class PanelHeader;
class PanelModel;
class ProblemBanner;
class SearchBar;
class SegmentedControl;

/// What a detail page is built from: the resolved target and the actions that move the panel
/// between a server's pages. Each action does nothing once the panel has no detail target.
struct DetailPage {
    DetailTarget target;
    Project project;
    fernhold::Server server;
    /// The server page's starting chart range: the target's, else the last one chosen, else the
    /// settings' default.
    MetricRange range = MetricRange::hour;
    /// Server page: back to the list. Agent page: back to the server page. Container page: back
    /// to the server page on the tab it had.
    std::function<void()> back;
    std::function<void()> openAgent;
    std::function<void(const QString& container)> openContainer;
    /// The server page's tab changed; kept in the target without rebuilding the page.
    std::function<void(ServerTab tab)> setTab;
};

/// What the server list is built from.
struct ServerListInputs {
    QString query;
    std::optional<DetailTarget> highlighted;
    /// Opens a server's page.
    std::function<void(const QUuid& project, std::int64_t server)> open;
};

/// A server list as the panel holds it: the widget and how to tell it a new query and highlight.
struct ServerListPage {
    QWidget* widget = nullptr;
    std::function<void(const QString& query, const std::optional<DetailTarget>& highlighted)>
        update;
    /// The row of a server in the list, in its place whether it shows or waits hidden out of the
    /// view's reach (scrolled into view, it shows); null when the list shows no row of it.
    std::function<QWidget*(const QUuid& project, std::int64_t server)> rowOf;
};

/// What the costs page is built from.
struct CostsInputs {
    /// The project the page is drilled into.
    std::optional<QUuid> focus;
    /// The page drilled into a project or back out.
    std::function<void(std::optional<QUuid> focus)> setFocus;
    std::function<void()> openSettings;
    std::function<void(const QUuid& project, std::int64_t server)> openServer;
};

struct CostsPage {
    QWidget* widget = nullptr;
    /// The panel cleared or changed the drill-down.
    std::function<void(std::optional<QUuid> focus)> setFocus;
};

/// The pages the panel places, each made when it is shown. Every page's factory must be given
/// (the application gives them all); only the headline, the update check and quitting may be left
/// empty.
struct PanelPages {
    std::function<QWidget*()> lock;
    /// Onboarding; `done` receives whether a project was added.
    std::function<QWidget*(bool canCancel, std::function<void(bool added)> done)> onboarding;
    /// A detail page: the agent setup page, a container's page or the server page.
    std::function<QWidget*(const DetailPage& page)> detail;
    /// The fleet headline; `openAlert` opens the alert's server (none: back to the list).
    std::function<QWidget*(
        std::function<void(const QUuid& project, std::optional<std::int64_t> server)> openAlert)>
        headline;
    std::function<ServerListPage(const ServerListInputs& inputs)> serverList;
    std::function<CostsPage(const CostsInputs& inputs)> costs;
    /// Checks for updates at the user's request; empty when updates are off.
    std::function<void()> checkForUpdates;
    /// Ends the application (the footer's Quit).
    std::function<void()> quit;
};

/// Which page the panel shows, by the first rule that applies: the lock page while locked,
/// onboarding without projects or while adding one, a detail page when its target resolves,
/// else the list page.
enum class PanelPage { lock, onboarding, detail, list };

/// The identity of the shown page: changing it builds the page area anew. "server" with the
/// target's project, server, agent flag and container; "add"; or the tab's raw value.
QString pageKey(const PanelState& state);

/// The characters of a key press that start or extend a search: letters and digits (any
/// script), "-", "." and "_", in order.
QString searchCharacters(const QString& typed);

/// The drop-down panel's root: it chooses the page, keeps the panel's navigation state for the
/// whole run, applies the routes posted on the action hub, turns typing into a server search,
/// carries the panel's shortcuts in its footer, and reports its height through the hub.
class PopoverView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = PanelPlacement::width;

    PopoverView(PanelModel& model, AppActions& actions, PanelPages pages,
                std::shared_ptr<Clock> clock = SystemClock::shared(), QWidget* parent = nullptr);
    ~PopoverView() override;

    const PanelState& state() const { return state_; }
    PanelPage page() const;

    /// Opens a server's page (its plain target).
    void open(const QUuid& project, std::int64_t server);

    /// The object names of the panel's parts: the scroll area, the widget in it that holds the
    /// page shown (a page left is hidden and taken out of it at once), and the list page's tabs.
    /// The header, banner, search bar and footer carry their own names.
    static inline const QString scrollName = QStringLiteral("panelScroll");
    static inline const QString contentName = QStringLiteral("panelContent");
    static inline const QString tabsName = QStringLiteral("panelTabs");

protected:
    void keyPressEvent(QKeyEvent* event) override;
    /// The root taking the keyboard (the panel opening, a search ending, a click) takes the
    /// page's name back from the page before a screen reader hears of it.
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// Tab and Shift+Tab go through the shown page's stops, then the footer's, round again.
    bool focusNextPrevChild(bool next) override;

private:
    /// Picks the list page's tab.
    void setTab(PanelTab tab);
    /// Opens an alert's server page; an alert without a server clears the detail page.
    void openAlert(const QUuid& project, std::optional<std::int64_t> server);
    QString pageKey() const { return corvane::pageKey(state_); }
    struct Shown {
        PanelPage page = PanelPage::list;
        QString key;
        bool costs = false;
        bool compact = false;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    struct Resolved {
        Project project;
        fernhold::Server server;
    };

    /// True when the footer is due: not locked, some project, not adding one.
    bool showsFooter() const;
    /// Type-to-search: true when the press started or extended the query.
    bool handleKey(const QString& text, Qt::KeyboardModifiers modifiers);
    /// The plain targets of the servers in view that match the query, in stored order.
    std::vector<DetailTarget> matches() const;
    std::optional<DetailTarget> highlightedTarget() const;
    /// The highlighted one of these matches of the query.
    std::optional<DetailTarget> highlightedIn(const std::vector<DetailTarget>& found) const;
    std::optional<Resolved> resolve() const;
    Shown wanted() const;
    /// Builds the page anew when its identity changed, else updates the shown one in place.
    void refresh();
    /// The model changed: a change of the projects in view ends the costs drill-down.
    void modelChanged();
    void build(const Shown& shown);
    QWidget* buildList(const Shown& shown);
    /// The list page's header, tabs, problem banner and headline.
    void buildListTop(QVBoxLayout& column);
    void buildCostsTab(QVBoxLayout& column);
    void buildServersTab(QVBoxLayout& column);
    /// Opens a server's page while this view exists.
    std::function<void(const QUuid&, std::int64_t)> openServer();
    QWidget* buildDetail(const Resolved& resolved);
    void updateList();
    /// After a switch of project by the switcher, whose button keeps the keyboard: the line the
    /// list shows in place of rows ("No servers in this project yet."), where one is in view, is
    /// heard once the list shows the project.
    void tellSwitchedList();
    /// What a screen reader hears of the pane that holds the keyboard as a page opens: the list by
    /// what it lists ("Servers of Shop", "Costs of All Projects"), a server's page by the server's
    /// name, a container's by the container's, the agent's page by what it sets up. Empty on the
    /// pages whose own field takes the keyboard (lock, onboarding).
    QString pageName() const;
    /// Gives the shown page's name to the pane that holds the keyboard: the page itself where it
    /// took the keyboard as it opened, the root otherwise (unnamed while the page is, so that the
    /// name is heard once). The root is a pane on every page. A change is announced.
    void namePage();
    /// A page opened while the keyboard was in the panel takes it on itself, a pane named after
    /// it. A screen reader that lags behind may skip a control that had the keyboard for a moment
    /// (the search field, typed into from the root) and still take the root for the control with
    /// the keyboard: the root taking it again is no change to it, and the page opened would go
    /// unheard. The page is a new object every time it opens.
    void pageTakesKeyboard();
    void scheduleMeasure();
    void measure();
    /// Settles the layouts the panel's shown widgets asked for, each widget's before the one
    /// around it, up to its window: the panel's height is then known. Other windows' layouts
    /// wait for the event loop.
    void settleLayouts();
    /// The page the panel leaves: hidden, cut off from the panel, moved into a window that never
    /// shows (what still runs in it, a lock page's answer, cannot take the keyboard there), and
    /// kept until the next page leaves (`ClosedWindowKeeper`). A screen reader that lags behind
    /// may still ask the control that had the keyboard on it where it stood; deleted, Orca would
    /// drop all it had to say of the page that follows.
    void setAside(QWidget* page);

    void applyRoute();
    void changeDetail(const std::function<void(DetailTarget&)>& change);
    void setCostProject(std::optional<QUuid> project);
    void showProjectMenu();
    void setQuery(const QString& query);
    void clearSearch();
    /// The keyboard left the search bar: an empty query's bar goes.
    void leaveSearch();
    void returnKeyboard();
    /// The keyboard is on the panel's root or a control inside it.
    bool keyboardInPanel() const;
    /// Back from a container's page to its server's: the keyboard goes to the row of that
    /// container, which opened it, where the page shows one. The name is taken by value: going
    /// back builds the server's page anew, which may free the function that called this.
    void backToRowOf(QString container);
    /// Back from a server's page to the list: where the keyboard is in the panel, the list built
    /// anew gives it to the row of the server whose page it leaves (`landOnRowOf`).
    void backToListRowOf(DetailTarget server);
    /// Brings the row of that server into view, shown, and gives it the keyboard; false when the
    /// list shown has no row of it.
    bool landOnRowOf(const DetailTarget& server);
    /// Gives the keyboard to the first control of the page that shows, takes Tab and `matches`;
    /// false when none does.
    bool returnKeyboardTo(const std::function<bool(const QWidget*)>& matches);
    void moveHighlight(int by);
    void openHighlighted();

    PanelModel& model_;
    AppActions& actions_;
    PanelPages pages_;
    std::shared_ptr<Clock> clock_;
    PanelState state_;
    /// The model's showsAll() when last read.
    bool showsAll_;

    QScrollArea* scroll_;
    QWidget* content_;
    QVBoxLayout* contentLayout_;
    PanelFooter* footer_;
    QPointer<QWidget> page_;
    std::optional<Shown> shown_;

    // Parts of the list page while it is shown.
    QPointer<PanelHeader> header_;
    QPointer<SegmentedControl> tabs_;
    QPointer<QWidget> tabsBox_;
    QPointer<ProblemBanner> banner_;
    QPointer<QWidget> bannerBox_;
    QPointer<QWidget> headline_;
    QPointer<SearchBar> searchBar_;
    QPointer<QWidget> searchBox_;
    ServerListPage list_;
    CostsPage costs_;
    std::optional<std::pair<QString, std::optional<DetailTarget>>> listShows_;
    /// The server whose row the list built next gives the keyboard to.
    std::optional<DetailTarget> landOn_;

    /// The shown page took the keyboard as it opened, and carries the page's name.
    bool pageNamed_ = false;
    bool measureScheduled_ = false;
    double reported_ = -1;
    /// The window that holds the page left last, never shown.
    QWidget keptPages_;
    /// The page left last, until the next one leaves. Declared last: gone before the widgets.
    ClosedWindowKeeper pageKept_;
};

}  // namespace corvane
