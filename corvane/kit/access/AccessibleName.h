#pragma once

#include <QString>
#include <QWidget>

class QAbstractButton;
class QLabel;

namespace corvane::access {

/// Gives `widget` the accessible name `name` only when it differs from the one it has: Qt tells
/// assistive technology of every name set, the same or not, and a refresh that sets many unchanged
/// names floods a screen reader with news of nothing.
inline void setNameIfChanged(QWidget* widget, const QString& name) {
    if (widget->accessibleName() != name) {
        widget->setAccessibleName(name);
    }
}

/// `line` as one sentence of a reading made of several (a card's figures, a page's lines): it
/// ends with a full stop unless it ends with its own (".", "!", "?", ":", "\u2026") or is empty.
QString asSentence(const QString& line);

/// The words a text with mnemonic marks shows (a button's, a menu item's, a buddy label's): a
/// single "&" before a character marks that character's key and is not shown, "&&" shows one "&",
/// and a "&" that ends the text is shown as it is. The one rule by which every name is made from
/// such a text.
QString withoutMnemonics(const QString& marked);

/// `text` made ready for a place that takes mnemonic marks (a button's text, a menu item's, a
/// label with a buddy): each "&" doubled, so that it shows, and is heard, as itself. A user's own
/// text (a server's, a project's name) goes through this on its way there and never loses a
/// character.
QString withMnemonicsEscaped(const QString& text);

/// The key that presses `button`, as Qt's own export of a button says it: its shortcut, else
/// the key its text marks ("Alt+P" for "&Projects"); empty without either.
QString keyOf(const QAbstractButton* button);

/// What `label` shows as text, as a screen reader hears it: its plain text (a rich text's words
/// without the markup), with mnemonic marks taken as Qt shows them when the label has a buddy.
QString shownText(const QLabel* label);

}  // namespace corvane::access
