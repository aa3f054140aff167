#pragma once

#include <QAccessible>

class QAccessibleInterface;
class QComboBox;
class QObject;
class QString;

namespace corvane::choiceaccess {

/// Exports a combo box as a screen reader on this desktop reads a choice: its label (the "labelled
/// by" relation and its accessible name), its role and its value. Qt exports a combo box's shown
/// entry as its name and offers its value neither as text nor as a selected child, the two places
/// Orca reads a combo box's value from: with a label, the value goes unheard. Here the name is the
/// accessible name (the shown entry when there is none), the value is the combo box's text, and a
/// change of value while the combo box has the keyboard is told as a change of its description and
/// as a move of its text's caret, after which Orca reads the line of text: Up and Down are heard by
/// the entry they reach. The description tells the value only until the keyboard leaves: a later
/// visit hears the value once. An editable combo box keeps Qt's export. Set before the combo box
/// is first shown; once per combo box is enough.
void exportChoice(QComboBox* combo);

/// Gives the interface of a combo box exported as a choice; nothing for any other object. Installed
/// by `access::install`.
QAccessible::InterfaceFactory factory();

}  // namespace corvane::choiceaccess
