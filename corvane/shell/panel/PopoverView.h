#pragma once

#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "corvane/core/Clock.h"
#include "corvane/core/DetailTarget.h"
#include "corvane/shell/panel/BackAndLand.h"
#include "corvane/shell/panel/PageChoice.h"
#include "corvane/shell/panel/PageKeeper.h"
#include "corvane/shell/panel/PanelPages.h"
#include "corvane/shell/panel/PanelPlacement.h"
#include "corvane/shell/panel/PanelSearch.h"
#include "corvane/shell/panel/PanelState.h"
#include "corvane/shell/panel/TypeToSearch.h"

namespace corvane {

class AppActions;
class PageArea;
class PanelFooter;
class PanelListPage;
class PanelModel;
class SearchBar;

/// The drop-down panel's root: it shows the page `PageChoice` chooses, keeps the panel's
/// navigation state for the whole run, applies the routes posted on the action hub, turns typing
/// into a server search, carries the panel's shortcuts in its footer, and reports its height
/// through the hub.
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
    /// True when the footer is due: not locked, some project, not adding one.
    bool showsFooter() const;
    /// Builds the page anew when its identity changed, else updates the shown one in place.
    void refresh();
    /// The model changed: a change of the projects in view ends the costs drill-down.
    void modelChanged();
    void build(const ShownPage& shown);
    /// The page of `shown`, given what it calls back with (`PageKeeper::whileShown`).
    QWidget* buildPage(const ShownPage& shown);
    PanelListPage* buildList(const ShownPage& shown);
    /// Opens a server's page while the page given it shows.
    std::function<void(const QUuid&, std::int64_t)> openServer();
    QWidget* buildDetail(const ResolvedServer& resolved);
    void updateList();
    /// The list page's search bar; null when none shows.
    SearchBar* searchBar() const;
    /// Gives the shown page's name (`PageChoice::name`) to the pane that holds the keyboard
    /// (`PageKeeper::name`).
    void namePage();
    /// A page opened while the keyboard was in the panel takes it on itself, a pane named after
    /// it (`PageKeeper::takeKeyboard`).
    void pageTakesKeyboard();
    void scheduleMeasure();
    void measure();

    void applyRoute();
    void changeDetail(const std::function<void(DetailTarget&)>& change);
    void setCostProject(std::optional<QUuid> project);
    void returnKeyboard();
    /// Back from a container's page to its server's, the keyboard on the container's row
    /// (`BackAndLand::toRowOf`).
    void backToRowOf(const QString& container);
    /// Back from a server's page to the list, the keyboard on the server's row
    /// (`BackAndLand::toListRowOf`).
    void backToListRowOf(const DetailTarget& server);
    /// Brings the row of that server into view, shown, and gives it the keyboard; false when the
    /// list shown has no row of it.
    bool landOnRowOf(const DetailTarget& server);

    PanelModel& model_;
    AppActions& actions_;
    PanelPages pages_;
    std::shared_ptr<Clock> clock_;
    PanelState state_;
    PanelSearch search_;
    /// The model's showsAll() when last read.
    bool showsAll_;
    PageChoice choice_;

    PageArea* scroll_;
    PanelFooter* footer_;
    std::optional<ShownPage> shown_;
    /// The list page while it is shown.
    QPointer<PanelListPage> listPage_;

    bool measureScheduled_ = false;
    double reported_ = -1;
    /// The page shown, and the page left last until the next one leaves. Declared after the
    /// widgets: the page kept is gone before them.
    PageKeeper keeper_;
    TypeToSearch typing_;
    BackAndLand back_;
};

}  // namespace corvane
