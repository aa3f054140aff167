// The panel's list page: the header, the Servers and Costs tabs, the banner, the search field and
// the list under them, kept in step with the panel's state.

#include <QPainter>
#include <QVBoxLayout>

#include "corvane/core/AppSettings.h"
#include "corvane/kit/AppActions.h"
#include "corvane/kit/Inset.h"
#include "corvane/kit/ListPlaceholders.h"
#include "corvane/kit/SegmentedControl.h"
#include "corvane/kit/access/Announcement.h"
#include "corvane/kit/access/InViewAccessibility.h"
#include "corvane/shell/panel/MenuPanel.h"
#include "corvane/shell/panel/PanelHeader.h"
#include "corvane/shell/panel/PanelModel.h"
#include "corvane/shell/panel/PopoverView.h"
#include "corvane/shell/panel/SearchBar.h"

namespace corvane {

namespace {

/// A box with the panel's background of its own, which hides whatever passes below it.
class PopoverOpaqueBox final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        MenuPanel::paintBackground(*this, painter);
    }
};

// Each text is given for both halves of its segment's pair, and the selection is compared with
// these constants, so a changed caption stays in step with the comparisons.
const QString serversTab = QStringLiteral("Servers");
const QString costsTab = QStringLiteral("Costs");

}  // namespace

// Builds the page without a parent, so the caller has to place it. The widgets made by the helpers
// become its children as they enter the column layout.
QWidget* PopoverView::buildList(const Shown& shown) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildListTop(*column);
    if (shown.costs) {
        buildCostsTab(*column);
    } else {
        buildServersTab(*column);
    }
    // Comes last because it works on the widgets just built: it sets the visibility, banner text
    // and match count that the builders leave open.
    updateList();
    return page;
}

void PopoverView::buildListTop(QVBoxLayout& column) {
    header_ = new PanelHeader(model_, clock_);
    header_->setTab(state_.tab);
    connect(header_, &PanelHeader::switcherClicked, this, &PopoverView::showProjectMenu);
    connect(header_, &PanelHeader::switcherMoved, this, [this](const QRect& frame) {
        if (header_) {
            // The frame arrives in the header's coordinates and is kept in this view's. `mapTo`
            // needs the view to be an ancestor of the header.
            state_.switcherFrame =
                QRectF(QRect(header_->mapTo(this, frame.topLeft()), frame.size()));
        }
    });
    auto* headerBox = new PopoverOpaqueBox;
    auto* headerLayout = new QVBoxLayout(headerBox);
    headerLayout->setContentsMargins(16, 14, 16, 10);
    headerLayout->setSpacing(0);
    headerLayout->addWidget(header_);
    // Header and tabs keep their heights when the page is given more room than it asked for
    // (for a moment after the rows below change): the tabs never move.
    headerBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column.addWidget(headerBox);

    // The starting tab is handed to the constructor, before the signal is connected, so building
    // the page cannot set off `setTab` and a refresh.
    tabs_ = new SegmentedControl({{serversTab, serversTab}, {costsTab, costsTab}},
                                 state_.tab == PanelTab::costs ? costsTab : serversTab);
    tabs_->setObjectName(tabsName);
    connect(tabs_, &SegmentedControl::selectionChanged, this, [this](const QVariant& value) {
        // The state changes first, so that the refresh after it shows the new tab.
        setTab(value.toString() == costsTab ? PanelTab::costs : PanelTab::servers);
        refresh();
    });
    tabsBox_ = new Inset(tabs_, 16, 0, 16, 0);
    tabsBox_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column.addWidget(tabsBox_);

    banner_ = new ProblemBanner;
    connect(banner_, &ProblemBanner::retry, this, [this] { model_.refreshNow(); });
    bannerBox_ = new Inset(banner_, 16, 12, 16, 0);
    column.addWidget(bannerBox_);

    // The headline card is optional: without a factory for it none is made here, which is why
    // `updateList` checks for it.
    if (pages_.headline) {
        QPointer<PopoverView> self(this);
        headline_ =
            pages_.headline([self](const QUuid& project, std::optional<std::int64_t> server) {
                if (self) {
                    self->openAlert(project, server);
                }
            });
        // The card takes the height its width asks for, never more and never less: room the page
        // is given beyond what it asked for (a scrolling page is as tall as its minimum, which
        // wrapped texts reckon without their width) stays below it, on either tab.
        column.addWidget(headline_, 0, Qt::AlignTop);
    }
}

std::function<void(const QUuid&, std::int64_t)> PopoverView::openServer() {
    // The function is handed to the pages and may outlive this view, so it holds a guarded pointer
    // and does nothing once the view is gone.
    return [self = QPointer<PopoverView>(this)](const QUuid& project, std::int64_t server) {
        if (self) {
            self->open(project, server);
        }
    };
}

void PopoverView::buildCostsTab(QVBoxLayout& column) {
    QPointer<PopoverView> self(this);
    CostsInputs inputs;
    inputs.focus = state_.costProject;
    inputs.setFocus = [self](std::optional<QUuid> focus) {
        if (self) {
            // Written straight to the state, because this change comes from the costs page itself.
            // `setCostProject` serves the other direction and would send the value back to the
            // page.
            self->state_.costProject = focus;
        }
    };
    inputs.openSettings = [self] {
        if (self) {
            self->actions_.showSettings();
        }
    };
    inputs.openServer = openServer();
    costs_ = pages_.costs(inputs);
    column.addWidget(costs_.widget);
}

void PopoverView::buildServersTab(QVBoxLayout& column) {
    searchBar_ = new SearchBar;
    // The bar only reports what happens in the field. Query, highlight and focus flag stay in the
    // panel's state, from which `updateList` fills the bar again.
    connect(searchBar_, &SearchBar::queryEdited, this, &PopoverView::setQuery);
    connect(searchBar_, &SearchBar::down, this, [this] { moveHighlight(1); });
    connect(searchBar_, &SearchBar::up, this, [this] { moveHighlight(-1); });
    connect(searchBar_, &SearchBar::accepted, this, &PopoverView::openHighlighted);
    connect(searchBar_, &SearchBar::cleared, this, &PopoverView::clearSearch);
    connect(searchBar_, &SearchBar::left, this, &PopoverView::leaveSearch);
    searchBox_ = new Inset(searchBar_, 16, 10, 16, 0);
    column.addWidget(searchBox_);

    ServerListInputs inputs{state_.query, highlightedTarget(), openServer()};
    list_ = pages_.serverList(inputs);
    // Remembers what the list was built with, so that the `updateList` ending `buildList` finds
    // the same pair and does not update a list that is already right.
    listShows_ = std::make_pair(inputs.query, inputs.highlighted);
    column.addWidget(list_.widget);
}

// Brings the existing widgets in line with the state and the model without building the page anew.
// Before a list page has been built there is no header, and nothing to do.
void PopoverView::updateList() {
    if (!header_) {
        return;
    }
    const AppSettings settings = model_.settings();
    header_->setTab(state_.tab);
    tabsBox_->setVisible(settings.showsCosts);
    // Set only when it differs, so an update that leaves the tab alone does not touch the control.
    if (tabs_->selection().toString() != (state_.tab == PanelTab::costs ? costsTab : serversTab)) {
        tabs_->setSelection(state_.tab == PanelTab::costs ? costsTab : serversTab);
    }
    std::optional<QString> problem = model_.problem();
    bannerBox_->setVisible(problem.has_value());
    banner_->setText(problem.value_or(QString()));
    if (headline_) {
        // The card gives way to the search results as soon as there is a query.
        headline_->setVisible(state_.query.isEmpty());
    }
    if (searchBar_) {
        // Matched once and used for both the count and the highlight; `highlightedTarget` would
        // run the whole search again.
        const std::vector<DetailTarget> found = matches();
        // An emptied query keeps the bar as long as the field has the keyboard, so the user can go
        // on typing there.
        searchBox_->setVisible(!state_.query.isEmpty() || state_.searching);
        searchBar_->setQuery(state_.query);
        // No query means no count at all, while a query without matches shows a count of 0.
        searchBar_->setCount(state_.query.isEmpty() ? std::nullopt : std::optional(found.size()));
        std::pair<QString, std::optional<DetailTarget>> now{state_.query, highlightedIn(found)};
        // With three matches, Down from the first changes the target, so the list is updated. Down
        // on the last leaves query and target as they were, and the list is left alone.
        if (listShows_ != now) {
            listShows_ = now;
            if (list_.update) {
                list_.update(now.first, now.second);
            }
        }
    }
}

void PopoverView::tellSwitchedList() {
    // The list reads the project's rows at the next turn of the event loop, ahead of this.
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<PopoverView>(this)] {
            // The call is queued, so by the time it runs the view may be gone or hold no list.
            if (!self || self->list_.widget == nullptr) {
                return;
            }
            for (EmptyLine* line : self->list_.widget->findChildren<EmptyLine*>()) {
                const auto* text = line->findChild<QWidget*>(QStringLiteral("emptyText"));
                // Only the first empty line whose text is really in view is announced, and the
                // loop ends there. When none qualifies, nothing is said.
                if (line->isVisible() && text != nullptr && !inviewaccess::outOfView(text)) {
                    announce::echo(line, line->text());
                    return;
                }
            }
        },
        Qt::QueuedConnection);
}

// Changes the state but does not rebuild the page: callers refresh afterwards. Choosing the
// current tab again returns early and so keeps the project the costs page is drilled into, while
// leaving that page drops it.
void PopoverView::setTab(PanelTab tab) {
    if (tab == state_.tab) {
        return;
    }
    state_.tab = tab;
    if (tab != PanelTab::costs) {
        setCostProject(std::nullopt);
    }
}

void PopoverView::setCostProject(std::optional<QUuid> project) {
    if (state_.costProject == project) {
        return;
    }
    // Stored before the page is told. Should the page answer through its `setFocus` input, that
    // only writes the state and does not come back here.
    state_.costProject = project;
    // Empty unless a costs page has supplied it, in which case the state alone carries the project
    // to the next page built.
    if (costs_.setFocus) {
        costs_.setFocus(project);
    }
}

}  // namespace corvane
