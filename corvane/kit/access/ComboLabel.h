#pragma once

#include <QString>

class QComboBox;

namespace corvane {

/// Names a combo box for screen readers on this desktop, which hear it by its label, its role and
/// its value (see choiceaccess::exportChoice). A screen reader reads the label from the "labelled
/// by" relation, which only a label beside it (a QLabel under the same parent whose buddy it is)
/// gives. Where the label that shows is not such a label (a painted name, a label a level up),
/// this keeps an invisible one beside the combo box that reads `text`; calling it again changes
/// the text; `text` is heard as it is, an "&" in it (a server's name) being no mnemonic mark. A
/// combo box without a parent yet (built, then put into a layout) is labelled as it gets one, and
/// a combo box given another parent is labelled beside it there. Also sets the accessible name,
/// which other platforms read.
void labelComboBox(QComboBox* combo, const QString& text);

}  // namespace corvane
