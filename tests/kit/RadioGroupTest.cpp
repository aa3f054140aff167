// Choices joined into one stop of the keyboard, as a radio group of the desktop is: Tab reaches
// the current choice only, the arrows move the keyboard and the choice inside the group.

#include "corvane/kit/access/RadioGroup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/Waiting.h"
#include "support/ui/FocusChain.h"

namespace corvane::testing {
namespace {

/// A choice that paints nothing and is chosen by a click, as the views' choices are.
class RadioGroupChoice final : public QAbstractButton {
public:
    RadioGroupChoice(const QString& name, QWidget* parent) : QAbstractButton(parent) {
        setObjectName(name);
        setFixedSize(20, 20);
        setCheckable(true);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {}
};

/// A field, three choices "a", "b", "c" in a row, and a field after them; a click on a choice
/// makes it the group's current one.
class RadioGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* row = new QHBoxLayout(&window);
        before = new QLineEdit(&window);
        before->setObjectName(QStringLiteral("before"));
        row->addWidget(before);
        for (const char* name : {"a", "b", "c"}) {
            auto* choice = new RadioGroupChoice(QString::fromLatin1(name), &window);
            QObject::connect(choice, &QAbstractButton::clicked, choice, [this, choice] {
                for (QAbstractButton* other : choices) {
                    other->setChecked(other == choice);
                }
                radiogroup::setCurrent(choice);
            });
            row->addWidget(choice);
            choices << choice;
        }
        after = new QLineEdit(&window);
        after->setObjectName(QStringLiteral("after"));
        row->addWidget(after);
        radiogroup::join(choices);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, testing::patienceMs));
    }

    /// Where the keyboard is, by object name.
    static std::string focused() {
        QWidget* widget = QApplication::focusWidget();
        return widget != nullptr ? widget->objectName().toStdString() : "nothing";
    }
    /// The checked choice, by object name.
    std::string chosen() const {
        std::string out;
        for (QAbstractButton* choice : choices) {
            if (choice->isChecked()) {
                out += choice->objectName().toStdString();
            }
        }
        return out;
    }
    void focusOn(QWidget* widget) {
        widget->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(spinUntil([widget] { return widget->hasFocus(); }));
    }
    void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

    QWidget window;
    QLineEdit* before = nullptr;
    QLineEdit* after = nullptr;
    QList<QAbstractButton*> choices;
};

/// Tab and Shift+Tab pass through the group at its current choice, the first until one is chosen,
/// and after a choice by the pointer at that one.
TEST_F(RadioGroupTest, TabReachesOnlyTheCurrentChoiceBothWays) {
    struct Case {
        const char* clicked;  // nothing clicked: the first is current
        const char* stop;
    };
    for (const Case& c : {Case{nullptr, "a"}, Case{"c", "c"}, Case{"b", "b"}}) {
        SCOPED_TRACE(c.clicked != nullptr ? c.clicked : "none");
        if (c.clicked != nullptr) {
            QTest::mouseClick(window.findChild<QAbstractButton*>(c.clicked), Qt::LeftButton);
        }
        focusOn(before);
        EXPECT_EQ(focusChainName(pressTab()).toStdString(),
                  std::string("QAbstractButton.") + c.stop);
        EXPECT_EQ(focusChainName(pressTab()).toStdString(), "QLineEdit.after");
        EXPECT_EQ(focusChainName(pressTab(true)).toStdString(),
                  std::string("QAbstractButton.") + c.stop);
        EXPECT_EQ(focusChainName(pressTab(true)).toStdString(), "QLineEdit.before");
    }
}

/// Left and Up go to the choice before, Right and Down to the one after, round at the ends; the
/// choice the keyboard comes to is chosen, and Tab then leaves the group from it.
TEST_F(RadioGroupTest, TheArrowsMoveTheKeyboardAndTheChoiceRoundTheGroup) {
    focusOn(before);
    pressTab();
    ASSERT_EQ(focused(), "a");
    struct Step {
        Qt::Key key;
        const char* to;
    };
    for (const Step& step : {Step{Qt::Key_Right, "b"}, Step{Qt::Key_Down, "c"},
                             Step{Qt::Key_Right, "a"}, Step{Qt::Key_Left, "c"},
                             Step{Qt::Key_Up, "b"}, Step{Qt::Key_Up, "a"}, Step{Qt::Key_Up, "c"}}) {
        SCOPED_TRACE(std::string("to ") + step.to);
        press(step.key);
        EXPECT_EQ(focused(), step.to);
        EXPECT_EQ(chosen(), step.to);
    }
    // The last arrow left the keyboard and the choice on "c".
    EXPECT_EQ(focusChainName(pressTab()).toStdString(), "QLineEdit.after");
    EXPECT_EQ(focusChainName(pressTab(true)).toStdString(), "QAbstractButton.c");
    EXPECT_EQ(focusChainName(pressTab(true)).toStdString(), "QLineEdit.before");
}

/// A hidden or disabled choice is passed by; a group with no other choice to go to keeps the
/// keyboard where it is.
TEST_F(RadioGroupTest, TheArrowsPassByChoicesThatCannotBeChosen) {
    choices[1]->hide();
    focusOn(before);
    pressTab();
    press(Qt::Key_Right);
    EXPECT_EQ(focused(), "c");
    EXPECT_EQ(chosen(), "c");
    choices[0]->setEnabled(false);
    press(Qt::Key_Right);
    press(Qt::Key_Left);
    EXPECT_EQ(focused(), "c");
    EXPECT_EQ(chosen(), "c");
}

/// A click on another choice while the keyboard is in the group keeps the keyboard in the group,
/// on the clicked choice, from where Tab leaves it.
TEST_F(RadioGroupTest, AClickInsideTheGroupTakesTheKeyboardAlong) {
    focusOn(before);
    pressTab();
    ASSERT_EQ(focused(), "a");
    QTest::mouseClick(choices[2], Qt::LeftButton);
    EXPECT_EQ(focused(), "c");
    EXPECT_EQ(focusChainName(pressTab()).toStdString(), "QLineEdit.after");
}

}  // namespace
}  // namespace corvane::testing
