#pragma once

#include <QtGlobal>

#include <functional>

class QWidget;

namespace corvane {

/// Makes a control a stop of the Tab chain, and of it only (a click leaves the keyboard where it
/// was): while the keyboard is on it, the kit's focus ring is drawn over it along its edge with
/// corners of `radius`. Return, Enter and Space do what a click does: `activate` when given (for a
/// control that is not a button), else the button's click (`ReturnPresses`, for Return and Enter).
void makeKeyboardStop(QWidget* control, qreal radius = 6, std::function<void()> activate = {});

}  // namespace corvane
