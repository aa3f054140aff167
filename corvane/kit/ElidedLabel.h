#pragma once

#include <QFont>

#include "corvane/kit/Theme.h"
#include "corvane/kit/ThemedLabel.h"

namespace corvane {

/// One line of plain text in a theme colour that ends in "…" (or has it where told) when it does
/// not fit, so that a long text gives way instead of widening its row. text() keeps the whole
/// text; the layout gives the label whatever width is left.
class ElidedLabel : public ThemedLabel {
    Q_OBJECT

public:
    ElidedLabel(ThemeColor colour, const QFont& font, QWidget* parent = nullptr);

    /// The whole text's width, rounded up, and one line's height.
    QSize sizeHint() const override;
    /// No width of its own, one line's height.
    QSize minimumSizeHint() const override;
};

}  // namespace corvane
