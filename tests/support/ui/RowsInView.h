#pragma once

// Whether the server list's rows in a scroll area's view show and are drawn: no row left hidden
// where the view shows its place, no blank band as high as a row in the picture.

#include <QImage>
#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "corvane/kit/RowButtonStyle.h"
#include "corvane/shell/servers/ProjectSection.h"
#include "corvane/shell/servers/ServerList.h"

namespace corvane::testing {

/// A row of the list that lies in the view, with its place in the view's coordinates.
struct RowInView {
    RowButton* row;
    QRect place;
};

/// The rows of `list` whose places lie in `viewport` (at least in part), top to bottom, whether
/// they show or not.
inline std::vector<RowInView> rowsInView(const ServerList& list, const QWidget& viewport) {
    std::vector<RowInView> out;
    const QRect view = viewport.rect();
    for (const ProjectSection* section :
         list.findChildren<ProjectSection*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (section->isHidden()) {
            continue;
        }
        for (RowButton* row : section->rows()) {
            const QRect place(row->mapTo(&viewport, QPoint()), row->size());
            if (place.intersects(view)) {
                out.push_back({row, place});
            }
        }
    }
    std::sort(out.begin(), out.end(),
              [](const RowInView& a, const RowInView& b) { return a.place.top() < b.place.top(); });
    return out;
}

/// The longest run of pixel rows of `image` within `area` that are each one colour across the
/// area's width.
inline int longestPlainBand(const QImage& image, const QRect& area) {
    int plain = 0;
    int longest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb first = image.pixel(area.left(), y);
        bool same = true;
        for (int x = area.left() + 1; x <= area.right() && same; ++x) {
            same = image.pixel(x, y) == first;
        }
        plain = same ? plain + 1 : 0;
        longest = std::max(longest, plain);
    }
    return longest;
}

/// Every row of `list` in `viewport`'s view shows, and `window` drawn (a grab, which leaves out
/// what is hidden) has no band as high as a row that is one colour, from the first row in view to
/// the last; at least `atLeast` rows lie in view. The rightmost 16 pixels (an overlay scroll bar)
/// are left out.
inline void expectRowsInViewDrawn(const ServerList& list, const QWidget& viewport, QWidget& window,
                                  std::size_t atLeast = 3) {
    const std::vector<RowInView> rows = rowsInView(list, viewport);
    ASSERT_GE(rows.size(), atLeast) << "the view shows too few rows to tell a gap";
    int rowHeight = rows.front().place.height();
    for (const RowInView& row : rows) {
        EXPECT_TRUE(row.row->isVisible()) << row.row->objectName().toStdString() << " at "
                                          << row.place.top() << " is in view but does not show";
        rowHeight = std::min(rowHeight, row.place.height());
    }
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = viewport.mapTo(&window, QPoint());
    const QRect view = QRect(at, viewport.size()).intersected(window.rect());
    const int top = std::max(at.y() + rows.front().place.top(), view.top());
    const int bottom = std::min(at.y() + rows.back().place.bottom(), view.bottom());
    ASSERT_LT(top, bottom);
    const int band =
        longestPlainBand(shot, QRect(QPoint(view.left(), top), QPoint(view.right() - 16, bottom)));
    EXPECT_LT(band, rowHeight) << "a blank band of " << band << " px lies between " << top
                               << " and " << bottom << " px of the window; rows are " << rowHeight
                               << " px high";
}

}  // namespace corvane::testing
