#pragma once

#include <functional>

class QWidget;

namespace corvane::access {

/// Whether assistive technology listens to the application (a screen reader is on), or a test
/// listens in its place (`listenInstead`): the one answer the access layer asks before it tells
/// anything. The filters that hold back or tell a focus for a screen reader (`FocusBeforeCaret`,
/// `FocusToldAgain`) act only then, and an answer told again (`announce::tell`), a part's focus
/// (`tellFocusOn`), a state's or a choice's change is told only then (Qt itself hands an event on
/// only while assistive technology listens).
bool listening();

/// Tells whoever listens that `control` has the keyboard.
void tellFocus(QWidget* control);

/// Has a test listen in the place of assistive technology, which never listens on a display
/// without one: `listening` says yes, and each focus `tellFocus` tells reaches `heard` (Qt's own
/// telling, as the keyboard moves, reaches nobody there). Given nothing, only assistive
/// technology listens again.
void listenInstead(std::function<void(QWidget* control)> heard);

}  // namespace corvane::access
