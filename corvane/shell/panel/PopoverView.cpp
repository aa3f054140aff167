#include "corvane/shell/panel/PopoverView.h"

#include "corvane/kit/FollowAppearance.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

#include "corvane/core/AppSettings.h"
#include "corvane/kit/AppActions.h"
#include "corvane/kit/OpenTrace.h"
#include "corvane/kit/PendingRefresh.h"
#include "corvane/kit/SegmentedControl.h"
#include "corvane/kit/Surface.h"
#include "corvane/shell/panel/PageArea.h"
#include "corvane/shell/panel/PanelFooter.h"
#include "corvane/shell/panel/PanelHeader.h"
#include "corvane/shell/panel/PanelListPage.h"
#include "corvane/shell/panel/PanelModel.h"
#include "corvane/shell/panel/SearchBar.h"

namespace corvane {

PopoverView::PopoverView(PanelModel& model, AppActions& actions, PanelPages pages,
                         std::shared_ptr<Clock> clock, QWidget* parent)
    : QWidget(parent),
      model_(model),
      actions_(actions),
      pages_(std::move(pages)),
      clock_(std::move(clock)),
      search_(model_, state_),
      showsAll_(model_.showsAll()),
      choice_(model_, state_),
      scroll_(new PageArea(this)),
      footer_(new PanelFooter(this)),
      keeper_(*this, scroll_->pages()),
      typing_(*this, search_, state_,
              TypeToSearch::Calls{[this] {
                                      setTab(PanelTab::servers);
                                      refresh();
                                  },
                                  [this] { return searchBar(); }}),
      back_(*this, keeper_, [this] {
          settleLayouts(*this);
          measure();
          settleLayouts(*this);
      }) {
    // The root holds the keyboard for type-to-search but is no stop of the Tab chain.
    setFocusPolicy(Qt::ClickFocus);
    surface::declare(this, [this] {
        return isWindow() ? std::vector<QColor>{Theme::panel()} : std::vector<QColor>{};
    });
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setMinimumWidth(width);
    scroll_->setObjectName(scrollName);
    scroll_->widget()->setObjectName(contentName);
    scroll_->widget()->installEventFilter(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(scroll_);
    column->addWidget(footer_);
    column->addStretch(1);

    connect(footer_, &PanelFooter::refreshRequested, this, [this] { model_.refreshNow(); });
    connect(footer_, &PanelFooter::addProjectRequested, this, [this] {
        state_.adding = true;
        refresh();
    });
    connect(footer_, &PanelFooter::serversRequested, this, [this] {
        state_.detail.reset();
        setTab(PanelTab::servers);
        refresh();
    });
    connect(footer_, &PanelFooter::costsRequested, this, [this] {
        if (model_.settings().showsCosts) {
            state_.detail.reset();
            setTab(PanelTab::costs);
            refresh();
        }
    });
    connect(footer_, &PanelFooter::settingsRequested, this, [this] { actions_.showSettings(); });
    connect(footer_, &PanelFooter::quitRequested, this, [this] {
        if (pages_.quit) {
            pages_.quit();
        } else {
            QCoreApplication::quit();
        }
    });

    // A closed panel reads nothing on a poll: it is marked stale and reads once as it opens.
    refreshWhileShown(this, &model_, &PanelModel::changed, [this] { modelChanged(); });
    connect(&actions_, &AppActions::routeChanged, this, &PopoverView::applyRoute);
    connect(&actions_, &AppActions::openedChanged, this, [this] { setCostProject(std::nullopt); });
    connect(&actions_, &AppActions::screenHeightChanged, this, &PopoverView::scheduleMeasure);
    followAppearance(this, [this] { update(); });

    refresh();
    measure();
}

PopoverView::~PopoverView() = default;

PanelPage PopoverView::page() const {
    return shown_ ? shown_->page : choice_.wanted().page;
}

bool PopoverView::showsFooter() const {
    return PanelState::showsFooter(model_.locked(), !model_.projects().empty(), state_.adding);
}

void PopoverView::refresh() {
    OpenTrace::Span span("panel");
    ShownPage shown = choice_.wanted();
    if (!shown_ || *shown_ != shown) {
        build(shown);
    } else if (shown.page == PanelPage::list) {
        updateList();
    }
    namePage();
    footer_->setVisible(showsFooter());
    std::size_t inView = model_.scope().size();
    footer_->setApi(apiText(model_.rateLimit()), apiHelp(inView));
    scheduleMeasure();
}

void PopoverView::modelChanged() {
    if (bool showsAll = model_.showsAll(); showsAll != showsAll_) {
        showsAll_ = showsAll;
        setCostProject(std::nullopt);
    }
    refresh();
}

void PopoverView::build(const ShownPage& shown) {
    const bool hadFocusInside = keeper_.holdsKeyboard();
    // The root with the keyboard as its page changes (a route while the panel is open): the page
    // takes it, read as it opens, where the root would be heard by its new name alone. Typing on
    // the root leaves it to the search field.
    const bool rootHadFocus = hasFocus() && state_.query.isEmpty();
    // The Servers|Costs control keeps the keyboard when its arrows change the page under it.
    const bool tabsHadFocus = listPage_ && listPage_->tabs().hasFocus();
    // The same page in another form (compact rows): the keyboard stays on the control pressed.
    const QString keyboardOn =
        hadFocusInside && shown_ && shown_->page == shown.page && shown_->key == shown.key
            ? QApplication::focusWidget()->objectName()
            : QString();
    const std::optional<DetailTarget> landOn = back_.landing();
    // The old page may be the sender of the action that got us here.
    keeper_.setAside();
    listPage_ = nullptr;
    shown_ = shown;
    keeper_.place(buildPage(shown));
    scroll_->verticalScrollBar()->setValue(0);
    // Named before the keyboard comes back to the root, so that the page is heard as it opens.
    namePage();
    if (shown.page == PanelPage::onboarding || shown.page == PanelPage::lock) {
        // Typing goes straight into the page's first field (its focus proxy): the form's, or the
        // lock page's password.
        state_.searching = false;
        keeper_.page()->setFocus(Qt::OtherFocusReason);
    } else if (tabsHadFocus && listPage_) {
        state_.searching = false;
        listPage_->focusTabs();
    } else if (landOn && shown.page == PanelPage::list && landOnRowOf(*landOn)) {
        state_.searching = false;
    } else if (!keyboardOn.isEmpty() &&
               keeper_.giveKeyboardTo([&keyboardOn](const QWidget* control) {
                   return control->objectName() == keyboardOn;
               })) {
        state_.searching = false;
    } else if (hadFocusInside || rootHadFocus) {
        pageTakesKeyboard();
    } else if (!QApplication::focusWidget()) {
        returnKeyboard();
    }
}

QWidget* PopoverView::buildPage(const ShownPage& shown) {
    switch (shown.page) {
        case PanelPage::lock:
            return pages_.lock();
        case PanelPage::onboarding:
            return pages_.onboarding(!model_.projects().empty(), keeper_.whileShown([this](bool) {
                state_.adding = false;
                refresh();
            }));
        case PanelPage::detail:
            return buildDetail(*choice_.resolve());
        case PanelPage::list:
            break;
    }
    return buildList(shown);
}

void PopoverView::namePage() {
    keeper_.name(choice_.name(shown_));
}

void PopoverView::pageTakesKeyboard() {
    state_.searching = false;
    keeper_.takeKeyboard(choice_.name(shown_));
}

QWidget* PopoverView::buildDetail(const ResolvedServer& resolved) {
    DetailPage page;
    page.target = *state_.detail;
    page.project = resolved.project;
    page.server = resolved.server;
    page.range =
        page.target.range.value_or(actions_.chartRange().value_or(model_.settings().chartRange));
    // Each call does nothing once the page is set aside.
    if (page.target.agent) {
        page.back =
            keeper_.whileShown([this] { changeDetail([](DetailTarget& d) { d.agent = false; }); });
    } else if (page.target.container) {
        page.back = keeper_.whileShown(
            [this, container = *page.target.container] { backToRowOf(container); });
    } else {
        page.back = keeper_.whileShown([this, server = page.target] { backToListRowOf(server); });
    }
    page.openAgent =
        keeper_.whileShown([this] { changeDetail([](DetailTarget& d) { d.agent = true; }); });
    page.openContainer = keeper_.whileShown([this](const QString& name) {
        changeDetail([name](DetailTarget& d) { d.container = name; });
    });
    page.setTab = keeper_.whileShown([this](ServerTab tab) {
        if (state_.detail) {
            state_.detail->tab = tab;  // not part of the page's identity: nothing is rebuilt
        }
    });
    return pages_.detail(page);
}

void PopoverView::changeDetail(const std::function<void(DetailTarget&)>& change) {
    if (!state_.detail) {
        return;
    }
    change(*state_.detail);
    refresh();
}

void PopoverView::open(const QUuid& project, std::int64_t server) {
    state_.detail = DetailTarget::plain(project, server);
    refresh();
}

void PopoverView::openAlert(const QUuid& project, std::optional<std::int64_t> server) {
    if (server) {
        state_.detail = DetailTarget::plain(project, *server);
    } else {
        state_.detail.reset();
    }
    refresh();
}

void PopoverView::applyRoute() {
    const std::optional<PanelRoute>& route = actions_.route();
    if (!route) {
        return;
    }
    PanelPageState next = apply(*route, PanelPageState{state_.detail, state_.tab, state_.adding},
                                model_.settings().showsCosts);
    // The tab is not part of a server page's identity, and the page takes it when it is built:
    // a route to another tab of the page on show builds it anew on that tab.
    if (state_.detail && next.detail && !state_.adding && !next.adding &&
        isOtherTabOf(*next.detail, *state_.detail)) {
        shown_.reset();
    }
    state_.detail = next.detail;
    state_.adding = next.adding;
    setTab(next.tab);
    // Consumed: posting the same route again is a change once more.
    actions_.setRoute(std::nullopt);
    refresh();
}

void PopoverView::keyPressEvent(QKeyEvent* event) {
    if (typing_.type(event->text(), event->modifiers())) {
        event->accept();
        return;
    }
    // Everything else (Escape among it) goes on to the panel.
    event->ignore();
}

void PopoverView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_ && (shown_->page == PanelPage::onboarding || shown_->page == PanelPage::lock) &&
        keeper_.page() != nullptr) {
        // The form, or the lock page, keeps the keyboard: in its first field, or where the user
        // left it.
        if (!keeper_.holdsKeyboard()) {
            keeper_.page()->setFocus(Qt::OtherFocusReason);
        }
    } else if (!state_.searching) {
        returnKeyboard();
    }
    // The stale refresh is not asked for here: the panel's window asks once on every opening,
    // and a second ask in the same turn would read each paired agent twice.
    // Pages that were closed read what changed meanwhile as they show, just before this: their
    // layouts settle now, and the height they take is reported before the window is mapped.
    OpenTrace::Span span("layout");
    settleLayouts(*this);
    measure();
    scheduleMeasure();
}

void PopoverView::paintEvent(QPaintEvent*) {
    // The panel paints its own rounded background when it hosts us; standing alone (a grab)
    // we fill it.
    if (isWindow()) {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::panel());
    }
}

bool PopoverView::eventFilter(QObject* watched, QEvent* event) {
    // Polished before it is first shown, the panel is being prepared: its height is measured too.
    if (watched == scroll_->widget() &&
        (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Polish)) {
        scheduleMeasure();
    }
    return QWidget::eventFilter(watched, event);
}

void PopoverView::scheduleMeasure() {
    if (measureScheduled_) {
        return;
    }
    measureScheduled_ = true;
    QPointer<PopoverView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) {
            self->measureScheduled_ = false;
            self->measure();
        }
    });
}

void PopoverView::measure() {
    const int main = scroll_->pageHeight(width);
    state_.mainHeight = main;
    const int area = scroll_->fit(main, actions_.screenHeight() - 70);
    double total = area + (footer_->isVisibleTo(this) ? footer_->sizeHint().height() : 0);
    if (total != reported_) {
        reported_ = total;
        actions_.resize(total);
    }
}

PanelListPage* PopoverView::buildList(const ShownPage& shown) {
    PanelListPage::Calls calls;
    calls.refresh = keeper_.whileShown([this] { refresh(); });
    calls.setTab = keeper_.whileShown([this](PanelTab tab) { setTab(tab); });
    calls.returnKeyboard = keeper_.whileShown([this] { returnKeyboard(); });
    calls.addProject = keeper_.whileShown([this] { state_.adding = true; });
    calls.checkForUpdates = pages_.checkForUpdates;
    calls.openServer = openServer();
    calls.openAlert =
        keeper_.whileShown([this](const QUuid& project, std::optional<std::int64_t> server) {
            openAlert(project, server);
        });
    calls.setCostFocus =
        keeper_.whileShown([this](std::optional<QUuid> focus) { state_.costProject = focus; });
    calls.costsDrilled = keeper_.whileShown([this](QWidget* rowLeft, bool hadKeyboard) {
        back_.afterCostsDrill(hadKeyboard, rowLeft, [this] { pageTakesKeyboard(); });
        namePage();
    });
    calls.showSettings = keeper_.whileShown([this] { actions_.showSettings(); });
    auto* page = new PanelListPage(*this, model_, clock_, pages_, state_, search_, shown.costs,
                                   std::move(calls), keeper_.link());
    page->tabs().setObjectName(tabsName);
    listPage_ = page;
    return page;
}

std::function<void(const QUuid&, std::int64_t)> PopoverView::openServer() {
    return keeper_.whileShown(
        [this](const QUuid& project, std::int64_t server) { open(project, server); });
}

void PopoverView::updateList() {
    if (listPage_) {
        listPage_->update();
    }
}

SearchBar* PopoverView::searchBar() const {
    return listPage_ ? listPage_->searchBar() : nullptr;
}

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
    state_.costProject = project;
    if (listPage_ && listPage_->costs().setFocus) {
        listPage_->costs().setFocus(project);
    }
}

void PopoverView::returnKeyboard() {
    state_.searching = false;
    setFocus(Qt::OtherFocusReason);
}

void PopoverView::backToRowOf(const QString& container) {
    back_.toRowOf(container,
                  [this] { changeDetail([](DetailTarget& d) { d.container.reset(); }); });
}

void PopoverView::backToListRowOf(const DetailTarget& server) {
    if (!state_.detail) {
        return;
    }
    back_.toListRowOf(server, [this] {
        state_.detail.reset();
        refresh();
    });
}

bool PopoverView::landOnRowOf(const DetailTarget& server) {
    if (!listPage_ || !listPage_->list().rowOf) {
        return false;
    }
    return back_.landOn([this, &server] {
        return listPage_ ? listPage_->list().rowOf(server.project, server.server) : nullptr;
    });
}

void PopoverView::focusInEvent(QFocusEvent* event) {
    // Qt tells the root's name and the keyboard's coming in this order.
    if (keeper_.nameBackToRoot()) {
        namePage();
    }
    QWidget::focusInEvent(event);
}

bool PopoverView::focusNextPrevChild(bool next) {
    // Tab follows the page as it is drawn, line by line, then the footer.
    QWidget* target = keeper_.nextStop(next, *footer_);
    if (target == nullptr) {
        return QWidget::focusNextPrevChild(next);
    }
    // Into the page from the footer: the control is heard, not the page again.
    if (keeper_.tabsInto(*target)) {
        namePage();
    }
    // The page area shows it (followFocus).
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

}  // namespace corvane
