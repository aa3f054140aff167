#pragma once

#include <QTimer>
#include <QWidget>

namespace corvane {

/// The small progress indicator every view shows while it waits: an open ring, 16 × 16, that turns
/// only while shown and while views animate (still offscreen and in screenshots).
class Spinner final : public QWidget {
    Q_OBJECT

public:
    explicit Spinner(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer timer_;
    int angle_ = 0;
};

}  // namespace corvane
