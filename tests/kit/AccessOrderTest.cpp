// A widget that two of the application's exports claim is exported the same way whichever export
// it was given first, and whether or not assistive technology read it in between: the winner keeps
// the meaning of both where it can.

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "corvane/kit/access/Announcement.h"
#include "corvane/kit/access/ChoiceAccessibility.h"
#include "corvane/kit/access/DeclaredAccessibility.h"
#include "corvane/kit/access/InViewAccessibility.h"

namespace corvane::testing {
namespace {

/// A window with a scrolled page whose lower part lies out of view.
struct OrderPage {
    QWidget window;
    QScrollArea* area = nullptr;
    QWidget* content = nullptr;

    OrderPage() {
        auto* column = new QVBoxLayout(&window);
        area = new QScrollArea(&window);
        area->setFixedSize(300, 200);
        content = new QWidget;
        content->resize(280, 2000);
        area->setWidget(content);
        column->addWidget(area);
    }
};

struct Claimed {
    const char* what;
    /// Builds the widget on the page.
    std::function<QWidget*(OrderPage&)> make;
    /// The two exports that claim it.
    std::function<void(QWidget*)> first;
    std::function<void(QWidget*)> second;
    /// What assistive technology must get, whichever came first.
    std::function<void(QAccessibleInterface*, QWidget*)> check;
};

TEST(AccessOrderTest, AWidgetClaimedByTwoExportsGetsTheSameOneInEitherOrder) {
    const std::vector<Claimed> claimed{
        {"a label that is an answer and shown only in view",
         [](OrderPage& page) {
             auto* label =
                 new QLabel(QStringLiteral("No servers in this project yet."), page.content);
             label->move(10, 1500);
             return label;
         },
         [](QWidget* widget) { announce::markAnswer(widget); },
         [](QWidget* widget) { inviewaccess::exportInViewOnly(static_cast<QLabel*>(widget)); },
         [](QAccessibleInterface* face, QWidget*) {
             EXPECT_EQ(face->role(), QAccessible::Notification);
             EXPECT_EQ(face->text(QAccessible::Name),
                       QStringLiteral("No servers in this project yet."));
             EXPECT_TRUE(face->state().offscreen) << "heard although out of view";
         }},
        {"a combo box given a stop's role and exported as a choice",
         [](OrderPage& page) {
             auto* combo = new QComboBox(page.content);
             combo->addItems({QStringLiteral("Automatic"), QStringLiteral("Production")});
             combo->setAccessibleName(QStringLiteral("Environment"));
             return combo;
         },
         [](QWidget* widget) { declaredaccess::setRole(widget, QAccessible::Button); },
         [](QWidget* widget) { choiceaccess::exportChoice(static_cast<QComboBox*>(widget)); },
         [](QAccessibleInterface* face, QWidget*) {
             EXPECT_EQ(face->role(), QAccessible::ComboBox);
             EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Environment"));
             EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("Automatic"));
             QAccessibleTextInterface* text = face->textInterface();
             ASSERT_NE(text, nullptr) << "the value is not offered as a text";
             EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("Automatic"));
         }},
        {"a line edit given a stop's role",
         [](OrderPage& page) {
             auto* field = new QLineEdit(QStringLiteral("Staging"), page.content);
             field->setAccessibleName(QStringLiteral("Name"));
             return field;
         },
         // Every line edit is a field: read as one, then given the role, or the other way round.
         [](QWidget* widget) { QAccessible::queryAccessibleInterface(widget); },
         [](QWidget* widget) { declaredaccess::setRole(widget, QAccessible::Button); },
         [](QAccessibleInterface* face, QWidget*) {
             EXPECT_EQ(face->role(), QAccessible::EditableText);
             QAccessibleTextInterface* text = face->textInterface();
             ASSERT_NE(text, nullptr);
             // The field's own reading: one run over the whole text.
             int start = -1;
             int end = -1;
             text->attributes(3, &start, &end);
             EXPECT_EQ(start, 0);
             EXPECT_EQ(end, 7);
         }},
        {"a button given a stop's role that opens a menu",
         [](OrderPage& page) {
             auto* button = new QPushButton(QStringLiteral("Projects"), page.content);
             return button;
         },
         [](QWidget* widget) { declaredaccess::setRole(widget, QAccessible::ButtonMenu); },
         [](QWidget* widget) {
             auto* menu = new QMenu(widget);
             menu->addAction(QStringLiteral("Settings"));
         },
         [](QAccessibleInterface* face, QWidget* widget) {
             EXPECT_EQ(face->role(), QAccessible::ButtonMenu);
             auto* menu = widget->findChild<QMenu*>();
             ASSERT_NE(menu, nullptr);
             QAccessibleInterface* menuFace = QAccessible::queryAccessibleInterface(menu);
             ASSERT_NE(menuFace, nullptr);
             EXPECT_EQ(menuFace->parent(), face);
             const int at = face->indexOfChild(menuFace);
             ASSERT_GE(at, 0) << "the button does not list its menu";
             EXPECT_EQ(face->child(at), menuFace);
         }},
    };
    for (const Claimed& claim : claimed) {
        for (const bool swapped : {false, true}) {
            // Read in between: an interface made for the first export gives way to the winner.
            for (const bool readBetween : {false, true}) {
                SCOPED_TRACE(std::string(claim.what) + (swapped ? ", second first" : "") +
                             (readBetween ? ", read in between" : ""));
                OrderPage page;
                QWidget* widget = claim.make(page);
                (swapped ? claim.second : claim.first)(widget);
                if (readBetween) {
                    ASSERT_NE(QAccessible::queryAccessibleInterface(widget), nullptr);
                }
                (swapped ? claim.first : claim.second)(widget);
                page.window.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.window));
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
                ASSERT_NE(face, nullptr);
                claim.check(face, widget);
            }
        }
    }
}

}  // namespace
}  // namespace corvane::testing
