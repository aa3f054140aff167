#pragma once

// The parts of a panel (a PopoverView), found by their object names the way a test reads them.

#include <QAbstractButton>
#include <QObject>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include "corvane/kit/SegmentedControl.h"
#include "corvane/shell/costs/CostsView.h"
#include "corvane/shell/panel/PanelFooter.h"
#include "corvane/shell/panel/PanelHeader.h"
#include "corvane/shell/panel/PopoverView.h"
#include "corvane/shell/panel/SearchBar.h"
#include "support/ui/Parts.h"

namespace corvane::testing {

/// The page the panel shows: the one page in its content that is not hidden (a page the panel
/// left is hidden and taken out of it at once).
inline QWidget* shownPage(const QWidget& panel) {
    auto* content = part(panel, PopoverView::contentName);
    if (content == nullptr) {
        return nullptr;
    }
    for (QWidget* page : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!page->isHidden()) {
            return page;
        }
    }
    return nullptr;
}

/// A part of the shown page; null when the page has none.
template <class T>
T* shownPart(const QWidget& panel, const QString& name) {
    QWidget* page = shownPage(panel);
    return page == nullptr ? nullptr : page->findChild<T*>(name);
}

inline PanelHeader* panelHeader(const QWidget& panel) {
    return shownPart<PanelHeader>(panel, QStringLiteral("panelHeader"));
}
inline SearchBar* panelSearchBar(const QWidget& panel) {
    return shownPart<SearchBar>(panel, QStringLiteral("searchBar"));
}
inline ProblemBanner* panelBanner(const QWidget& panel) {
    return shownPart<ProblemBanner>(panel, QStringLiteral("problemBanner"));
}
inline SegmentedControl* panelTabs(const QWidget& panel) {
    return shownPart<SegmentedControl>(panel, PopoverView::tabsName);
}
inline PanelFooter* panelFooter(const QWidget& panel) {
    return part<PanelFooter>(panel, QStringLiteral("panelFooter"));
}
inline QScrollArea* panelScroll(const QWidget& panel) {
    return part<QScrollArea>(panel, PopoverView::scrollName);
}
/// The costs page the panel shows; null while it shows none.
inline CostsView* panelCosts(const QWidget& panel) {
    for (CostsView* page : panel.findChildren<CostsView*>()) {
        if (page->isVisible()) {
            return page;
        }
    }
    return nullptr;
}

}  // namespace corvane::testing
