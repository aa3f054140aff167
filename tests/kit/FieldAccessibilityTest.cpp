// A text field as a screen reader reads it, through Qt's accessibility interface as the desktop's
// bridge reads it: the line with the caret, split by the runs of its text's attributes.

#include <QAccessible>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corvane/kit/access/Exported.h"
#include "corvane/kit/access/FieldAccessibility.h"
#include "support/ui/QtsOwnExport.h"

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

/// Everything a screen reader can ask of a line edit but where it is and the runs of its text's
/// attributes, one line each.
QStringList fieldAnswers(QAccessibleInterface* face) {
    QStringList out;
    out << QStringLiteral("role %1").arg(face->role());
    for (const auto kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value,
                            QAccessible::Help, QAccessible::Accelerator}) {
        out << QStringLiteral("text %1: %2").arg(kind).arg(face->text(kind));
    }
    QAccessible::State state = face->state();
    // Which of the two windows has the keyboard is no part of the comparison.
    state.focused = false;
    quint64 bits = 0;
    static_assert(sizeof(state) == sizeof(bits));
    std::memcpy(&bits, &state, sizeof(bits));
    out << QStringLiteral("state %1").arg(bits, 0, 16);
    out << QStringLiteral("children %1").arg(face->childCount());
    for (const auto& [other, relation] : face->relations()) {
        out << QStringLiteral("relation %1 %2").arg(relation).arg(other->text(QAccessible::Name));
    }
    if (QAccessibleActionInterface* actions = face->actionInterface()) {
        out << QStringLiteral("actions ") + actions->actionNames().join(QLatin1Char(','));
    }
    out << QStringLiteral("editable %1").arg(face->editableTextInterface() != nullptr);
    QAccessibleTextInterface* text = face->textInterface();
    if (text == nullptr) {
        out << QStringLiteral("no text");
        return out;
    }
    const int count = text->characterCount();
    out << QStringLiteral("count %1, caret %2, selections %3")
               .arg(count)
               .arg(text->cursorPosition())
               .arg(text->selectionCount());
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    out << QStringLiteral("selection %1-%2").arg(start).arg(end);
    out << QStringLiteral("whole ") + text->text(0, count);
    // Each character, of a text that shows as typed: Qt's own line edit does not come back from
    // reading a word past the end, nor from a hidden text's words.
    const auto* field = qobject_cast<const QLineEdit*>(face->object());
    const int readable = field != nullptr && field->echoMode() == QLineEdit::Normal ? count : 0;
    for (int offset = 0; offset < readable; ++offset) {
        for (const auto boundary :
             {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::LineBoundary}) {
            const QString at = text->textAtOffset(offset, boundary, &start, &end);
            out << QStringLiteral("at %1/%2: %3 %4-%5")
                       .arg(offset)
                       .arg(boundary)
                       .arg(at)
                       .arg(start)
                       .arg(end);
        }
    }
    return out;
}

/// A line edit and its label, in a window of their own.
struct LabelledField {
    QWidget window;
    QLineEdit* field = nullptr;

    explicit LabelledField(const std::function<void(QLineEdit&)>& set) {
        auto* column = new QVBoxLayout(&window);
        auto* label = new QLabel(QStringLiteral("Project name"));
        field = new QLineEdit;
        label->setBuddy(field);
        column->addWidget(label);
        column->addWidget(field);
        set(*field);
    }
};

/// Each field is exported as Qt's own line edit exports it (asked with the application's field
/// export taken away) on everything but where it is, the runs of its text's attributes and the
/// text of a hidden field (the marks it shows); a placeholder is never its value, text or
/// description, whatever Qt does with it.
TEST(FieldAccessibilityTest, AFieldIsExportedAsQtExportsItButForTheRunsAndThePlaceholder) {
    struct Line {
        const char* what;
        std::function<void(QLineEdit&)> set;
    };
    const std::vector<Line> lines{
        {"empty", [](QLineEdit&) {}},
        {"with text", [](QLineEdit& field) { field.setText(QStringLiteral("web 1 and db 2")); }},
        {"with a placeholder",
         [](QLineEdit& field) { field.setPlaceholderText(QStringLiteral("Production")); }},
        {"with text and a placeholder",
         [](QLineEdit& field) {
             field.setText(QStringLiteral("450"));
             field.setPlaceholderText(QStringLiteral("None"));
         }},
        {"selected, the caret inside",
         [](QLineEdit& field) {
             field.setText(QStringLiteral("Staging"));
             field.setSelection(2, 3);
         }},
        {"read-only",
         [](QLineEdit& field) {
             field.setText(QStringLiteral("root"));
             field.setReadOnly(true);
         }},
        {"a password",
         [](QLineEdit& field) {
             field.setEchoMode(QLineEdit::Password);
             field.setText(QStringLiteral("secret"));
         }},
        {"a password shown while typed",
         [](QLineEdit& field) {
             field.setEchoMode(QLineEdit::PasswordEchoOnEdit);
             field.setText(QStringLiteral("secret"));
         }},
        {"typed without an echo",
         [](QLineEdit& field) {
             field.setEchoMode(QLineEdit::NoEcho);
             field.setText(QStringLiteral("secret"));
         }},
        {"disabled, with its own name and description",
         [](QLineEdit& field) {
             field.setText(QStringLiteral("7311"));
             field.setAccessibleName(QStringLiteral("Port"));
             field.setAccessibleDescription(QStringLiteral("The agent's port"));
             field.setEnabled(false);
         }},
        {"a tip", [](QLineEdit& field) { field.setToolTip(QStringLiteral("Find a server")); }},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.what);
        LabelledField ours(line.set);
        LabelledField theirs(line.set);
        ours.window.show();
        theirs.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ours.window));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&theirs.window));
        QAccessibleInterface* own = QAccessible::queryAccessibleInterface(ours.field);
        QAccessibleInterface* qts = qtsOwnInterface(theirs.field);
        ASSERT_NE(own, nullptr);
        ASSERT_NE(qts, nullptr);
        ASSERT_NE(typeid(*own), typeid(*qts)) << "the field export was not asked";
        const QStringList expected = fieldAnswers(qts);
        const QStringList got = fieldAnswers(own);
        const QString placeholder = ours.field->placeholderText();
        for (qsizetype at = 0; at < std::max(expected.size(), got.size()); ++at) {
            const QString want = expected.value(at);
            const QString have = got.value(at);
            if (!placeholder.isEmpty() && want.startsWith(QLatin1String("text ")) &&
                want.endsWith(placeholder)) {
                // Meant to differ: the placeholder is heard nowhere.
                EXPECT_FALSE(have.endsWith(placeholder)) << have.toStdString();
                continue;
            }
            if (want.startsWith(QLatin1String("whole ")) &&
                ours.field->echoMode() != QLineEdit::Normal) {
                // Meant to differ: a hidden text reads as the marks it shows, where Qt's own
                // reads nothing; never as typed.
                EXPECT_FALSE(have.contains(QLatin1String("secret"))) << have.toStdString();
                continue;
            }
            EXPECT_EQ(have.toStdString(), want.toStdString());
        }
        for (const auto kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value}) {
            if (!placeholder.isEmpty()) {
                EXPECT_FALSE(own->text(kind).contains(placeholder)) << kind;
            }
        }
    }
}

/// The field inside a spin, time or date box is the box's, as Qt has it: the box lists no child
/// for it and it has no interface of its own. It is known by where it lies, not by the name Qt
/// gives it: a line edit elsewhere with that name is a field.
TEST(FieldAccessibilityTest, TheFieldOfASpinTimeOrDateBoxIsLeftToTheBox) {
    struct Box {
        const char* what;
        std::function<QAbstractSpinBox*()> make;
    };
    const std::vector<Box> boxes{
        {"a time box", [] { return new QTimeEdit(QTime(7, 30)); }},
        {"a date box", [] { return new QDateEdit(QDate(2024, 5, 1)); }},
        {"a spin box", [] { return new QSpinBox; }},
    };
    for (const Box& kind : boxes) {
        SCOPED_TRACE(kind.what);
        std::unique_ptr<QAbstractSpinBox> box(kind.make());
        auto* inner = box->findChild<QLineEdit*>();
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(fieldaccess::factory()(QStringLiteral("QLineEdit"), inner), nullptr);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box.get());
        ASSERT_NE(face, nullptr);
        for (int index = 0; index < face->childCount(); ++index) {
            EXPECT_NE(face->child(index)->object(), static_cast<QObject*>(inner));
        }
    }
    QLineEdit named;
    named.setObjectName(QStringLiteral("qt_spinbox_lineedit"));
    QAccessibleInterface* field = fieldaccess::factory()(QStringLiteral("QLineEdit"), &named);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->role(), QAccessible::EditableText);
    // Asked outside Qt, it is no one's: dropped as `renew` drops one.
    delete dynamic_cast<access::Exported*>(field);
}

}  // namespace
}  // namespace corvane::testing
