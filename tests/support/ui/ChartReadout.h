#pragma once

// Whether a chart's header shows its value text whole: the value and, while the pointer is on
// a chart, the time it belongs to; what a chart's block shows in its plot area; and the panel's
// scroll area a page is read in.

#include <QFontMetrics>
#include <QFrame>
#include <QScrollArea>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>

#include "corvane/detail/ChartBlock.h"
#include "corvane/kit/ThemedLabel.h"
#include "support/ui/Parts.h"

namespace corvane::testing {

/// Makes `panel` what the panel shows a page in: 390 by 900, frameless, scrolling without bars.
inline void asPanelScroll(QScrollArea& panel) {
    panel.setFrameShape(QFrame::NoFrame);
    panel.setWidgetResizable(true);
    panel.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panel.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panel.setFixedSize(390, 900);
}

/// The title the block's header shows.
inline QString chartTitle(const ChartBlock& block) {
    return part<ThemedLabel>(block, "chartTitle")->text();
}

/// The block shows its placeholder text in place of the plot.
inline bool showsPlaceholder(const ChartBlock& block) {
    return part<ThemedLabel>(block, "chartPlaceholder")->isVisibleTo(&block);
}

/// The block's value is shown, inside the block, and nothing of it is cut: on one line when the
/// label is wide enough for the whole text, else on two lines, the value and then "at" with the
/// time, each line whole.
inline ::testing::AssertionResult chartValueInFull(const ChartBlock& block) {
    const auto* label = part<ThemedLabel>(block, "chartValue");
    if (label == nullptr || !label->isVisibleTo(&block)) {
        return ::testing::AssertionFailure()
               << chartTitle(block).toStdString() << ": no value shown";
    }
    const QString text = label->text();
    const std::string named = chartTitle(block).toStdString() + ": \"" + text.toStdString() + "\"";
    const QRect inBlock(label->mapTo(&block, QPoint(0, 0)), label->size());
    if (!block.contentsRect().contains(inBlock)) {
        return ::testing::AssertionFailure() << named << " reaches out of its chart";
    }
    if (label->shownText() != text) {
        return ::testing::AssertionFailure()
               << named << " is shown as \"" << label->shownText().toStdString() << "\"";
    }
    const QFontMetrics metrics = label->fontMetrics();
    const QRect box = label->contentsRect();
    if (metrics.horizontalAdvance(text) <= box.width() && metrics.height() <= box.height()) {
        return ::testing::AssertionSuccess();
    }
    const qsizetype at = text.lastIndexOf(QLatin1String(" at "));
    if (at > 0) {
        const int widest = std::max(metrics.horizontalAdvance(text.left(at)),
                                    metrics.horizontalAdvance(text.mid(at + 1)));
        if (widest <= box.width() && 2 * metrics.height() <= box.height()) {
            return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure() << named << " needs " << metrics.horizontalAdvance(text)
                                         << " px, has " << box.width() << " x " << box.height();
}

}  // namespace corvane::testing
