#pragma once

#include <QScrollArea>

class QVBoxLayout;
class QWidget;

namespace corvane {

/// The panel's page area: a scroll area over the page shown, as tall as the page up to a cap,
/// with a thin bar over its right edge. The panel's own Tab order decides the next stop, and
/// followFocus shows it, by as little as it takes (the plain scroll area would also scroll by a
/// margin of its own).
class PageArea final : public QScrollArea {
public:
    explicit PageArea(QWidget* parent = nullptr);

    /// The layout of the widget in it, which holds the page shown.
    QVBoxLayout& pages() const { return *pages_; }
    /// The height the page shown asks for at `width`.
    int pageHeight(int width) const;
    /// Takes `height`, at most `cap`; the height taken.
    int fit(int height, double cap);

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }

private:
    QVBoxLayout* pages_;
};

/// Settles the layouts `panel`'s shown widgets asked for, each widget's before the one around
/// it, then those of the widgets around `panel` up to its window: the panel's height is then
/// known. Other windows' layouts wait for the event loop.
void settleLayouts(QWidget& panel);

}  // namespace corvane
