#pragma once

#include <QToolButton>

#include <functional>
#include <utility>

class QPainter;

namespace corvane {

/// The 28 × 28 card of a page's square buttons (back, power): the card colour, darker while
/// `down`; the caller draws its symbol on top.
void paintSquareButtonCard(QPainter& painter, const QRectF& rect, bool down);

/// The square back button of a drilled-down page: a left chevron on a 28 × 28 card. A click,
/// Ctrl+[ and Escape all emit `back`; the keys work only while the button is shown, anywhere in
/// its window, so a hidden page never competes with the keys of the page in front.
class BackButton final : public QToolButton {
    Q_OBJECT

public:
    /// `label` is the accessible name and the tooltip ("Back to all projects").
    explicit BackButton(const QString& label = QString(), QWidget* parent = nullptr);

    /// Something on the page that Escape closes before it goes back (an open question): Escape
    /// first calls the handler and emits `back` only when the handler did not take the key.
    /// Two shortcuts of one window on the same key would be ambiguous; this is the one that
    /// decides.
    void setEscapeHandler(std::function<bool()> handler) { escapeHandler_ = std::move(handler); }

Q_SIGNALS:
    /// A click, Ctrl+[ or Escape.
    void back();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// Sets the accessible name and the tooltip.
    void setLabel(const QString& label);
    std::function<bool()> escapeHandler_;
};

}  // namespace corvane
