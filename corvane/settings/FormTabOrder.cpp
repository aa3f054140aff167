#include "corvane/settings/FormTabOrder.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLayout>
#include <QList>
#include <QWidget>

#include <algorithm>
#include <tuple>
#include <vector>

namespace corvane::formtaborder {

namespace {

/// The widgets of a layout and of the layouts inside it, in the order they show.
void formTabLayoutWidgets(QLayout* layout, QList<QWidget*>& out) {
    // Each item with its place: a grid's row and column, else its position in the layout.
    std::vector<std::tuple<int, int, QLayoutItem*>> items;
    auto* grid = qobject_cast<QGridLayout*>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        int row = i;
        int column = 0;
        if (grid != nullptr) {
            int rowSpan = 0;
            int columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        }
        items.emplace_back(row, column, item);
    }
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    // A box laid out from its end shows its last item first.
    if (auto* box = qobject_cast<QBoxLayout*>(layout);
        box != nullptr && (box->direction() == QBoxLayout::BottomToTop ||
                           box->direction() == QBoxLayout::RightToLeft)) {
        std::reverse(items.begin(), items.end());
    }
    for (const auto& [row, column, item] : items) {
        if (QWidget* widget = item->widget()) {
            out << widget;
        } else if (QLayout* inner = item->layout()) {
            formTabLayoutWidgets(inner, out);
        }
    }
}

void formTabStopsOf(QWidget* widget, QList<QWidget*>& out);

void formTabVisit(QWidget* widget, QList<QWidget*>& out) {
    QList<QWidget*> children;
    if (QLayout* layout = widget->layout()) {
        formTabLayoutWidgets(layout, children);
    }
    children.removeIf([widget](QWidget* child) { return child->parentWidget() != widget; });
    for (QObject* object : widget->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child != nullptr && !children.contains(child)) {
            children << child;
        }
    }
    for (QWidget* child : children) {
        formTabStopsOf(child, out);
    }
}

/// A widget's own Tab stops: itself when it is one, else those under it.
void formTabStopsOf(QWidget* widget, QList<QWidget*>& out) {
    if (widget->isWindow()) {
        return;
    }
    QWidget* proxy = widget->focusProxy();
    if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus ||
        (proxy != nullptr && widget->isAncestorOf(proxy))) {
        out << widget;
    } else {
        formTabVisit(widget, out);
    }
}

/// Qt links into the chain only widgets that take the focus. A widget that hands its focus on to
/// a part of its own (a picker to its list) takes none itself, yet Tab stops at it for its part:
/// it is linked with its part's policy for the moment. (Setting a widget's policy sets its
/// part's too: the part's own is put back.)
class FormTabLinkable {
public:
    explicit FormTabLinkable(QWidget* widget)
        : widget_(widget),
          part_(widget->focusPolicy() == Qt::NoFocus ? widget->focusProxy() : nullptr) {
        if (part_ != nullptr) {
            partPolicy_ = part_->focusPolicy();
            widget_->setFocusPolicy(partPolicy_);
        }
    }
    ~FormTabLinkable() {
        if (part_ != nullptr) {
            widget_->setFocusPolicy(Qt::NoFocus);
            part_->setFocusPolicy(partPolicy_);
        }
    }
    FormTabLinkable(const FormTabLinkable&) = delete;
    FormTabLinkable& operator=(const FormTabLinkable&) = delete;

private:
    QWidget* widget_;
    QWidget* part_;
    Qt::FocusPolicy partPolicy_ = Qt::NoFocus;
};

/// The Tab stops under `root` in the order the page shows them (see `follow`).
QList<QWidget*> formTabStops(QWidget* root) {
    QList<QWidget*> out;
    if (root != nullptr) {
        formTabVisit(root, out);
    }
    return out;
}

/// Links `order` into the focus chain one behind the other.
void formTabLink(const QList<QWidget*>& order) {
    for (qsizetype i = 1; i < order.size(); ++i) {
        const FormTabLinkable first(order.at(i - 1));
        const FormTabLinkable second(order.at(i));
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
    }
}

}  // namespace

void follow(QWidget* root) {
    formTabLink(formTabStops(root));
}

QWidget* lastStop(QWidget* widget) {
    QList<QWidget*> stops;
    if (widget != nullptr) {
        formTabStopsOf(widget, stops);
    }
    return stops.isEmpty() ? nullptr : stops.last();
}

void followAfter(QWidget* previous, const QList<QWidget*>& widgets) {
    QList<QWidget*> stops;
    for (QWidget* widget : widgets) {
        formTabStopsOf(widget, stops);
    }
    // Qt looks back from a stop it moves for the stop before it, past every widget that takes no
    // focus; widgets that join a window are linked at the end of its chain, behind every such
    // widget that joined it before: a page built a slice at a time would have it look past them
    // all, for each stop. The widgets given stand before their own stops in the chain: taking the
    // focus while their stops move, they end that search at once.
    std::vector<QWidget*> marks;
    for (QWidget* widget : widgets) {
        if (widget->focusPolicy() == Qt::NoFocus && widget->focusProxy() == nullptr) {
            widget->setFocusPolicy(Qt::TabFocus);
            marks.push_back(widget);
        }
    }
    QWidget* after = previous;
    for (QWidget* stop : stops) {
        const FormTabLinkable first(after);
        const FormTabLinkable second(stop);
        QWidget::setTabOrder(after, stop);
        after = stop;
    }
    for (QWidget* widget : marks) {
        widget->setFocusPolicy(Qt::NoFocus);
    }
}

}  // namespace corvane::formtaborder
