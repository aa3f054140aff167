#pragma once

#include <QString>

#include <optional>

class QLabel;
class QWidget;

namespace corvane::announce {

/// Marks what a view shows in answer to the user (a refusal, a note, a question, a confirmation, a
/// count of matches, a copy's "Copied") as an announcement: it is exported with the role of a
/// notification, which a screen reader speaks in the words it shows as soon as it starts showing,
/// wherever the keyboard is, and without moving it. Its words are its accessible name, by default
/// its text (a label's, a button's). Set before it first shows.
void markAnswer(QWidget* answer);

/// Tells a marked answer again after its words changed while it shows (a new count, a second
/// refusal). An answer that is hidden, or that starts showing in this turn of the event loop (and
/// is heard for that), is not told twice.
void tell(QWidget* answer);

/// Shows `text` in a marked answer label, or hides it for none: heard as it shows, and again when
/// its words change while it shows.
void showText(QLabel* answer, const std::optional<QString>& text);

}  // namespace corvane::announce
