#include "shell/tray/TrayHostPixels.h"

#include <QColor>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "corvane/shell/tray/TrayPicture.h"

namespace trayhostpixels {

using corvane::contrastRatio;

bool isDot(const QColor& colour, const QColor& dot) {
    return std::abs(colour.red() - dot.red()) + std::abs(colour.green() - dot.green()) +
               std::abs(colour.blue() - dot.blue()) <
           90;
}

/// Pixels of `picture` that reach 3:1 against `panel`, other than those of the status dot.
int standingOut(const QImage& picture, const QColor& panel, const QColor& dot) {
    int standing = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = QColor::fromRgb(picture.pixel(x, y));
            if (!isDot(c, dot) && contrastRatio(c, panel) >= 3.0) {
                ++standing;
            }
        }
    }
    return standing;
}

/// Where `after` differs from `before`: columns that changed, grouped where less than 5 unchanged
/// columns part them; the item is the group with the most changed pixels (others are items that
/// a host moved or redrew). Empty when nothing changed.
QRect changedGroup(const QImage& before, const QImage& after) {
    struct Group {
        int left = -1, right = -1, top = 1 << 20, bottom = -1, pixels = 0;
    };
    std::vector<Group> groups;
    for (int x = 0; x < after.width(); ++x) {
        int changed = 0;
        int top = after.height();
        int bottom = -1;
        for (int y = 0; y < after.height(); ++y) {
            if (after.pixel(x, y) != before.pixel(x, y)) {
                ++changed;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        if (changed == 0) {
            continue;
        }
        if (groups.empty() || x - groups.back().right >= 5) {
            groups.push_back(Group{x, x, top, bottom, 0});
        }
        Group& g = groups.back();
        g.right = x;
        g.top = std::min(g.top, top);
        g.bottom = std::max(g.bottom, bottom);
        g.pixels += changed;
    }
    if (groups.empty()) {
        return {};
    }
    const Group& g =
        *std::max_element(groups.begin(), groups.end(),
                          [](const Group& a, const Group& b) { return a.pixels < b.pixels; });
    return QRect(g.left, g.top, g.right - g.left + 1, g.bottom - g.top + 1);
}

QRgb commonest(const QImage& image) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

}  // namespace trayhostpixels
