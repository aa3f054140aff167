#pragma once

class QWidget;

namespace corvane {

/// What a view asks of the keyboard of the application. What the keyboard does in every window by
/// itself (Return presses the focused button, the keyboard outlives the control it was on, a
/// window over another gives it back as it closes, ...) is the work of the application filters
/// `access::install` puts in place; its header lists all of them, in the order they see an event.
class AppKeyboard final {
public:
    AppKeyboard() = delete;

    /// Marks a control whose press destroys or removes something: the keyboard never lands on it
    /// by itself, only when the user moves it there.
    static void markDestructive(QWidget* control, bool destructive = true);
    /// Whether the control was marked destructive.
    static bool isDestructive(const QWidget* control);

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
