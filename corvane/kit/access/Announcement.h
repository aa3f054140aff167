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
/// its text (a label's, a button's). Set before it first shows. Its showing is told at the end of
/// the event loop's turn it started showing in, with the words it has then. An answer without
/// words is never heard: not as it starts showing (a page shown again that clears an old answer
/// as it shows), and not when told (`tell`, `showText`, `echo`), so that a screen reader never
/// says an empty "notification".
void markAnswer(QWidget* answer);

/// Tells a marked answer again after its words changed while it shows (a new count, a second
/// refusal). An answer that is hidden, or that starts showing in this turn of the event loop (and
/// is heard for that), is not told twice.
void tell(QWidget* answer);

/// Shows `text` in a marked answer label, or hides it for none (or blank words): heard as it
/// shows, and again when its words change while it shows.
void showText(QLabel* answer, const std::optional<QString>& text);

/// An answer given on a page or in a window (a refusal, a note with what to do instead) stands only
/// while they stay shown: hidden with them (the user went to another page, the window closed; not
/// the desktop hiding a window it minimised), `note` (the answer, or the piece that holds it) is
/// hidden for good. Qt tells every control of a page shown again as starting to show, and a screen
/// reader would speak the old answer again, long after it was given. An answer that stays current
/// while its page is away (a question still asked) does not call it.
void endWithPage(QWidget* note);

/// Has words that `near` shows already heard once more, as an answer, wherever the keyboard is.
/// It serves two cases: the control the user pressed went away with what it acted on (a snoozed
/// alert's row, the pairing steps), and the answer is what the view shows now (its headline, its
/// status); or the pressed control keeps the keyboard and what the press changed is not said while
/// it has it (a button's new "Copied", the address an eye button shows, the alerts a toggle
/// expands). The words are carried by an answer of `near` that draws nothing and takes no room
/// ("answerEcho"); it goes when its window hides, so that it is not heard again when the window
/// shows. Nothing is heard while `near` does not show.
void echo(QWidget* near, const QString& words);

}  // namespace corvane::announce
