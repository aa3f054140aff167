#include "corvane/shell/panel/PanelListPage.h"

#include <QCursor>
#include <QPainter>
#include <QVBoxLayout>

#include <vector>

#include "corvane/core/AppSettings.h"
#include "corvane/kit/Inset.h"
#include "corvane/kit/ListPlaceholders.h"
#include "corvane/kit/SegmentedControl.h"
#include "corvane/kit/access/Announcement.h"
#include "corvane/kit/access/InViewAccessibility.h"
#include "corvane/kit/access/PageReading.h"
#include "corvane/shell/panel/MenuPanel.h"
#include "corvane/shell/panel/PanelHeader.h"
#include "corvane/shell/panel/PanelModel.h"
#include "corvane/shell/panel/PanelSearch.h"
#include "corvane/shell/panel/ProjectMenu.h"
#include "corvane/shell/panel/SearchBar.h"

namespace corvane {

namespace {

/// A box with the panel's background of its own, which hides whatever passes below it.
class ListPageOpaqueBox final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        MenuPanel::paintBackground(*this, painter);
    }
};

const QString serversTabTitle = QStringLiteral("Servers");
const QString costsTabTitle = QStringLiteral("Costs");

const QString& tabTitle(PanelTab tab) {
    return tab == PanelTab::costs ? costsTabTitle : serversTabTitle;
}

}  // namespace

PanelListPage::PanelListPage(QWidget& panel, PanelModel& model, std::shared_ptr<Clock> clock,
                             const PanelPages& pages, PanelState& state, PanelSearch& search,
                             bool costs, Calls calls, std::weak_ptr<const int> shown)
    : panel_(panel),
      model_(model),
      clock_(std::move(clock)),
      state_(state),
      search_(search),
      calls_(std::move(calls)),
      shown_(std::move(shown)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildTop(*column, pages);
    if (costs) {
        CostsInputs inputs;
        inputs.focus = state_.costProject;
        inputs.setFocus = calls_.setCostFocus;
        inputs.drilled = calls_.costsDrilled;
        inputs.openSettings = calls_.showSettings;
        inputs.openServer = calls_.openServer;
        costs_ = pages.costs(inputs);
        column->addWidget(costs_.widget);
    } else {
        buildServers(*column, pages);
    }
    update();
}

void PanelListPage::buildTop(QVBoxLayout& column, const PanelPages& pages) {
    header_ = new PanelHeader(model_, clock_);
    header_->setTab(state_.tab);
    connect(header_, &PanelHeader::switcherClicked, &panel_, [this] { showProjectMenu(); });
    connect(header_, &PanelHeader::switcherMoved, &panel_, [this](const QRect& frame) {
        state_.switcherFrame =
            QRectF(QRect(header_->mapTo(&panel_, frame.topLeft()), frame.size()));
    });
    auto* headerBox = new ListPageOpaqueBox;
    auto* headerLayout = new QVBoxLayout(headerBox);
    headerLayout->setContentsMargins(16, 14, 16, 10);
    headerLayout->setSpacing(0);
    headerLayout->addWidget(header_);
    // Header and tabs keep their heights when the page is given more room than it asked for
    // (for a moment after the rows below change): the tabs never move.
    headerBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column.addWidget(headerBox);

    tabs_ = new SegmentedControl(
        {{serversTabTitle, serversTabTitle}, {costsTabTitle, costsTabTitle}}, tabTitle(state_.tab));
    connect(tabs_, &SegmentedControl::selectionChanged, &panel_, [this](const QVariant& value) {
        calls_.setTab(value.toString() == costsTabTitle ? PanelTab::costs : PanelTab::servers);
        calls_.refresh();
    });
    tabsBox_ = new Inset(tabs_, 16, 0, 16, 0);
    tabsBox_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column.addWidget(tabsBox_);

    banner_ = new ProblemBanner;
    connect(banner_, &ProblemBanner::retry, &panel_, [this] { model_.refreshNow(); });
    bannerBox_ = new Inset(banner_, 16, 12, 16, 0);
    column.addWidget(bannerBox_);

    if (pages.headline) {
        headline_ = pages.headline(calls_.openAlert);
        // The card takes the height its width asks for, never more and never less: room the page
        // is given beyond what it asked for (a scrolling page is as tall as its minimum, which
        // wrapped texts reckon without their width) stays below it, on either tab.
        column.addWidget(headline_, 0, Qt::AlignTop);
    }
}

void PanelListPage::buildServers(QVBoxLayout& column, const PanelPages& pages) {
    searchBar_ = new SearchBar;
    connect(searchBar_, &SearchBar::queryEdited, &panel_, [this](const QString& query) {
        search_.setQuery(query);
        // An emptied query keeps the keyboard in the field, its bar shown until the keyboard
        // leaves it: the list around it changed, not the place the user types in.
        calls_.refresh();
    });
    connect(searchBar_, &SearchBar::down, &panel_, [this] {
        search_.moveHighlight(1);
        update();
    });
    connect(searchBar_, &SearchBar::up, &panel_, [this] {
        search_.moveHighlight(-1);
        update();
    });
    connect(searchBar_, &SearchBar::accepted, &panel_, [this] {
        // The page opened takes the keyboard from the field.
        if (search_.openHighlighted()) {
            calls_.refresh();
        }
    });
    connect(searchBar_, &SearchBar::cleared, &panel_, [this] {
        search_.clear();
        calls_.returnKeyboard();
        calls_.refresh();
    });
    connect(searchBar_, &SearchBar::left, &panel_, [this] { leaveSearch(); });
    searchBox_ = new Inset(searchBar_, 16, 10, 16, 0);
    column.addWidget(searchBox_);

    listShows_ = std::make_pair(state_.query, search_.highlighted());
    list_ = pages.serverList(
        ServerListInputs{listShows_->first, listShows_->second, calls_.openServer});
    column.addWidget(list_.widget);
}

void PanelListPage::leaveSearch() {
    if (state_.query.isEmpty() && state_.searching) {
        state_.searching = false;
        update();
    }
}

void PanelListPage::update() {
    const AppSettings settings = model_.settings();
    header_->setTab(state_.tab);
    tabsBox_->setVisible(settings.showsCosts);
    if (tabs_->selection().toString() != tabTitle(state_.tab)) {
        tabs_->setSelection(tabTitle(state_.tab));
    }
    std::optional<QString> problem = model_.problem();
    bannerBox_->setVisible(problem.has_value());
    banner_->setText(problem.value_or(QString()));
    if (headline_) {
        headline_->setVisible(state_.query.isEmpty());
    }
    if (searchBar_) {
        const std::vector<DetailTarget> found = search_.matches();
        searchBox_->setVisible(!state_.query.isEmpty() || state_.searching);
        searchBar_->setQuery(state_.query);
        searchBar_->setCount(state_.query.isEmpty() ? std::nullopt : std::optional(found.size()));
        std::pair<QString, std::optional<DetailTarget>> now{state_.query,
                                                            search_.highlightedIn(found)};
        if (listShows_ != now) {
            listShows_ = now;
            if (list_.update) {
                list_.update(now.first, now.second);
            }
        }
    }
}

void PanelListPage::showProjectMenu() {
    std::vector<ProjectMenuItem> items =
        ProjectMenu::items(model_.projects(), model_.selectedID(), model_.showsAll(),
                           static_cast<bool>(calls_.checkForUpdates));
    auto run = [this, shown = shown_](const ProjectMenuItem& item) {
        // A menu left open over a page set aside reaches the panel no more.
        if (shown.expired()) {
            return;
        }
        switch (item.kind) {
            case ProjectMenuItem::Kind::allProjects:
                model_.chooseProject(std::nullopt);
                state_.detail.reset();
                model_.refreshIfStale();
                break;
            case ProjectMenuItem::Kind::project:
                model_.chooseProject(item.project);
                state_.detail.reset();
                model_.refreshIfStale();
                tellSwitchedList();
                break;
            case ProjectMenuItem::Kind::addProject:
                calls_.addProject();
                break;
            case ProjectMenuItem::Kind::settings:
                calls_.showSettings();
                break;
            case ProjectMenuItem::Kind::checkForUpdates:
                if (calls_.checkForUpdates) {
                    calls_.checkForUpdates();
                }
                break;
            case ProjectMenuItem::Kind::separator:
                break;
        }
        calls_.refresh();
    };
    // The menu belongs to the switcher that opens it: closing it, only the switcher is heard.
    QWidget* switcher = header_->findChild<QWidget*>(QStringLiteral("switcher"));
    auto* menu = new ProjectMenu(items, run, switcher != nullptr ? switcher : &panel_);
    QPoint at = panel_.isVisible()
                    ? panel_.mapToGlobal(ProjectMenu::anchor(state_.switcherFrame.toRect()))
                    : QCursor::pos();
    menu->popup(at);
}

void PanelListPage::tellSwitchedList() {
    // The list reads the project's rows at the next turn of the event loop, ahead of this.
    QMetaObject::invokeMethod(
        this,
        [this, shown = shown_] {
            if (shown.expired() || list_.widget == nullptr) {
                return;
            }
            for (EmptyLine* line : list_.widget->findChildren<EmptyLine*>()) {
                const auto* text = line->findChild<QWidget*>(QStringLiteral("emptyText"));
                if (line->isVisible() && text != nullptr && !inviewaccess::outOfView(text)) {
                    announce::echo(line, line->text());
                    return;
                }
            }
        },
        Qt::QueuedConnection);
}

void PanelListPage::focusTabs() const {
    tabs_->setFocus(Qt::OtherFocusReason);
    if (costs_.widget != nullptr) {
        // Costs, the second tab.
        pagereading::tellPage(tabs_, tabs_->segment(1), costs_.widget);
    }
}

}  // namespace corvane
