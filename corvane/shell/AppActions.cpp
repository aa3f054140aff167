/*
 * Stores the shell's replaceable operations with two state values, and signals when one is set
 * anew. An empty operation becomes one that does nothing, so a stored operation can be called
 * without a test.
 */
#include "corvane/shell/AppActions.h"

namespace corvane {

void AppActions::install(Operation& field, Operation op) {
    field = op ? std::move(op) : Operation([] {});
    Q_EMIT operationsChanged();
}

void AppActions::setResize(HeightOperation op) {
    resize_ = op ? std::move(op) : HeightOperation([](double) {});
    Q_EMIT operationsChanged();
}

void AppActions::setScreenHeight(double height) {
    // An equal value returns early, so setting it again sends no signal.
    if (height == screenHeight_) {
        return;
    }
    screenHeight_ = height;
    Q_EMIT screenHeightChanged(height);
}

void AppActions::setOpened(int opened) {
    if (opened == opened_) {
        return;
    }
    opened_ = opened;
    Q_EMIT openedChanged(opened);
}

}  // namespace corvane
