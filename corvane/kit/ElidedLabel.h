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

    /// The whole text's width, rounded up, and one line's height (as the selectable line lays it
    /// out while the label is selectable).
    QSize sizeHint() const override;
    /// No width of its own, one line's height.
    QSize minimumSizeHint() const override;

    /// With `selectable` the user can select the text as it is shown, shortened or whole, with the
    /// mouse and copy it, as from any label whose text is selectable; text() stays the whole text.
    void setSelectable(bool selectable);
    bool isSelectable() const { return selectable_ != nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int lineHeight() const;
    /// Puts the text as shown, its place and its alignment on the selectable line.
    void syncSelectable();

    /// The line the user selects from, over the label, while it is selectable.
    QLabel* selectable_ = nullptr;
};

}  // namespace corvane
