#include "corvane/shell/panel/PageKeeper.h"

#include <QAccessible>
#include <QApplication>
#include <QRect>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "corvane/kit/FollowFocus.h"
#include "corvane/kit/RowButtonStyle.h"
#include "corvane/kit/access/AccessibleName.h"
#include "corvane/kit/access/DeclaredAccessibility.h"

namespace corvane {

namespace {

/// The page's stops as the page is read: line by line from the top, each line from the left.
std::vector<QWidget*> pageReadingOrder(const QWidget& page, std::vector<QWidget*> stops) {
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

void declarePane(QWidget* widget) {
    if (declaredaccess::role(widget) != QAccessible::Pane) {
        declaredaccess::setRole(widget, QAccessible::Pane);
    }
}

}  // namespace

PageKeeper::PageKeeper(QWidget& root, QVBoxLayout& area)
    : root_(root), area_(area), link_(std::make_shared<const int>(0)) {}

void PageKeeper::setAside() {
    named_ = false;
    // Whatever the page was given to call back with does nothing from now on; the page to come
    // is given calls of its own.
    link_ = std::make_shared<const int>(0);
    QWidget* page = std::exchange(page_, nullptr);
    if (page == nullptr) {
        return;
    }
    // Nothing of it reaches the panel any more (a search bar's news of the keyboard leaving it).
    QObject::disconnect(page, nullptr, &root_, nullptr);
    const QList<QObject*> parts = page->findChildren<QObject*>();
    for (QObject* part : parts) {
        QObject::disconnect(part, nullptr, &root_, nullptr);
    }
    // The control on it lets the keyboard go first: hidden with it, Qt would hand it on to the
    // next stop of the window (a footer button, heard for a moment) before the page opened
    // takes it.
    if (QWidget* focus = QApplication::focusWidget();
        focus != nullptr && (focus == page || page->isAncestorOf(focus))) {
        focus->clearFocus();
    }
    page->hide();
    area_.removeWidget(page);
    page->setParent(&keptPages_);
    pageKept_.keep(page);
}

void PageKeeper::place(QWidget* page) {
    page_ = page;
    area_.addWidget(page);
    page->show();
}

void PageKeeper::name(const QString& name) {
    // Every page is a pane named after what it shows. The role never changes with the page: a
    // screen reader keeps the role it read first and hears only of a change of name.
    declarePane(&root_);
    QWidget* named = named_ && page_ ? page_.data() : &root_;
    access::setNameIfChanged(named, name);
    if (named != &root_) {
        access::setNameIfChanged(&root_, QString());
    }
}

void PageKeeper::takeKeyboard(const QString& name) {
    named_ = true;
    declarePane(page_);
    // It holds the keyboard as the root does: no stop of the Tab chain, the keys it leaves (the
    // letters of type-to-search, Escape) go on to the root and the panel.
    page_->setFocusPolicy(Qt::ClickFocus);
    this->name(name);
    page_->setFocus(Qt::OtherFocusReason);
}

bool PageKeeper::nameBackToRoot() {
    if (!named_) {
        return false;
    }
    named_ = false;
    if (page_) {
        page_->setAccessibleName(QString());
    }
    return true;
}

bool PageKeeper::tabsInto(const QWidget& target) {
    if (!named_ || !page_ || !page_->isAncestorOf(&target) || holdsKeyboard()) {
        return false;
    }
    return nameBackToRoot();
}

bool PageKeeper::holdsKeyboard() const {
    const QWidget* focus = QApplication::focusWidget();
    return page_ && focus != nullptr && (focus == page_ || page_->isAncestorOf(focus));
}

bool PageKeeper::giveKeyboardTo(const std::function<bool(const QWidget*)>& matches) {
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

bool PageKeeper::giveKeyboardToRowOf(const QString& name) {
    // A group's header, named after its group the same way, is not a row.
    const QString named = name + QStringLiteral(", ");
    return giveKeyboardTo([&named](const QWidget* row) {
        return qobject_cast<const RowButton*>(row) != nullptr &&
               declaredaccess::name(row).startsWith(named);
    });
}

bool PageKeeper::landOn(QWidget* row) {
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

QWidget* PageKeeper::nextStop(bool next, const QWidget& after) const {
    std::vector<QWidget*> pageStops;
    std::vector<QWidget*> stops;
    for (QWidget* w = root_.nextInFocusChain(); w != &root_; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || !w->isVisibleTo(&root_) ||
            !w->isEnabled() || w->focusProxy() != nullptr) {
            continue;
        }
        if (page_ && page_->isAncestorOf(w)) {
            pageStops.push_back(w);
        } else if (after.isAncestorOf(w)) {
            stops.push_back(w);
        }
    }
    if (page_) {
        pageStops = pageReadingOrder(*page_, std::move(pageStops));
    }
    stops.insert(stops.begin(), pageStops.begin(), pageStops.end());
    if (stops.empty()) {
        return nullptr;
    }
    const auto at = std::find(stops.begin(), stops.end(), QApplication::focusWidget());
    if (at == stops.end()) {
        return next ? stops.front() : stops.back();
    }
    const std::size_t count = stops.size();
    const auto index = static_cast<std::size_t>(at - stops.begin());
    return stops[(index + (next ? 1 : count - 1)) % count];
}

}  // namespace corvane
