// The panel's search and keyboard: what the query matches, the highlighted row, and the keys
// that move, open and clear.

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QRect>
#include <QTimer>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "corvane/core/AppSettings.h"
#include "corvane/kit/FollowFocus.h"
#include "corvane/kit/RowButtonStyle.h"
#include "corvane/kit/ServerMatch.h"
#include "corvane/shell/panel/PanelFooter.h"
#include "corvane/shell/panel/PanelModel.h"
#include "corvane/shell/panel/PopoverView.h"
#include "corvane/shell/panel/SearchBar.h"

namespace corvane {

std::vector<DetailTarget> PopoverView::matches() const {
    std::vector<DetailTarget> out;
    if (state_.query.isEmpty()) {
        return out;
    }
    const AppSettings settings = model_.settings();
    for (const Project& project : model_.scope()) {
        const std::map<std::int64_t, ServerEnvironment> choices =
            AppSettings::servers(settings.serverEnvironments, project.id);
        auto choice = [&choices](std::int64_t server) -> std::optional<ServerEnvironment> {
            auto found = choices.find(server);
            return found == choices.end() ? std::nullopt : std::optional(found->second);
        };
        for (const fernhold::Server& server :
             ServerMatch::matches(model_.servers(project.id), QString::fromStdString(project.name),
                                  choice, state_.query)) {
            out.push_back(DetailTarget::plain(project.id, server.id));
        }
    }
    return out;
}

std::optional<DetailTarget> PopoverView::highlightedTarget() const {
    return highlightedIn(matches());
}

std::optional<DetailTarget> PopoverView::highlightedIn(
    const std::vector<DetailTarget>& found) const {
    if (found.empty()) {
        return std::nullopt;
    }
    return found[std::min<std::size_t>(static_cast<std::size_t>(state_.highlight()),
                                       found.size() - 1)];
}

bool PopoverView::handleKey(const QString& text, Qt::KeyboardModifiers modifiers) {
    if (state_.detail || state_.adding || model_.locked() || model_.projects().empty() ||
        state_.searching || (modifiers & (Qt::ControlModifier | Qt::MetaModifier))) {
        return false;
    }
    QString kept = searchCharacters(text);
    if (kept.isEmpty()) {
        return false;
    }
    state_.query += kept;
    state_.setHighlight(0);
    setTab(PanelTab::servers);
    refresh();
    // The bar exists once the query has been shown; then the field takes the keyboard with the
    // insertion point after the typed text, so that further typing extends the query.
    QPointer<PopoverView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->searchBar_ || self->state_.query.isEmpty()) {
            return;
        }
        self->state_.searching = true;
        self->searchBar_->field().setFocus(Qt::OtherFocusReason);
        QTimer::singleShot(0, self, [self] {
            if (self && self->searchBar_) {
                self->searchBar_->field().deselect();
                self->searchBar_->field().end(false);
            }
        });
    });
    return true;
}

void PopoverView::setQuery(const QString& query) {
    state_.query = query;
    state_.setHighlight(0);
    // An emptied query keeps the keyboard in the field, its bar shown until the keyboard leaves
    // it: the list around it changed, not the place the user types in.
    refresh();
}

void PopoverView::leaveSearch() {
    if (state_.query.isEmpty() && state_.searching) {
        state_.searching = false;
        updateList();
    }
}

void PopoverView::clearSearch() {
    state_.query.clear();
    state_.setHighlight(0);
    returnKeyboard();
    refresh();
}

void PopoverView::returnKeyboard() {
    state_.searching = false;
    setFocus(Qt::OtherFocusReason);
}

bool PopoverView::keyboardInPanel() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && (focus == this || isAncestorOf(focus));
}

void PopoverView::backToRowOf(QString container) {
    changeDetail([](DetailTarget& d) { d.container.reset(); });
    // Only where the keyboard is in the panel (the page built anew gave it to the root).
    if (page_ == nullptr || !keyboardInPanel()) {
        return;
    }
    // A container's row is a row button named after it first ("web, Running, …"); a group's
    // header, named after its group the same way, is not a row.
    const QString named = container + QStringLiteral(", ");
    returnKeyboardTo([&named](const QWidget* row) {
        return qobject_cast<const RowButton*>(row) != nullptr &&
               row->accessibleName().startsWith(named);
    });
}

void PopoverView::backToListRowOf(DetailTarget server) {
    if (!state_.detail) {
        return;
    }
    // Only where the keyboard is in the panel: a click while it is elsewhere leaves it there.
    if (keyboardInPanel()) {
        landOn_ = server;
    }
    state_.detail.reset();
    refresh();
    landOn_.reset();
}

bool PopoverView::landOnRowOf(const DetailTarget& server) {
    if (!list_.rowOf) {
        return false;
    }
    // The list just built takes its place in the page, and the page area its height, now: the
    // row's place in the view is known before the view is brought to it.
    settleLayouts();
    measure();
    settleLayouts();
    QWidget* row = list_.rowOf(server.project, server.server);
    if (row == nullptr) {
        return false;
    }
    // A row far from the top waits hidden: scrolled into view, the list shows it with the rows
    // around it, and only then does it take the keyboard, heard as the row.
    followfocus::revealWhenPlaced(row);
    if (!row->isVisible()) {
        return false;
    }
    row->setFocus(Qt::OtherFocusReason);
    return row->hasFocus();
}

bool PopoverView::returnKeyboardTo(const std::function<bool(const QWidget*)>& matches) {
    if (page_ == nullptr) {
        return false;
    }
    const QList<QWidget*> widgets = page_->findChildren<QWidget*>();
    for (QWidget* control : widgets) {
        if (control->isVisible() && (control->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
            matches(control)) {
            control->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}

void PopoverView::moveHighlight(int by) {
    int count = static_cast<int>(matches().size());
    int next = state_.highlight() + by;
    state_.setHighlight(std::clamp(next, 0, std::max(count - 1, 0)));
    updateList();
}

void PopoverView::openHighlighted() {
    std::optional<DetailTarget> target = highlightedTarget();
    if (!target) {
        return;
    }
    state_.detail = target;
    state_.query.clear();
    state_.setHighlight(0);
    // The page opened takes the keyboard from the field (`build`).
    state_.searching = false;
    refresh();
}

namespace {

/// The page's stops as the page is read: line by line from the top, each line from the left.
std::vector<QWidget*> readingOrder(const QWidget& page, std::vector<QWidget*> stops) {
    std::vector<std::pair<QRect, QWidget*>> placed;
    placed.reserve(stops.size());
    for (QWidget* stop : stops) {
        placed.emplace_back(QRect(stop->mapTo(&page, QPoint()), stop->size()), stop);
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first.top() < b.first.top(); });
    // A stop whose middle lies beside the first stop of a line shares that line.
    auto line = placed.begin();
    while (line != placed.end()) {
        const int bottom = line->first.bottom();
        auto end = std::find_if(line, placed.end(),
                                [bottom](const auto& p) { return p.first.center().y() > bottom; });
        std::stable_sort(line, end, [](const auto& a, const auto& b) {
            return a.first.left() < b.first.left();
        });
        line = end;
    }
    std::vector<QWidget*> out;
    out.reserve(placed.size());
    for (const auto& [rect, stop] : placed) {
        out.push_back(stop);
    }
    return out;
}

}  // namespace

bool PopoverView::focusNextPrevChild(bool next) {
    // Widgets join the window's focus chain as they are made: a page made after the footer, or
    // rows that came later, would be reached out of turn. Tab follows the page as it is drawn,
    // line by line, then the footer.
    std::vector<QWidget*> pageStops;
    std::vector<QWidget*> stops;
    for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || !w->isVisibleTo(this) ||
            !w->isEnabled() || w->focusProxy() != nullptr) {
            continue;
        }
        if (page_ && page_->isAncestorOf(w)) {
            pageStops.push_back(w);
        } else if (footer_->isAncestorOf(w)) {
            stops.push_back(w);
        }
    }
    if (page_) {
        pageStops = readingOrder(*page_, std::move(pageStops));
    }
    stops.insert(stops.begin(), pageStops.begin(), pageStops.end());
    if (stops.empty()) {
        return QWidget::focusNextPrevChild(next);
    }
    const auto at = std::find(stops.begin(), stops.end(), QApplication::focusWidget());
    QWidget* target = nullptr;
    if (at == stops.end()) {
        target = next ? stops.front() : stops.back();
    } else {
        const std::size_t count = stops.size();
        const auto index = static_cast<std::size_t>(at - stops.begin());
        target = stops[(index + (next ? 1 : count - 1)) % count];
    }
    // The page area shows it (followFocus).
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

}  // namespace corvane
