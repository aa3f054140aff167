// A text field's focus held back until it is told, run on the offscreen display with a listener
// standing in for the screen reader (`access::listenInstead`): the field handles its focus a turn
// later, only if it still has the keyboard, and the focus is told once.

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "corvane/kit/access/Listening.h"
#include "support/Waiting.h"

namespace corvane::testing {
namespace {

/// Has a test listen in the place of a screen reader for its lifetime, and counts each telling of
/// a focus: Qt's own, as the keyboard moves to a control (which it tells for every control but a
/// menu), and the layer's.
class FocusHoldListener {
public:
    FocusHoldListener() {
        access::listenInstead([this](QWidget* control) { told_.push_back(control); });
        moves_ =
            QObject::connect(qApp, &QApplication::focusChanged, [this](QWidget*, QWidget* now) {
                if (qobject_cast<QMenu*>(now) == nullptr) {
                    told_.push_back(now);
                }
            });
    }
    ~FocusHoldListener() {
        QObject::disconnect(moves_);
        access::listenInstead({});
    }
    FocusHoldListener(const FocusHoldListener&) = delete;
    FocusHoldListener& operator=(const FocusHoldListener&) = delete;

    /// How often the keyboard's being on `control` was told.
    long toldOf(const QWidget* control) const { return std::ranges::count(told_, control); }

private:
    std::vector<QPointer<QWidget>> told_;
    QMetaObject::Connection moves_;
};

/// A line edit or time box that counts the focus events it handles.
template <typename Field>
class FocusCounting final : public Field {
public:
    int handled = 0;

protected:
    void focusInEvent(QFocusEvent* event) override {
        ++handled;
        Field::focusInEvent(event);
    }
};

/// A window with a button and a text field, the button holding the keyboard.
struct FocusHoldWindow {
    explicit FocusHoldWindow(QWidget* field) : field(field) {
        auto* column = new QVBoxLayout(&window);
        before = new QPushButton(QStringLiteral("Before"));
        column->addWidget(before);
        column->addWidget(field);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, patienceMs));
        before->setFocus(Qt::OtherFocusReason);
        EXPECT_TRUE(spinUntil([&] { return before->hasFocus(); }));
    }

    QWidget window;
    QPushButton* before = nullptr;
    QWidget* field = nullptr;
};

/// A field of each kind, with the count of focus events it handled and the text it has selected.
struct FocusHoldKind {
    const char* name;
    std::function<QWidget*()> make;
    std::function<int(QWidget*)> handled;
    std::function<std::string(QWidget*)> selected;
};

const std::vector<FocusHoldKind>& focusHoldKinds() {
    static const std::vector<FocusHoldKind> kinds{
        {"a line edit",
         [] {
             auto* field = new FocusCounting<QLineEdit>();
             field->setText(QStringLiteral("Staging"));
             return field;
         },
         [](QWidget* field) { return static_cast<FocusCounting<QLineEdit>*>(field)->handled; },
         [](QWidget* field) {
             return static_cast<QLineEdit*>(field)->selectedText().toStdString();
         }},
        {"a time box",
         [] {
             auto* field = new FocusCounting<QTimeEdit>();
             field->setTime(QTime(7, 30));
             return field;
         },
         [](QWidget* field) { return static_cast<FocusCounting<QTimeEdit>*>(field)->handled; },
         [](QWidget* field) {
             return field->findChild<QLineEdit*>()->selectedText().toStdString();
         }},
    };
    return kinds;
}

TEST(FocusHoldTest, AFieldTabbedIntoHandlesItsFocusATurnLaterToldOnce) {
    for (const FocusHoldKind& kind : focusHoldKinds()) {
        SCOPED_TRACE(kind.name);
        FocusHoldListener listener;
        FocusHoldWindow at(kind.make());
        const int handledBefore = kind.handled(at.field);

        at.field->setFocus(Qt::TabFocusReason);
        // Qt has told of the move; the field has not placed its caret nor selected its text.
        EXPECT_TRUE(at.field->hasFocus());
        EXPECT_EQ(listener.toldOf(at.field), 1);
        EXPECT_EQ(kind.handled(at.field), handledBefore);
        EXPECT_EQ(kind.selected(at.field), "");

        // The next turn: the field handles its focus, once, and it is not told again.
        ASSERT_TRUE(spinUntil([&] { return kind.handled(at.field) > handledBefore; }));
        EXPECT_TRUE(deliverPosted());
        EXPECT_EQ(kind.handled(at.field), handledBefore + 1);
        EXPECT_NE(kind.selected(at.field), "");
        EXPECT_EQ(listener.toldOf(at.field), 1);
    }
}

TEST(FocusHoldTest, AFieldLeftBeforeItsTurnIsNotGivenItsFocus) {
    for (const FocusHoldKind& kind : focusHoldKinds()) {
        SCOPED_TRACE(kind.name);
        FocusHoldListener listener;
        FocusHoldWindow at(kind.make());
        const int handledBefore = kind.handled(at.field);

        at.field->setFocus(Qt::TabFocusReason);
        at.before->setFocus(Qt::BacktabFocusReason);
        EXPECT_TRUE(deliverPosted());
        EXPECT_TRUE(at.before->hasFocus());
        EXPECT_EQ(kind.handled(at.field), handledBefore);
        EXPECT_EQ(kind.selected(at.field), "");
        EXPECT_EQ(listener.toldOf(at.field), 1);
    }
}

/// The keyboard back on a field it never left (its menu closed): not held, and told once again.
TEST(FocusHoldTest, AFieldTheKeyboardComesBackToIsToldAgainAtOnce) {
    const FocusHoldKind& kind = focusHoldKinds().front();
    FocusHoldListener listener;
    FocusHoldWindow at(kind.make());
    at.field->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(spinUntil([&] { return kind.handled(at.field) > 0; }));
    const int handledBefore = kind.handled(at.field);
    ASSERT_EQ(listener.toldOf(at.field), 1);

    QMenu menu;
    menu.addAction(QStringLiteral("Select All"));
    menu.popup(at.field->mapToGlobal(QPoint(4, 4)));
    ASSERT_TRUE(spinUntil([&] { return menu.isVisible(); }));
    menu.hide();
    // Handled as it came, told by the layer since Qt tells nothing of it.
    EXPECT_EQ(kind.handled(at.field), handledBefore + 1);
    EXPECT_EQ(listener.toldOf(at.field), 2);
    EXPECT_TRUE(deliverPosted());
    EXPECT_EQ(kind.handled(at.field), handledBefore + 1);
    EXPECT_EQ(listener.toldOf(at.field), 2);
}

/// A key pressed and released on whatever has the keyboard as it comes, as a key from the display
/// is delivered.
void typeOnFocus(Qt::Key key, const QString& text = {}) {
    for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QWidget* to = QApplication::focusWidget();
        if (to == nullptr) {
            return;
        }
        QKeyEvent event(type, key, Qt::NoModifier, text);
        QApplication::sendEvent(to, &event);
    }
}

/// A field after a Tab into it and "abc" typed right behind it.
struct Typed {
    std::string text;
    std::string selected;
    int caret = -1;
    friend bool operator==(const Typed&, const Typed&) = default;
    friend void PrintTo(const Typed& typed, std::ostream* out) {
        *out << '"' << typed.text << "\" selected \"" << typed.selected << "\" caret "
             << typed.caret;
    }
};

/// Tabs from the button into a line edit showing `start` and types "abc", every key queued in the
/// same turn as the Tab (as keys typed fast reach the application together), with a listener or
/// without.
Typed typeBehindATab(const QString& start, bool listen) {
    std::optional<FocusHoldListener> listener;
    if (listen) {
        listener.emplace();
    }
    auto* field = new QLineEdit(start);
    FocusHoldWindow at(field);
    QMetaObject::invokeMethod(
        qApp, [] { typeOnFocus(Qt::Key_Tab); }, Qt::QueuedConnection);
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_B, Qt::Key_C}) {
        QMetaObject::invokeMethod(
            qApp, [key] { typeOnFocus(key, QString(QChar(u'a' + (key - Qt::Key_A)))); },
            Qt::QueuedConnection);
    }
    EXPECT_TRUE(deliverPosted());
    EXPECT_TRUE(field->hasFocus());
    return {field->text().toStdString(), field->selectedText().toStdString(),
            field->cursorPosition()};
}

/// Keys typed right behind a Tab into a field land after its held focus: the field ends as it
/// does with no one listening (its text replaced by what was typed when the Tab selected it),
/// nothing typed selected by the focus or lost.
TEST(FocusHoldTest, KeysTypedRightBehindATabLandAfterTheHeldFocus) {
    for (const char* start : {"", "Staging"}) {
        SCOPED_TRACE(start);
        const Typed alone = typeBehindATab(QString::fromUtf8(start), false);
        EXPECT_EQ(alone, (Typed{"abc", "", 3}));
        EXPECT_EQ(typeBehindATab(QString::fromUtf8(start), true), alone);
    }
}

}  // namespace
}  // namespace corvane::testing
