/*
 * Runs one stored action for both a left click and the keyboard.
 */
#include "corvane/shell/panel/ClickBlock.h"

#include <QMouseEvent>

#include <utility>

#include "corvane/kit/access/KeyboardStop.h"

namespace corvane {

ClickBlock::ClickBlock(std::function<void()> action, QWidget* parent)
    : QWidget(parent), action_(std::move(action)) {
    setCursor(Qt::PointingHandCursor);
    makeKeyboardStop(this, 4, action_);
}

void ClickBlock::mousePressEvent(QMouseEvent* event) {
    // Accepting the press keeps it from going on to the parent and brings the matching release
    // here.
    event->accept();
}

void ClickBlock::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the block cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        action_();
    }
}

}  // namespace corvane
