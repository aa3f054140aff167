#include "corvane/shell/panel/PopoverView.h"

#include "corvane/kit/FollowAppearance.h"
#include "corvane/shell/panel/OverlayScrollBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "corvane/core/AppSettings.h"
#include "corvane/kit/AppActions.h"
#include "corvane/kit/FollowFocus.h"
#include "corvane/kit/Inset.h"
#include "corvane/kit/OpenTrace.h"
#include "corvane/kit/PendingRefresh.h"
#include "corvane/kit/SegmentedControl.h"
#include "corvane/kit/ServerMatch.h"
#include "corvane/kit/Surface.h"
#include "corvane/kit/access/FigureAccessibility.h"
#include "corvane/kit/access/StopAccessibility.h"
#include "corvane/shell/panel/MenuPanel.h"
#include "corvane/shell/panel/PanelFooter.h"
#include "corvane/shell/panel/PanelHeader.h"
#include "corvane/shell/panel/PanelModel.h"
#include "corvane/shell/panel/ProjectMenu.h"
#include "corvane/shell/panel/SearchBar.h"

namespace corvane {

PanelPage choosePage(bool locked, bool hasProjects, bool adding, bool detailResolves) {
    if (locked) {
        return PanelPage::lock;
    }
    if (!hasProjects || adding) {
        return PanelPage::onboarding;
    }
    if (detailResolves) {
        return PanelPage::detail;
    }
    return PanelPage::list;
}

QString pageKey(const PanelState& state) {
    if (state.detail) {
        const DetailTarget& d = *state.detail;
        return QStringLiteral("server") + QString::fromStdString(uuidText(d.project)) +
               QString::number(d.server) +
               (d.agent ? QStringLiteral("true") : QStringLiteral("false")) +
               d.container.value_or(QString());
    }
    if (state.adding) {
        return QStringLiteral("add");
    }
    return QString::fromUtf8(rawValue(state.tab));
}

QString searchCharacters(const QString& typed) {
    QString kept;
    for (char32_t c : typed.toUcs4()) {
        if (QChar::isLetterOrNumber(c) || c == U'-' || c == U'.' || c == U'_') {
            kept += QString::fromUcs4(&c, 1);
        }
    }
    return kept;
}

namespace {

/// The panel's page area: the panel's own Tab order decides the next stop, and followFocus shows
/// it, by as little as it takes (the plain scroll area would also scroll by a margin of its own).
class PopoverScrollArea final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

}  // namespace

PopoverView::PopoverView(PanelModel& model, AppActions& actions, PanelPages pages,
                         std::shared_ptr<Clock> clock, QWidget* parent)
    : QWidget(parent),
      model_(model),
      actions_(actions),
      pages_(std::move(pages)),
      clock_(std::move(clock)),
      showsAll_(model_.showsAll()),
      scroll_(new PopoverScrollArea(this)),
      content_(new QWidget),
      contentLayout_(new QVBoxLayout(content_)),
      footer_(new PanelFooter(this)) {
    // The root holds the keyboard for type-to-search but is no stop of the Tab chain.
    setFocusPolicy(Qt::ClickFocus);
    surface::declare(this, [this] {
        return isWindow() ? std::vector<QColor>{Theme::panel()} : std::vector<QColor>{};
    });
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setMinimumWidth(width);
    scroll_->setObjectName(scrollName);
    content_->setObjectName(contentName);

    contentLayout_->setContentsMargins(0, 0, 0, 0);
    contentLayout_->setSpacing(0);
    content_->installEventFilter(this);

    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setWidget(content_);
    followFocus(scroll_);
    // The scroll area turns the page's background fill on when it takes the page: off again, so
    // the panel's one rounded background shows behind every page.
    content_->setAutoFillBackground(false);
    scroll_->setFixedHeight(0);
    // A thin bar over the right edge: rows keep the panel's full width whether the page scrolls
    // or not.
    new OverlayScrollBar(scroll_);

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
    return shown_ ? shown_->page : wanted().page;
}

bool PopoverView::showsFooter() const {
    return PanelState::showsFooter(model_.locked(), !model_.projects().empty(), state_.adding);
}

std::optional<PopoverView::Resolved> PopoverView::resolve() const {
    if (!state_.detail) {
        return std::nullopt;
    }
    const std::vector<Project> projects = model_.projects();
    auto project = std::find_if(projects.begin(), projects.end(), [this](const Project& p) {
        return p.id == state_.detail->project;
    });
    if (project == projects.end()) {
        return std::nullopt;
    }
    for (fernhold::Server& server : model_.servers(project->id)) {
        if (server.id == state_.detail->server) {
            return Resolved{*project, std::move(server)};
        }
    }
    return std::nullopt;
}

PopoverView::Shown PopoverView::wanted() const {
    Shown shown;
    shown.page = choosePage(model_.locked(), !model_.projects().empty(), state_.adding,
                            resolve().has_value());
    switch (shown.page) {
        case PanelPage::lock:
            shown.key = QStringLiteral("lock");  // a route behind the lock changes nothing shown
            break;
        case PanelPage::onboarding:
            shown.key = QStringLiteral("add");
            break;
        case PanelPage::detail:
            shown.key = pageKey();
            break;
        case PanelPage::list: {
            const AppSettings settings = model_.settings();
            shown.costs = settings.showsCosts && state_.tab == PanelTab::costs;
            shown.compact = settings.compactList;
            // A detail target that does not resolve leaves the list in place, whatever its key.
            shown.key = QString::fromUtf8(rawValue(state_.tab));
            break;
        }
    }
    return shown;
}

void PopoverView::refresh() {
    OpenTrace::Span span("panel");
    Shown shown = wanted();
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

void PopoverView::build(const Shown& shown) {
    bool hadFocusInside = page_ && page_->isAncestorOf(QApplication::focusWidget());
    // The Servers|Costs control keeps the keyboard when its arrows change the page under it.
    const bool tabsHadFocus = tabs_ != nullptr && tabs_->hasFocus();
    // The same page in another form (compact rows): the keyboard stays on the control pressed.
    const QString keyboardOn =
        hadFocusInside && shown_ && shown_->page == shown.page && shown_->key == shown.key
            ? QApplication::focusWidget()->objectName()
            : QString();
    const std::optional<DetailTarget> landOn = std::exchange(landOn_, std::nullopt);
    pageNamed_ = false;
    if (page_) {
        // The old page may be the sender of the action that got us here.
        setAside(page_);
        page_ = nullptr;
    }
    header_ = nullptr;
    tabs_ = nullptr;
    tabsBox_ = nullptr;
    banner_ = nullptr;
    bannerBox_ = nullptr;
    headline_ = nullptr;
    searchBar_ = nullptr;
    searchBox_ = nullptr;
    list_ = {};
    costs_ = {};
    listShows_.reset();
    shown_ = shown;

    switch (shown.page) {
        case PanelPage::lock:
            page_ = pages_.lock();
            break;
        case PanelPage::onboarding: {
            bool canCancel = !model_.projects().empty();
            QPointer<PopoverView> self(this);
            auto done = [self](bool) {
                if (!self) {
                    return;
                }
                self->state_.adding = false;
                self->refresh();
            };
            page_ = pages_.onboarding(canCancel, done);
            break;
        }
        case PanelPage::detail:
            page_ = buildDetail(*resolve());
            break;
        case PanelPage::list:
            page_ = buildList(shown);
            break;
    }
    contentLayout_->addWidget(page_);
    page_->show();
    scroll_->verticalScrollBar()->setValue(0);
    // Named before the keyboard comes back to the root, so that the page is heard as it opens.
    namePage();
    if (shown.page == PanelPage::onboarding || shown.page == PanelPage::lock) {
        // Typing goes straight into the page's first field (its focus proxy): the form's, or the
        // lock page's password.
        state_.searching = false;
        page_->setFocus(Qt::OtherFocusReason);
    } else if (tabsHadFocus && tabs_ != nullptr) {
        state_.searching = false;
        tabs_->setFocus(Qt::OtherFocusReason);
        if (shown.costs) {
            // Costs, the second tab, chosen by keys: heard with what it shows, as the panel
            // opening on it reads it.
            figureaccess::tellPage(tabs_, tabs_->findChild<QWidget*>(QStringLiteral("segment1")),
                                   costs_.widget);
        }
    } else if (landOn && shown.page == PanelPage::list && landOnRowOf(*landOn)) {
        state_.searching = false;
    } else if (!keyboardOn.isEmpty() && returnKeyboardTo([&keyboardOn](const QWidget* control) {
                   return control->objectName() == keyboardOn;
               })) {
        state_.searching = false;
    } else if (hadFocusInside) {
        pageTakesKeyboard();
    } else if (!QApplication::focusWidget()) {
        returnKeyboard();
    }
}

QString PopoverView::pageName() const {
    if (!shown_) {
        return {};
    }
    switch (shown_->page) {
        case PanelPage::lock:
        case PanelPage::onboarding:
            return {};
        case PanelPage::detail: {
            const std::optional<Resolved> resolved = resolve();
            if (!resolved || !state_.detail) {
                return {};
            }
            const QString server = QString::fromStdString(resolved->server.name);
            if (state_.detail->agent) {
                return QStringLiteral("Corvane agent for ") + server;
            }
            return state_.detail->container.value_or(server);
        }
        case PanelPage::list:
            break;
    }
    const std::vector<Project> scope = model_.scope();
    const QString projects = scope.size() == 1 ? QString::fromStdString(scope.front().name)
                                               : QStringLiteral("All Projects");
    return (shown_->costs ? QStringLiteral("Costs of ") : QStringLiteral("Servers of ")) + projects;
}

void PopoverView::namePage() {
    // Every page is a pane named after what it shows. The role never changes with the page: a
    // screen reader keeps the role it read first and hears only of a change of name.
    if (stopaccess::role(this) != QAccessible::Pane) {
        stopaccess::setRole(this, QAccessible::Pane);
    }
    QWidget* named = pageNamed_ && page_ ? page_.data() : this;
    // A name set anew is announced anew: only a change is.
    if (const QString name = pageName(); named->accessibleName() != name) {
        named->setAccessibleName(name);
    }
    if (named != this && !accessibleName().isEmpty()) {
        setAccessibleName(QString());
    }
}

QWidget* PopoverView::buildDetail(const Resolved& resolved) {
    DetailPage page;
    page.target = *state_.detail;
    page.project = resolved.project;
    page.server = resolved.server;
    page.range =
        page.target.range.value_or(actions_.chartRange().value_or(model_.settings().chartRange));
    if (page.target.agent) {
        page.back = [this] { changeDetail([](DetailTarget& d) { d.agent = false; }); };
    } else if (page.target.container) {
        page.back = [this, container = *page.target.container] { backToRowOf(container); };
    } else {
        page.back = [this, server = page.target] { backToListRowOf(server); };
    }
    page.openAgent = [this] { changeDetail([](DetailTarget& d) { d.agent = true; }); };
    page.openContainer = [this](const QString& name) {
        changeDetail([name](DetailTarget& d) { d.container = name; });
    };
    page.setTab = [this](ServerTab tab) {
        if (state_.detail) {
            state_.detail->tab = tab;  // not part of the page's identity: nothing is rebuilt
        }
    };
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

void PopoverView::showProjectMenu() {
    std::vector<ProjectMenuItem> items =
        ProjectMenu::items(model_.projects(), model_.selectedID(), model_.showsAll(),
                           static_cast<bool>(pages_.checkForUpdates));
    QPointer<PopoverView> self(this);
    auto run = [self](const ProjectMenuItem& item) {
        if (!self) {
            return;
        }
        PopoverView& view = *self;
        switch (item.kind) {
            case ProjectMenuItem::Kind::allProjects:
                view.model_.chooseProject(std::nullopt);
                view.state_.detail.reset();
                view.model_.refreshIfStale();
                break;
            case ProjectMenuItem::Kind::project:
                view.model_.chooseProject(item.project);
                view.state_.detail.reset();
                view.model_.refreshIfStale();
                view.tellSwitchedList();
                break;
            case ProjectMenuItem::Kind::addProject:
                view.state_.adding = true;
                break;
            case ProjectMenuItem::Kind::settings:
                view.actions_.showSettings();
                break;
            case ProjectMenuItem::Kind::checkForUpdates:
                if (view.pages_.checkForUpdates) {
                    view.pages_.checkForUpdates();
                }
                break;
            case ProjectMenuItem::Kind::separator:
                break;
        }
        view.refresh();
    };
    // The menu belongs to the switcher that opens it: closing it, only the switcher is heard.
    QWidget* switcher =
        header_ != nullptr ? header_->findChild<QWidget*>(QStringLiteral("switcher")) : nullptr;
    auto* menu = new ProjectMenu(items, run, switcher != nullptr ? switcher : this);
    QPoint at = isVisible() ? mapToGlobal(ProjectMenu::anchor(state_.switcherFrame.toRect()))
                            : QCursor::pos();
    menu->popup(at);
}

void PopoverView::keyPressEvent(QKeyEvent* event) {
    if (handleKey(event->text(), event->modifiers())) {
        event->accept();
        return;
    }
    // Everything else (Escape among it) goes on to the panel.
    event->ignore();
}

void PopoverView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_ && (shown_->page == PanelPage::onboarding || shown_->page == PanelPage::lock) &&
        page_) {
        // The form, or the lock page, keeps the keyboard: in its first field, or where the user
        // left it.
        if (!page_->isAncestorOf(QApplication::focusWidget())) {
            page_->setFocus(Qt::OtherFocusReason);
        }
    } else if (!state_.searching) {
        returnKeyboard();
    }
    // The stale refresh is not asked for here: the panel's window asks once on every opening,
    // and a second ask in the same turn would read each paired agent twice.
    // Pages that were closed read what changed meanwhile as they show, just before this: their
    // layouts settle now, and the height they take is reported before the window is mapped.
    OpenTrace::Span span("layout");
    settleLayouts();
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
    if (watched == content_ &&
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
    QLayout* layout = content_->layout();
    int main = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                           : layout->totalSizeHint().height();
    state_.mainHeight = main;
    double cap = actions_.screenHeight() - 70;
    int area = main > cap ? static_cast<int>(cap) : main;
    if (scroll_->height() != area || scroll_->minimumHeight() != area) {
        scroll_->setFixedHeight(area);
    }
    double total = area + (footer_->isVisibleTo(this) ? footer_->sizeHint().height() : 0);
    if (total != reported_) {
        reported_ = total;
        actions_.resize(total);
    }
}

}  // namespace corvane
