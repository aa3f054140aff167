/*
 * Checks a filled push button: which title colour goes with a fill, what is painted in each
 * appearance and state, and how the pointer and the keyboard reach it. The colour rule is first
 * checked on plain values, then through the button's colours() and against pixels grabbed from it.
 * The tests that need a widget build their own ProminentButtonWindow, which returns from its
 * constructor only after waiting for the window to become active, since focus and the ring depend
 * on that.
 */
#include "corvane/kit/ProminentButton.h"
#include "corvane/kit/ProminentColours.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/Waiting.h"
#include "support/ui/AppearanceGrabs.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

/// A window holding one prominent button beside a plain one that can take the focus instead.
struct ProminentButtonWindow {
    ProminentButtonWindow() {
        auto* row = new QHBoxLayout(&window);
        other = new QPushButton(QStringLiteral("Other"), &window);
        button = new ProminentButton(QStringLiteral("Verify and Save"), &window);
        row->addWidget(other);
        row->addWidget(button);
        window.show();
        QApplication::setActiveWindow(&window);
        // A fatal assertion cannot stand in a constructor, so a window that fails to become active
        // is reported here and the test still goes on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, corvane::testing::patienceMs));
    }

    // Renders the button afresh on each call, so the colour is that of its state at that moment.
    // The sample lies 6 pixels in from the left at half height, further in than the ring and left
    // of the title; a title reaching that far would be read as the fill.
    QColor paintedFill() const {
        const QImage image = button->grab().toImage();
        return image.pixelColor(6, image.height() / 2);
    }

    QWidget window;
    // Both buttons are children of the window, which deletes them, so the pointers hold for as
    // long as this struct lives.
    QPushButton* other;
    ProminentButton* button;
};

}  // namespace

TEST(ProminentButtonTest, TheTitleReadsOnEveryFill) {
    // Any fill a desktop's accent or the theme's red may give, pale and deep ones included.
    const QColor fills[] = {
        QColor(0x00, 0x7a, 0xff), QColor(0x0a, 0x84, 0xff), QColor(0x30, 0x8c, 0xc6),
        QColor(0xff, 0x3b, 0x30), QColor(0xff, 0x45, 0x3a), QColor(0xff, 0xcc, 0x00),
        QColor(0x76, 0x76, 0x76), QColor(0x77, 0x77, 0x77), QColor(0x1d, 0x1d, 0x1f),
        QColor(Qt::white),        QColor(0x3d, 0xae, 0xe9), QColor(0x8e, 0x44, 0xad)};
    for (const QColor& base : fills) {
        SCOPED_TRACE(base.name().toStdString());
        const ProminentButton::Colours colours = prominentcolours::coloursFor(base);
        // The fill must come back untouched: on a pale base it is the title that gives way, not
        // the accent.
        EXPECT_EQ(colours.fill, base);
        EXPECT_GE(Theme::contrast(colours.title, colours.fill), ProminentButton::titleContrast);
    }
    // White on the accent blues and the red, as on the desktops' own buttons; black on a pale fill.
    for (const QColor& base : {QColor(0x1d, 0x1d, 0x1f), QColor(0x00, 0x7a, 0xff),
                               QColor(0x0a, 0x84, 0xff), QColor(0xff, 0x3b, 0x30)}) {
        // Taking whichever of black and white contrasts more would fail here: by the WCAG formula
        // black on 0x007aff gives about 5.2 and white about 4.0, yet white is wanted.
        EXPECT_EQ(prominentcolours::coloursFor(base).title, QColor(Qt::white))
            << base.name().toStdString();
    }
    // White on this yellow reaches only about 1.5 by the same formula.
    EXPECT_EQ(prominentcolours::coloursFor(QColor(0xff, 0xcc, 0x00)).title, QColor(Qt::black));
}

TEST(ProminentButtonTest, PaintsTheAccentOrRedWithALegibleTitleInLightAndDark) {
    ProminentButtonWindow shown;
    ProminentButton& button = *shown.button;
    // One button serves every round, so each round sets the destructive flag anew and has to leave
    // the button released. The expected colours are read inside the callback because the theme's
    // answer depends on the appearance in force.
    inLightAndDark([&](Appearance appearance) {
        for (const bool destructive : {false, true}) {
            SCOPED_TRACE(destructive ? "destructive" : "accent");
            button.setDestructive(destructive);
            const ProminentButton::Colours colours = button.colours();
            EXPECT_EQ(colours.fill, destructive ? Theme::red() : Theme::accent(AccentUse::mark));
            EXPECT_GE(Theme::contrast(colours.title, colours.fill), ProminentButton::titleContrast);
            const QColor painted = shown.paintedFill();
            // Two steps of 255 are allowed per channel, for rounding on the way from the colour to
            // the pixel.
            EXPECT_NEAR(painted.red(), colours.fill.red(), 2);
            EXPECT_NEAR(painted.green(), colours.fill.green(), 2);
            EXPECT_NEAR(painted.blue(), colours.fill.blue(), 2);

            // Pressed, the fill darkens and the title still reads.
            button.setDown(true);
            const ProminentButton::Colours pressed = button.colours();
            EXPECT_LT(pressed.fill.lightness(), colours.fill.lightness());
            EXPECT_GE(Theme::contrast(pressed.title, pressed.fill), ProminentButton::titleContrast);
            // Released before the grab, so that the kept picture shows the button at rest and the
            // next round compares against an unpressed fill.
            button.setDown(false);
            keepGrab(button.grab().toImage(),
                     destructive ? QStringLiteral("prominent-red") : QStringLiteral("prominent"),
                     appearance);
        }
    });
}

TEST(ProminentButtonTest, ADisabledButtonFadesAndTakesNoClickNorKey) {
    ProminentButtonWindow shown;
    ProminentButton& button = *shown.button;
    QSignalSpy clicks(&button, &QPushButton::clicked);

    // The enabled button comes first as a control: one click and one Space make two signals, which
    // shows that the zero counted further down is due to the disabling and not to events that
    // never arrive.
    QTest::mouseClick(&button, Qt::LeftButton);
    // Focus is set by hand because the click does not bring it.
    button.setFocus();
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(clicks.size(), 2);

    const QColor enabled = shown.paintedFill();
    button.setEnabled(false);
    clicks.clear();
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(clicks.size(), 0);
    // The fade is made with alpha, so the pixel is a blend with whatever lies behind the button.
    // That is why the grab is only required to differ from the enabled one.
    EXPECT_LT(button.colours().fill.alphaF(), 1.0f);
    EXPECT_NE(shown.paintedFill(), enabled);
}

/// A stop of the Tab chain only, like every other stop of the kit: Tab brings the keyboard and the
/// ring, a click presses it and leaves the keyboard where it was, and the keyboard put on it where
/// the keyboard was not used shows no ring.
TEST(ProminentButtonTest, TabReachesItAndShowsARingAClickNeither) {
    // One way for the button to be reached, with what must follow. The columns are independent: a
    // click presses without taking the keyboard, and a call to setFocus takes the keyboard without
    // showing a ring.
    struct Arrival {
        const char* name;
        std::function<void(ProminentButtonWindow&)> arrive;
        bool takesKeyboard;
        bool ringed;
        bool pressed;
    };
    const std::vector<Arrival> arrivals{
        {"Tab", [](ProminentButtonWindow& at) { QTest::keyClick(at.other, Qt::Key_Tab); }, true,
         true, false},
        {"a click", [](ProminentButtonWindow& at) { QTest::mouseClick(at.button, Qt::LeftButton); },
         false, false, true},
        {"a view's call after a click",
         [](ProminentButtonWindow& at) {
             QTest::mouseClick(at.other, Qt::LeftButton);
             at.button->setFocus(Qt::OtherFocusReason);
         },
         true, false, false},
    };
    for (const Arrival& arrival : arrivals) {
        SCOPED_TRACE(arrival.name);
        // A new window for each arrival, so that neither focus nor the way it last came carries
        // over from the one before.
        ProminentButtonWindow shown;
        ProminentButton& button = *shown.button;
        EXPECT_EQ(button.focusPolicy(), Qt::TabFocus);
        // The other button holds the keyboard first, which gives Tab a place to start from and
        // makes the grab below a picture without the ring.
        shown.other->setFocus();
        const QImage unfocused = button.grab().toImage();
        QSignalSpy clicks(&button, &QPushButton::clicked);
        arrival.arrive(shown);
        EXPECT_EQ(button.hasFocus(), arrival.takesKeyboard);
        EXPECT_EQ(shown.other->hasFocus(), !arrival.takesKeyboard);
        EXPECT_EQ(clicks.size(), arrival.pressed ? 1 : 0);
        const QImage now = button.grab().toImage();
        // The ring runs just inside the edge, where the fill is otherwise plain.
        const QPoint onRing(3, now.height() / 2);
        EXPECT_EQ(now.pixelColor(onRing) != unfocused.pixelColor(onRing), arrival.ringed);
        if (arrival.ringed) {
            const QColor title = button.colours().title;
            // The ring need not match the title's colour exactly, only bring the pixel nearer to
            // it in lightness than the bare fill was. Without a ring both distances would be
            // equal, hence the condition.
            EXPECT_LT(std::abs(now.pixelColor(onRing).lightness() - title.lightness()),
                      std::abs(unfocused.pixelColor(onRing).lightness() - title.lightness()));
        }
    }
}

TEST(ProminentButtonTest, KeepsItsWidthAcrossTheReservedTitles) {
    ProminentButtonWindow shown;
    ProminentButton& button = *shown.button;
    button.reserveWidthFor({QStringLiteral("Verify and Save"), QStringLiteral("Checking token…")});
    const QSize before = button.sizeHint();
    button.setText(QStringLiteral("Checking token…"));
    // The hint was taken under the first title, so equality means that changing the text does not
    // make the layout around the button move.
    EXPECT_EQ(button.sizeHint(), before);
    EXPECT_GE(before.height(), ProminentButton::controlHeight);
    const QFontMetrics metrics(button.font());
    // Strictly wider than the bare text, so some room is left beside the title.
    EXPECT_GT(before.width(), metrics.horizontalAdvance(QStringLiteral("Checking token…")));
}
