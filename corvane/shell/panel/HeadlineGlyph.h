#pragma once

#include <QString>
#include <QWidget>

#include "corvane/kit/Theme.h"

class QVariantAnimation;

namespace corvane {

/// A symbol of the fleet headline in one colour, `side` points square (the status glyph, the
/// figures' icons, an alert's icon); it bounces once when asked and animations are on.
class HeadlineGlyph final : public QWidget {
public:
    HeadlineGlyph(qreal side, QWidget* parent);

    void set(const QString& name, ThemeColor color);
    void bounce();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    ThemeColor color_ = ThemeColor::green;
    qreal scale_ = 1.0;
    QVariantAnimation* bounce_;
};

}  // namespace corvane
