// A choice as a screen reader hears it, through Qt's accessibility interface as the desktop's
// bridge reads it: its label, its role, its value as its text, and a change of value made by keys.

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "corvane/kit/access/ChoiceAccessibility.h"
#include "corvane/kit/access/ComboLabel.h"
#include "support/Waiting.h"
#include "support/ui/QtsOwnExport.h"

namespace corvane::testing {
namespace {

/// What a screen reader reads of a combo box's value: its whole text.
QString choiceValue(QComboBox* combo) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(combo);
    QAccessibleTextInterface* text = face != nullptr ? face->textInterface() : nullptr;
    return text != nullptr ? text->text(0, text->characterCount()) : QStringLiteral("(no text)");
}

/// The names of the elements that label the combo box.
QStringList choiceLabels(QComboBox* combo) {
    QStringList out;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(combo);
    for (const auto& [label, relation] : face->relations(QAccessible::Label)) {
        Q_UNUSED(relation);
        out << label->text(QAccessible::Name);
    }
    return out;
}

/// A combo box labelled by a label that shows beside it, and one labelled by a painted name
/// (an invisible label stands in): each is heard by its label, as a combo box, with the entry it
/// shows as its value; Up and Down change the value, which its description then tells, and a
/// relabelled choice is heard by its new label.
TEST(ChoiceAccessibilityTest, AChoiceIsHeardByItsLabelItsRoleAndItsValue) {
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* shownLabel = new QLabel(QStringLiteral("Address"));
    auto* address = new QComboBox;
    address->addItems({QStringLiteral("Public IPv4"), QStringLiteral("Public IPv6")});
    shownLabel->setBuddy(address);
    row->addWidget(shownLabel);
    row->addWidget(address);
    labelComboBox(address, QStringLiteral("Address"));
    auto* environment = new QComboBox(&window);
    environment->addItems({QStringLiteral("Automatic"), QStringLiteral("Production")});
    row->addWidget(environment);
    labelComboBox(environment, QStringLiteral("Environment of web-1"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    struct Case {
        const char* what;
        QComboBox* combo;
        QString label;
        QString first;
        QString second;
    };
    const Case cases[] = {
        {"a label that shows", address, QStringLiteral("Address"), QStringLiteral("Public IPv4"),
         QStringLiteral("Public IPv6")},
        {"a painted name", environment, QStringLiteral("Environment of web-1"),
         QStringLiteral("Automatic"), QStringLiteral("Production")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(c.combo);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::ComboBox);
        EXPECT_EQ(face->text(QAccessible::Name), c.label);
        EXPECT_EQ(choiceLabels(c.combo), QStringList{c.label});
        EXPECT_EQ(choiceValue(c.combo), c.first);
        EXPECT_EQ(face->text(QAccessible::Value), c.first);
        // Nothing changed yet: no value in the description.
        EXPECT_TRUE(face->text(QAccessible::Description).isEmpty());
        // The list the entries open in stays its child.
        ASSERT_EQ(face->childCount(), 1);
        EXPECT_EQ(face->child(0)->object(), static_cast<QObject*>(c.combo->view()));

        c.combo->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(spinUntil([&] { return c.combo->hasFocus(); }));
        QTest::keyClick(c.combo, Qt::Key_Down);
        EXPECT_EQ(c.combo->currentText(), c.second);
        EXPECT_EQ(choiceValue(c.combo), c.second);
        EXPECT_EQ(face->text(QAccessible::Description), c.second);
        QTest::keyClick(c.combo, Qt::Key_Up);
        EXPECT_EQ(choiceValue(c.combo), c.first);
        EXPECT_EQ(face->text(QAccessible::Description), c.first);
    }

    labelComboBox(environment, QStringLiteral("Environment of web-2"));
    EXPECT_EQ(choiceLabels(environment), QStringList{QStringLiteral("Environment of web-2")});
    EXPECT_EQ(QAccessible::queryAccessibleInterface(environment)->text(QAccessible::Name),
              QStringLiteral("Environment of web-2"));
}

/// A choice labelled before it has a parent (built, then put into a row) is labelled as it gets
/// one, and beside its new parent when it moves; relabelled there, it is heard by its new label.
TEST(ChoiceAccessibilityTest, AChoiceLabelledBeforeItHasAParentIsLabelledOnceItHasOne) {
    QWidget window;
    auto* column = new QHBoxLayout(&window);
    auto* first = new QWidget;
    auto* second = new QWidget;
    column->addWidget(first);
    column->addWidget(second);
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Notification"), QStringLiteral("Banner")});
    // No parent yet: the row it is put into below takes it over.
    labelComboBox(combo, QStringLiteral("Deliver as"));

    struct Step {
        const char* what;
        std::function<void()> act;
        QString label;
        QWidget* beside;
    };
    const Step steps[] = {
        {"put into a row", [&] { (new QHBoxLayout(first))->addWidget(combo); },
         QStringLiteral("Deliver as"), first},
        {"moved to another parent", [&] { combo->setParent(second); }, QStringLiteral("Deliver as"),
         second},
        {"relabelled there", [&] { labelComboBox(combo, QStringLiteral("Deliver by")); },
         QStringLiteral("Deliver by"), second},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(combo->parentWidget(), step.beside);
        EXPECT_EQ(choiceLabels(combo), QStringList{step.label});
        EXPECT_EQ(step.beside->findChildren<QLabel*>(Qt::FindDirectChildrenOnly).size(), 1)
            << "one label beside it";
    }
}

/// A change by keys is told as it happens (a move of the text's caret to a new place, after which
/// a screen reader reads the value), and the description tells the new value only while the
/// keyboard stays: a later visit hears the label, the role and the value once, and a change on it
/// is told again.
TEST(ChoiceAccessibilityTest, AChangeByKeysIsToldAndLaterVisitsHearTheValueOnce) {
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Light"), QStringLiteral("Dark"), QStringLiteral("Auto")});
    row->addWidget(combo);
    labelComboBox(combo, QStringLiteral("Appearance"));
    auto* elsewhere = new QPushButton(QStringLiteral("Done"));
    row->addWidget(elsewhere);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(combo);
    ASSERT_NE(face, nullptr);
    QAccessibleTextInterface* text = face->textInterface();
    ASSERT_NE(text, nullptr);

    combo->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(spinUntil([&] { return combo->hasFocus(); }));
    // Each change moves the text's caret to another place: the move a screen reader reads the
    // line after.
    const int before = text->cursorPosition();
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("Dark"));
    EXPECT_EQ(face->text(QAccessible::Description), QStringLiteral("Dark"));
    const int firstCaret = text->cursorPosition();
    EXPECT_NE(firstCaret, before) << "the change by keys was not told";
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_NE(text->cursorPosition(), firstCaret) << "a second change left the caret where it was";

    // Left and visited again: the value once, as its value; no description repeats it.
    elsewhere->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(spinUntil([&] { return elsewhere->hasFocus(); }));
    combo->setFocus(Qt::BacktabFocusReason);
    ASSERT_TRUE(spinUntil([&] { return combo->hasFocus(); }));
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Appearance"));
    EXPECT_EQ(face->role(), QAccessible::ComboBox);
    EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("Auto"));
    EXPECT_TRUE(face->text(QAccessible::Description).isEmpty())
        << "the value is heard again as the description: "
        << face->text(QAccessible::Description).toStdString();

    // A change on the later visit is told again.
    const int lastCaret = text->cursorPosition();
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_NE(text->cursorPosition(), lastCaret);
    EXPECT_EQ(face->text(QAccessible::Description), QStringLiteral("Dark"));
}

/// A combo box exported as a choice answers as Qt's own combo box but for its value given as a
/// text and its open or closed state, each difference named: compared with Qt's own export of the
/// same combo box, so that a change of Qt's shows here.
TEST(ChoiceAccessibilityTest, AChoiceIsExportedAsQtExportsAComboBoxButForItsValueAsText) {
    struct Case {
        const char* what;
        std::function<void(QWidget* window, QComboBox* combo)> set;
        bool ownName = false;
    };
    const std::vector<Case> cases{
        {"labelled by a label beside it",
         [](QWidget* window, QComboBox* combo) {
             auto* label = new QLabel(QStringLiteral("Address"), window);
             label->setBuddy(combo);
         }},
        {"named by its own name",
         [](QWidget*, QComboBox* combo) {
             combo->setAccessibleName(QStringLiteral("Environment of web-1"));
         },
         true},
        {"disabled, with a tip",
         [](QWidget*, QComboBox* combo) {
             combo->setEnabled(false);
             combo->setToolTip(QStringLiteral("Where the server runs"));
         }},
        {"on its second entry", [](QWidget*, QComboBox* combo) { combo->setCurrentIndex(1); }},
    };
    const std::map<std::string, std::string> always{
        {"text", "its value is a text a screen reader reads"},
        {"state collapsed", "it says that its list is closed"},
        {"key", "no key of its own: Qt's \"Down\" was never heard of it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto deliberate = always;
        if (c.ownName) {
            deliberate.emplace("name", "named by its own name, where Qt names it by its entry");
        }
        QWidget ours;
        QWidget theirs;
        for (QWidget* window : {&ours, &theirs}) {
            auto* row = new QHBoxLayout(window);
            auto* combo = new QComboBox(window);
            combo->addItems({QStringLiteral("Public IPv4"), QStringLiteral("Public IPv6")});
            row->addWidget(combo);
            c.set(window, combo);
            choiceaccess::exportChoice(combo);
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        expectExportedAsQts(QAccessible::queryAccessibleInterface(ours.findChild<QComboBox*>()),
                            qtsOwnInterface(theirs.findChild<QComboBox*>()), deliberate);
    }
}

}  // namespace
}  // namespace corvane::testing
