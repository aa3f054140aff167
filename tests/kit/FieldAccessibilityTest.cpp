// A text field as a screen reader reads it, through Qt's accessibility interface as the desktop's
// bridge reads it: the line with the caret, split by the runs of its text's attributes.

#include <QAccessible>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace corvane::testing {
namespace {

/// The line a screen reader reads of a field with its caret at the end, joined from the runs of
/// attributes it splits the line into (as Orca does).
QString readLine(QAccessibleTextInterface* text) {
    const int count = text->characterCount();
    int lineStart = 0;
    int lineEnd = 0;
    text->textAtOffset(count - 1, QAccessible::LineBoundary, &lineStart, &lineEnd);
    QString out;
    int runEnd = lineStart;
    for (int offset = lineStart; offset < lineEnd; ++offset) {
        int start = 0;
        int end = 0;
        text->attributes(offset, &start, &end);
        runEnd = std::max(runEnd, end);
    }
    return text->text(lineStart, std::min(runEnd, lineEnd));
}

/// A field is heard with its whole text, a short one, a port, a word and a spaced text alike, the
/// caret at its end and its text selected as when tabbed into.
TEST(FieldAccessibilityTest, AFieldIsReadWithItsWholeText) {
    for (const char* shown : {"a", "root", "7311", "Staging", "web 1 and db 2"}) {
        SCOPED_TRACE(shown);
        QLineEdit field(QString::fromUtf8(shown));
        field.selectAll();
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&field);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::EditableText);
        EXPECT_TRUE(face->state().editable);
        QAccessibleTextInterface* text = face->textInterface();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(readLine(text).toStdString(), std::string(shown));
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        EXPECT_EQ(text->text(start, end).toStdString(), std::string(shown));
        EXPECT_EQ(face->text(QAccessible::Value).toStdString(), std::string(shown));
    }
}

}  // namespace
}  // namespace corvane::testing
