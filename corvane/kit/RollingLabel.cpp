/*
 * Draws a text that rolls from its old value to its new one. `setValue` changes the label's text
 * at once and starts a spring, whose steps store the progress and ask for a repaint. While the
 * spring runs, `paintEvent` draws the old and new text itself, and otherwise it leaves the work to
 * QLabel. Painting goes by the running state and not by the progress, so a progress left part-way
 * by a stopped spring does no harm.
 */
#include "corvane/kit/RollingLabel.h"

#include <QPainter>
#include <QStyle>
#include <QVariantAnimation>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "corvane/kit/Motion.h"

namespace corvane {

RollingLabel::RollingLabel(QWidget* parent) : RollingLabel(QString(), parent) {}

RollingLabel::RollingLabel(const QString& value, QWidget* parent)
    : QLabel(value, parent),
      animation_(Motion::spring(this, std::chrono::duration<double>(0.3), [this](qreal progress) {
          progress_ = progress;
          update();
      })) {
    setTextFormat(Qt::PlainText);
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        progress_ = 1.0;
        update();
    });
}

bool RollingLabel::isRolling() const {
    return animation_->state() == QAbstractAnimation::Running;
}

void RollingLabel::setValue(const QString& value) {
    if (value == text()) {
        return;
    }
    QString old = text();
    setText(value);
    // A value that was never on screen has nothing to roll from, so the new text simply replaces
    // it and any roll under way ends.
    if (!Motion::enabled() || !isVisible() || !painted_) {
        animation_->stop();
        return;
    }
    previous_ = old;
    // A change during a roll starts over from the latest full value, not from the half-rolled
    // picture.
    animation_->stop();
    progress_ = 0.0;
    animation_->start();
}

void RollingLabel::hideEvent(QHideEvent* event) {
    // After the next showing, a value set before the first paint appears without a roll.
    painted_ = false;
    animation_->stop();
    QLabel::hideEvent(event);
}

void RollingLabel::paintEvent(QPaintEvent* event) {
    // A hidden label drawn ahead of its showing (into a picture) is not on screen.
    painted_ = painted_ || isVisible();
    if (!isRolling()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    painter.setClipRect(contentsRect());

    const QString now = text();
    const QFontMetricsF metrics(font());
    const qreal height = metrics.height();
    const qreal lift = height * progress_;

    auto lineRect = [&](const QString& line) {
        QSize size(static_cast<int>(std::ceil(metrics.horizontalAdvance(line))),
                   static_cast<int>(std::ceil(height)));
        return QRectF(QStyle::alignedRect(layoutDirection(), alignment(), size, contentsRect()));
    };

    auto fade = [&](qreal opacity) { painter.setOpacity(std::clamp(opacity, 0.0, 1.0)); };

    // Characters are compared by position: "41%" to "42%" rolls only the middle one, while "99%"
    // to "100%" differs in length and rolls as a whole line.
    if (previous_.size() == now.size()) {
        // Same width of figure: only the characters that changed roll.
        QRectF box = lineRect(now);
        for (qsizetype i = 0; i < now.size(); ++i) {
            // Both characters of a pair start at the new text's position, so in a proportional
            // font the old ones may shift a little as the roll begins.
            qreal x = box.left() + metrics.horizontalAdvance(now.left(i));
            QRectF cell(x, box.top(), metrics.horizontalAdvance(now.at(i)), height);
            if (previous_.at(i) == now.at(i)) {
                fade(1.0);
                painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, QString(now.at(i)));
                continue;
            }
            QRectF oldCell(x, box.top(), metrics.horizontalAdvance(previous_.at(i)), height);
            fade(1.0 - progress_);
            painter.drawText(oldCell.translated(0, -lift), Qt::AlignLeft | Qt::AlignVCenter,
                             QString(previous_.at(i)));
            fade(progress_);
            painter.drawText(cell.translated(0, height - lift), Qt::AlignLeft | Qt::AlignVCenter,
                             QString(now.at(i)));
        }
        return;
    }
    fade(1.0 - progress_);
    painter.drawText(lineRect(previous_).translated(0, -lift), Qt::AlignLeft | Qt::AlignVCenter,
                     previous_);
    fade(progress_);
    painter.drawText(lineRect(now).translated(0, height - lift), Qt::AlignLeft | Qt::AlignVCenter,
                     now);
}

}  // namespace corvane
