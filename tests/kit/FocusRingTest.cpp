// The ring of the keyboard's focus, read off the pixels in light and dark: the segmented control
// (on the panel and on a card) and a stock combo box stand out at 3:1 from their look without
// the focus and from the surface beside them; the segmented control is a Tab stop whose arrows
// move its choice as a click does.

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "corvane/kit/Card.h"
#include "corvane/kit/FocusRing.h"
#include "corvane/kit/SegmentedControl.h"
#include "corvane/kit/Surface.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/FocusPixels.h"
#include "support/ui/Segments.h"
#include "support/ui/Settle.h"

namespace corvane::testing {
namespace {

/// A window that paints the panel's colour, as the panel does.
class RingPanel final : public QWidget {
public:
    RingPanel() {
        surface::declare(this, [] { return std::vector<QColor>{Theme::panel()}; });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::panel());
    }
};

QList<SegmentedControl::Option> ringRanges() {
    return {{QStringLiteral("hour"), QStringLiteral("1h")},
            {QStringLiteral("day"), QStringLiteral("24h")},
            {QStringLiteral("week"), QStringLiteral("7d")}};
}

TEST(FocusRing, ReadsAgainstTheUnfocusedLookAndTheSurfaceBeside) {
    struct Case {
        const char* name;
        bool onCard;
        std::function<QWidget*(QWidget* parent)> make;
    };
    const Case cases[] = {
        {"segmented control on the panel", false,
         [](QWidget* parent) {
             return new SegmentedControl(ringRanges(), QStringLiteral("day"), parent);
         }},
        {"segmented control on a card", true,
         [](QWidget* parent) {
             return new SegmentedControl(ringRanges(), QStringLiteral("day"), parent);
         }},
        {"segmented control with nothing chosen", false,
         [](QWidget* parent) {
             return new SegmentedControl(ringRanges(), QStringLiteral("year"), parent);
         }},
        {"combo box on the window", false,
         [](QWidget* parent) {
             auto* combo = new QComboBox(parent);
             combo->addItems({QStringLiteral("1 minute"), QStringLiteral("2 minutes")});
             combo->setFocusPolicy(Qt::StrongFocus);
             focusring::attach(combo);
             return combo;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RingPanel window;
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
        (c.onCard ? static_cast<QVBoxLayout*>(holder->layout()) : column)->addWidget(control);
        window.resize(300, 120);
        window.show();
        ASSERT_TRUE(focusActivate(window));
        waitUntilSettled(window);
        inLightAndDark([&](Appearance appearance) {
            SCOPED_TRACE(appearanceName(appearance).toStdString());
            const FocusReading reading = readFocus(*control);
            EXPECT_GE(reading.strong, ringPixels(*control));
            EXPECT_GE(reading.againstBeside, 3.0) << reading.ring.name().toStdString() << " beside "
                                                  << reading.beside.name().toStdString();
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
