#pragma once

#include <QAbstractButton>

class QHBoxLayout;

namespace corvane {

/// A button in the plain style: its content is a row of child widgets, its whole rectangle is
/// the hit area, and it never takes keyboard focus. Dims a little while pressed.
class PlainButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit PlainButton(QWidget* parent = nullptr);

    /// The row the content goes into; children added to it let clicks through to the button.
    QHBoxLayout& row() { return *row_; }
    void addContent(QWidget* widget);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* row_;
};

}  // namespace corvane
