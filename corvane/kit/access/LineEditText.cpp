/*
 * Answers assistive technology's questions about a line edit's text by asking the line edit afresh
 * on each call; nothing is stored here. Reading goes through the displayed text, so a password
 * field gives out its mask characters, while an edit takes the real text, changes a copy and sets
 * it back whole. The boundary queries first turn offset -2 into the caret, then leave the search
 * to Qt's base class, which works on what `text` and `characterCount` return.
 */
#include "corvane/kit/access/LineEditText.h"

#include <QFontMetrics>
#include <QLineEdit>

namespace corvane::access {

void LineEditText::addSelection(int start, int end) {
    setSelection(0, start, end);
}

QString LineEditText::attributes(int offset, int* start, int* end) const {
    *start = *end = offset;
    return {};
}

int LineEditText::cursorPosition() const {
    return textLine()->cursorPosition();
}

// Measures the shown text before the character: in "abc", offset 2 starts after the width of "ab".
// The rectangle is built in the line edit's own coordinates and moved to the screen last. An
// offset below nought, or at or past the end, gives an empty one.
QRect LineEditText::characterRect(int offset) const {
    const QLineEdit* line = textLine();
    const QString shown = line->displayText();
    if (offset < 0 || offset >= shown.size()) {
        return {};
    }
    // Where the text starts when it is not scrolled: enough for a reader's highlight.
    const QFontMetrics metrics(line->font());
    const QRect inside = line->contentsRect().marginsRemoved(line->textMargins());
    const QRect rect(inside.left() + 2 + metrics.horizontalAdvance(shown.left(offset)),
                     inside.center().y() - metrics.height() / 2,
                     metrics.horizontalAdvance(shown.at(offset)), metrics.height());
    return rect.translated(line->mapToGlobal(QPoint(0, 0)));
}

int LineEditText::selectionCount() const {
    return textLine()->hasSelectedText() ? 1 : 0;
}

int LineEditText::offsetAtPoint(const QPoint& point) const {
    return textLine()->cursorPositionAt(textLine()->mapFromGlobal(point));
}

void LineEditText::selection(int index, int* start, int* end) const {
    *start = *end = 0;
    if (index != 0) {
        return;
    }
    *start = textLine()->selectionStart();
    *end = *start + static_cast<int>(textLine()->selectedText().size());
}

// The end is exclusive: 1 to 3 of "hello" is `mid(1, 2)`, "el".
QString LineEditText::text(int start, int end) const {
    if (start > end) {
        return {};
    }
    return textLine()->displayText().mid(start, end - start);
}

QString LineEditText::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary,
                                       int* start, int* end) const {
    return QAccessibleTextInterface::textBeforeOffset(at(offset), boundary, start, end);
}

QString LineEditText::textAfterOffset(int offset, QAccessible::TextBoundaryType boundary,
                                      int* start, int* end) const {
    return QAccessibleTextInterface::textAfterOffset(at(offset), boundary, start, end);
}

QString LineEditText::textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                                   int* end) const {
    return QAccessibleTextInterface::textAtOffset(at(offset), boundary, start, end);
}

void LineEditText::removeSelection(int index) {
    if (index == 0) {
        textLine()->deselect();
    }
}

void LineEditText::setSelection(int index, int start, int end) {
    if (index == 0) {
        textLine()->setSelection(start, end - start);
    }
}

void LineEditText::setCursorPosition(int position) {
    textLine()->setCursorPosition(position);
}

int LineEditText::characterCount() const {
    return static_cast<int>(textLine()->text().size());
}

// A line edit has no public call to scroll, so the caret is moved to bring the place into view,
// which also drops a selection.
void LineEditText::scrollToSubstring(int start, int) {
    textLine()->setCursorPosition(start);
}

// Each of the three edits goes through `setText`, for which Qt puts the caret at the end and
// clears the undo history. Deleting 1 to 3 of "hello" removes two characters and leaves "hlo".
void LineEditText::deleteText(int start, int end) {
    textLine()->setText(textLine()->text().remove(start, end - start));
}

void LineEditText::insertText(int offset, const QString& text) {
    textLine()->setText(textLine()->text().insert(offset, text));
}

void LineEditText::replaceText(int start, int end, const QString& text) {
    textLine()->setText(textLine()->text().replace(start, end - start, text));
}

int LineEditText::at(int offset) const {
    return offset == -2 ? cursorPosition() : offset;
}

}  // namespace corvane::access
