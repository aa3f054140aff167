#pragma once

#include <QLabel>
#include <QString>

class QVariantAnimation;

namespace corvane {

/// A label for a figure that changes in place (fleet figures, row readouts, meter values,
/// uptime percentages). A new value rolls in: the characters that changed slide up out of view
/// while their successors rise from below, as a counter counting up does. Unchanged values do
/// nothing; with animations off the new text simply shows.
class RollingLabel : public QLabel {
    Q_OBJECT

public:
    explicit RollingLabel(QWidget* parent = nullptr);
    explicit RollingLabel(const QString& value, QWidget* parent = nullptr);

    /// Shows a new value; rolls it in when it differs and animations are on. Absent figures are
    /// passed as the empty text.
    void setValue(const QString& value);
    QString value() const { return text(); }
    /// True while a change is rolling in.
    bool isRolling() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString previous_;
    qreal progress_ = 1.0;
    /// Painted since it last showed: the value on screen is one the user may have seen.
    bool painted_ = false;
    QVariantAnimation* animation_;
};

}  // namespace corvane
