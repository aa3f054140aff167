#pragma once

#include <QToolButton>

namespace corvane {

/// The square back button of a drilled-down page: a left chevron on a 28 × 28 card. A click,
/// Ctrl+[ and Escape all emit `back`; the keys work only while the button is shown, anywhere in
/// its window, so a hidden page never competes with the keys of the page in front.
class BackButton final : public QToolButton {
    Q_OBJECT

public:
    /// `label` is the accessible name and the tooltip ("Back to all projects").
    explicit BackButton(const QString& label = QString(), QWidget* parent = nullptr);

    /// Sets the accessible name and the tooltip.
    void setLabel(const QString& label);

Q_SIGNALS:
    /// A click, Ctrl+[ or Escape.
    void back();

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvane
