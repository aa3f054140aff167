#pragma once

#include <QFont>
#include <QLabel>

#include "corvane/kit/Theme.h"

namespace corvane {

/// One line of plain text in a theme colour that ends in "…" (or has it in the middle) where it
/// does not fit, so that a long text gives way instead of widening its row.
class FactLine final : public QLabel {
    Q_OBJECT

public:
    FactLine(ThemeColor colour, const QFont& font, QWidget* parent = nullptr);
    void setColour(ThemeColor colour);
    ThemeColor colour() const { return colour_; }
    /// Where "…" goes when the text does not fit; at the end unless told.
    void setElideMode(Qt::TextElideMode mode);
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor colour_;
    Qt::TextElideMode elide_ = Qt::ElideRight;
};

}  // namespace corvane
