// The ring of the keyboard's focus, read off the pixels in light and dark: the segmented control
// (on the panel and on a card, its chosen segment anywhere), a stock combo box and the buttons
// made keyboard stops (at rest and pressed) stand out at 3:1 from their look without the focus,
// from the surface beside them and from every colour of their own that the ring touches; the
// segmented control is a Tab stop whose arrows move its choice as a click does.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "corvane/kit/Card.h"
#include "corvane/kit/FocusRing.h"
#include "corvane/kit/PlainButton.h"
#include "corvane/kit/SegmentedControl.h"
#include "corvane/kit/Surface.h"
#include "corvane/kit/access/KeyboardStop.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/FocusPixels.h"
#include "support/ui/PanelColouredWindow.h"
#include "support/ui/Segments.h"
#include "support/ui/Settle.h"

namespace corvane::testing {
namespace {

QList<SegmentedControl::Option> ringRanges() {
    return {{QStringLiteral("hour"), QStringLiteral("1h")},
            {QStringLiteral("day"), QStringLiteral("24h")},
            {QStringLiteral("week"), QStringLiteral("7d")}};
}

/// A push button as the style draws it, made a stop of the Tab chain.
QWidget* stockButton(QWidget* parent) {
    auto* button = new QPushButton(QStringLiteral("Set up agent"), parent);
    makeKeyboardStop(button, 3);
    return button;
}

/// A borderless button of the kit, its title in the accent, made a stop of the Tab chain.
QWidget* plainButton(QWidget* parent) {
    auto* button = new PlainButton(parent);
    auto* title = new QLabel(QStringLiteral("Retry"), button);
    title->setForegroundRole(QPalette::Highlight);
    // Room around the title for the ring, which otherwise crosses it.
    button->row().setContentsMargins(6, 3, 6, 3);
    button->addContent(title);
    makeKeyboardStop(button);
    return button;
}

/// Holds a button down, as a press of the pointer or of Space does.
void pressDown(QWidget* control) {
    static_cast<QAbstractButton*>(control)->setDown(true);
}

TEST(FocusRing, ReadsAgainstTheUnfocusedLookTheSurfaceBesideAndTheControlsOwnFaces) {
    struct Case {
        const char* name;
        bool onCard;
        std::function<QWidget*(QWidget* parent)> make;
        /// The look the control is read in, put back after each change of focus.
        std::function<void(QWidget*)> look;
    };
    const auto segments = [](const char* chosen) {
        return [chosen](QWidget* parent) -> QWidget* {
            return new SegmentedControl(ringRanges(), QString::fromLatin1(chosen), parent);
        };
    };
    const auto combo = [](QWidget* parent) -> QWidget* {
        auto* box = new QComboBox(parent);
        box->addItems({QStringLiteral("1 minute"), QStringLiteral("2 minutes")});
        box->setFocusPolicy(Qt::StrongFocus);
        focusring::attach(box);
        return box;
    };
    const Case cases[] = {
        {"segmented control on the panel", false, segments("day"), {}},
        {"segmented control on a card", true, segments("day"), {}},
        {"segmented control with its first segment chosen", true, segments("hour"), {}},
        {"segmented control with nothing chosen", false, segments("year"), {}},
        {"combo box on the window", false, combo, {}},
        {"combo box on a card", true, combo, {}},
        {"push button on a card", true, stockButton, {}},
        {"push button on a card pressed", true, stockButton, pressDown},
        {"plain button on the panel", false, plainButton, {}},
        {"plain button on a card pressed", true, plainButton, pressDown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelColouredWindow window;
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(16, 16, 16, 16);
        QWidget* holder = &window;
        if (c.onCard) {
            auto* card = new Card(&window);
            auto* inside = new QVBoxLayout(card);
            inside->setContentsMargins(12, 12, 12, 12);
            column->addWidget(card);
            holder = card;
        }
        QWidget* control = c.make(holder);
        (c.onCard ? static_cast<QVBoxLayout*>(holder->layout()) : column)
            ->addWidget(control, 0, Qt::AlignLeft);
        window.resize(300, 120);
        window.show();
        ASSERT_TRUE(focusActivate(window));
        waitUntilSettled(window);
        inLightAndDark([&](Appearance appearance) {
            SCOPED_TRACE(appearanceName(appearance).toStdString());
            const FocusReading reading = readFocus(*control, 4, [&] {
                if (c.look) {
                    c.look(control);
                }
            });
            EXPECT_GE(reading.strong, ringPixels(*control));
            EXPECT_GE(reading.againstBeside, 3.0) << reading.ring.name().toStdString() << " beside "
                                                  << reading.beside.name().toStdString();
            EXPECT_GE(reading.againstTouched, 3.0)
                << reading.ring.name().toStdString() << " touching "
                << reading.touched.name().toStdString();
            keepGrab(
                reading.focused,
                QStringLiteral("focus-ring-%1").arg(QString::fromLatin1(c.name)).replace(' ', '-'),
                appearance);
        });
    }
}

/// Tab reaches the segmented control as one stop; the arrows pick the segment beside the chosen
/// one, reporting it as a click does, and stop at the ends.
TEST(FocusRing, TheSegmentedControlTakesTabAndMovesItsChoiceWithTheArrows) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* control = new SegmentedControl(ringRanges(), QStringLiteral("day"), &window);
    column->addWidget(field);
    column->addWidget(control);
    window.show();
    ASSERT_TRUE(focusActivate(window));
    field->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(spinUntil([&] { return field->hasFocus(); }));
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(spinUntil([&] { return control->hasFocus(); }));
    EXPECT_TRUE(focusring::shown(control));

    QSignalSpy picked(control, &SegmentedControl::selectionChanged);
    struct Step {
        Qt::Key key;
        const char* chosen;
        int reports;
    };
    const Step steps[] = {
        {Qt::Key_Right, "week", 1}, {Qt::Key_Right, "week", 1}, {Qt::Key_Left, "day", 2},
        {Qt::Key_Up, "hour", 3},    {Qt::Key_Left, "hour", 3},  {Qt::Key_Down, "day", 4},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.chosen) + " after " + std::to_string(step.key));
        QTest::keyClick(control, step.key);
        EXPECT_EQ(control->selection().toString(), QString::fromLatin1(step.chosen));
        EXPECT_EQ(picked.count(), step.reports);
        EXPECT_EQ(picked.last().at(0).toString(), control->selection().toString());
        // The segment the user sees checked is the chosen one.
        EXPECT_EQ(checkedSegment(*control), control->selection() == QStringLiteral("hour")  ? 0
                                            : control->selection() == QStringLiteral("day") ? 1
                                                                                            : 2);
    }
    // Its segments take no focus of their own: Tab goes on past the control.
    QTest::keyClick(control, Qt::Key_Tab);
    EXPECT_TRUE(spinUntil([&] { return field->hasFocus(); }));
}

}  // namespace
}  // namespace corvane::testing
