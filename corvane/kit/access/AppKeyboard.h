#pragma once

class QWidget;

namespace corvane {

/// What a view asks of the keyboard of the application. What the keyboard does in every window by
/// itself is the work of the pieces `access::install` puts in place: `ReturnPresses` (Return and
/// Enter press the focused button), `KeyboardOutlives` (the keyboard outlives the control it was
/// on), `QuestionFocus` (questions entered and left), `WindowsOverWindows` (a window over another
/// gives the keyboard back as it closes) and `MenuOnFirstItem` (a menu opened by a key opens on its
/// first item).
class AppKeyboard final {
public:
    AppKeyboard() = delete;

    /// Marks a control whose press destroys or removes something: the keyboard never lands on it
    /// by itself, only when the user moves it there.
    static void markDestructive(QWidget* control, bool destructive = true);

    /// Moves the keyboard into a question that just appeared inside the same window as `safe`, to
    /// its button that changes nothing (`safe`), when the keyboard is in that window. As the
    /// question goes, the keyboard goes back where it was.
    static void enterQuestion(QWidget* safe);

    /// Gives the keyboard to the nearest page around `inside` that takes it (the panel's root,
    /// named after the page), before a part of the page that holds it goes for good: a screen
    /// reader then says where the user is, not the name of whatever control came next.
    static void enterPage(QWidget* inside);
};

}  // namespace corvane
