#pragma once

// The chain of Tab as a keyboard user walks it, and where each stop shows: whether the widget
// with the keyboard lies in the part of its scroll areas that is on screen, and whether a walk
// visits a page's controls from top to bottom.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QRect>
#include <QString>
#include <QTest>
#include <QWidget>

#include <optional>
#include <set>
#include <vector>

namespace corvane::testing {

/// What a widget is, for a message: its class and object name.
inline QString focusChainName(const QWidget* widget) {
    if (widget == nullptr) {
        return QStringLiteral("nothing");
    }
    QString name = QString::fromLatin1(widget->metaObject()->className());
    name.remove(QStringLiteral("corvane::"));
    if (!widget->objectName().isEmpty()) {
        name += QLatin1Char('.') + widget->objectName();
    }
    return name;
}

/// Presses Tab (Shift+Tab when `backwards`) where the keyboard is, as the user does.
inline QWidget* pressTab(bool backwards = false) {
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target != nullptr ? target : QApplication::activeWindow(), Qt::Key_Tab,
                    backwards ? Qt::ShiftModifier : Qt::NoModifier);
    return QApplication::focusWidget();
}

/// Walks the chain with Tab (Shift+Tab when `backwards`) from the widget with the keyboard round
/// to it again, the wrap from the last stop to the first included; `atEachStop` runs with the
/// keyboard at each stop. The stops in the order visited, the first and the last being where the
/// walk began; empty when the keyboard went nowhere or the chain never came round within `limit`
/// presses.
template <class AtEachStop>
std::vector<QWidget*> walkFocusChain(bool backwards, AtEachStop&& atEachStop, int limit = 400) {
    QWidget* start = QApplication::focusWidget();
    std::vector<QWidget*> stops = {start};
    std::set<QWidget*> seen = {start};
    for (int i = 0; start != nullptr && i < limit; ++i) {
        QWidget* now = pressTab(backwards);
        if (now == nullptr) {
            return {};
        }
        atEachStop(now);
        stops.push_back(now);
        if (!seen.insert(now).second) {
            return stops;
        }
    }
    return {};
}

/// Where `widget` lies outside the part of a scroll area around it that shows (each area and
/// each area inside another), as a message; nothing when it shows whole in all of them.
inline std::optional<QString> outOfView(const QWidget* widget) {
    for (const QWidget* at = widget->parentWidget(); at != nullptr; at = at->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(at);
        if (area == nullptr || !area->viewport()->isAncestorOf(widget)) {
            continue;
        }
        const QRect place(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
        if (!area->viewport()->rect().contains(place)) {
            return QStringLiteral("%1 at %2..%3 in a view of %4..%5 of %6")
                .arg(focusChainName(widget))
                .arg(place.top())
                .arg(place.bottom())
                .arg(0)
                .arg(area->viewport()->height() - 1)
                .arg(focusChainName(area));
        }
    }
    return std::nullopt;
}

/// Whether `next` comes after `previous` as a page reads: wholly below it, or beside it on its
/// line (the two overlap from top to bottom) and to its right. Places are taken in `page`.
inline bool readsAfter(const QWidget* previous, const QWidget* next, const QWidget* page) {
    const QRect a(previous->mapTo(page, QPoint(0, 0)), previous->size());
    const QRect b(next->mapTo(page, QPoint(0, 0)), next->size());
    if (b.top() > a.bottom()) {
        return true;
    }
    const bool sameLine = b.top() <= a.bottom() && a.top() <= b.bottom();
    return sameLine && b.left() > a.left();
}

}  // namespace corvane::testing
