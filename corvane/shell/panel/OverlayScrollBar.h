#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <optional>

class QAbstractScrollArea;
class QScrollBar;

namespace corvane {

/// A thin scroll bar laid over the right edge of a scroll area, so that scrolling takes none of
/// the rows' width: the area's own bar is switched off (the wheel and the keys still scroll
/// through it) and this one shows its range as a rounded thumb, draggable, only while there is
/// something to scroll.
class OverlayScrollBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr int thickness = 8;

    /// Lays itself over `area`, which must outlive it or be its parent.
    explicit OverlayScrollBar(QAbstractScrollArea* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    /// The thumb in this widget's coordinates; empty when nothing scrolls.
    QRectF thumb() const;
    void place();
    void follow();
    int valueAt(qreal thumbTop) const;

    QPointer<QAbstractScrollArea> area_;
    QScrollBar* bar_;
    bool hovered_ = false;
    /// While dragging: where in the thumb it was taken.
    std::optional<qreal> grab_;
};

}  // namespace corvane
