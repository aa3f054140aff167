#pragma once

#include <QAccessible>

class QLineEdit;

namespace corvane::access {

/// The text of a line edit as assistive technology reads and edits it, on the line edit's public
/// interface: its shown text, caret and selection, a character's place on screen, and edits that
/// set its text, as Qt's own export of a line edit gives them. Qt gives no attributes: an empty run
/// at each offset. Given by the interface of a widget whose text is the line edit's (a field, or a
/// box with a field inside).
class LineEditText : public QAccessibleTextInterface, public QAccessibleEditableTextInterface {
public:
    void addSelection(int start, int end) override;
    QString attributes(int offset, int* start, int* end) const override;
    int cursorPosition() const override;
    QRect characterRect(int offset) const override;
    int selectionCount() const override;
    int offsetAtPoint(const QPoint& point) const override;
    void selection(int index, int* start, int* end) const override;
    QString text(int start, int end) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                             int* end) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                            int* end) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                         int* end) const override;
    void removeSelection(int index) override;
    void setSelection(int index, int start, int end) override;
    void setCursorPosition(int position) override;
    int characterCount() const override;
    void scrollToSubstring(int start, int end) override;

    void deleteText(int start, int end) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int start, int end, const QString& text) override;

protected:
    /// The line edit whose text this is.
    virtual QLineEdit* textLine() const = 0;

private:
    /// By convention, offset -2 stands for the caret.
    int at(int offset) const;
};

}  // namespace corvane::access
