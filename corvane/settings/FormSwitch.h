#pragma once

#include <QAbstractButton>

class QVariantAnimation;

namespace corvane {

/// An on/off switch: a capsule track in the accent colour while on and the divider colour while
/// off, with a round knob that slides to the side of the state. Checkable; clicking or the space
/// key flips it. The knob slides only while animations are on.
class FormSwitch final : public QAbstractButton {
    Q_OBJECT

public:
    /// `accessibleName` names the switch for assistive tools (the text of its row's label).
    explicit FormSwitch(const QString& accessibleName = {}, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    /// Where the knob is drawn: 0 at the off side, 1 at the on side.
    qreal knobPosition() const { return knob_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;
    void checkStateSet() override;

private:
    void moveKnob(bool animated);

    QVariantAnimation* slide_;
    qreal knob_ = 0;
    qreal from_ = 0;
    bool flipping_ = false;
};

}  // namespace corvane
