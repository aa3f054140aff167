#include "corvane/kit/ProminentButton.h"
#include "corvane/kit/ProminentColours.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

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
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, corvane::testing::patienceMs));
    }

    QColor paintedFill() const {
        const QImage image = button->grab().toImage();
        return image.pixelColor(6, image.height() / 2);
    }

    QWidget window;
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
        EXPECT_EQ(colours.fill, base);
        EXPECT_GE(Theme::contrast(colours.title, colours.fill), ProminentButton::titleContrast);
    }
    // White on the accent blues and the red, as on the desktops' own buttons; black on a pale fill.
    for (const QColor& base : {QColor(0x1d, 0x1d, 0x1f), QColor(0x00, 0x7a, 0xff),
                               QColor(0x0a, 0x84, 0xff), QColor(0xff, 0x3b, 0x30)}) {
        EXPECT_EQ(prominentcolours::coloursFor(base).title, QColor(Qt::white))
            << base.name().toStdString();
    }
    EXPECT_EQ(prominentcolours::coloursFor(QColor(0xff, 0xcc, 0x00)).title, QColor(Qt::black));
}

TEST(ProminentButtonTest, PaintsTheAccentOrRedWithALegibleTitleInLightAndDark) {
    ProminentButtonWindow shown;
    ProminentButton& button = *shown.button;
    inLightAndDark([&](Appearance appearance) {
        for (const bool destructive : {false, true}) {
            SCOPED_TRACE(destructive ? "destructive" : "accent");
            button.setDestructive(destructive);
            const ProminentButton::Colours colours = button.colours();
            EXPECT_EQ(colours.fill, destructive ? Theme::red() : Theme::accent(AccentUse::mark));
            EXPECT_GE(Theme::contrast(colours.title, colours.fill), ProminentButton::titleContrast);
            const QColor painted = shown.paintedFill();
            EXPECT_NEAR(painted.red(), colours.fill.red(), 2);
            EXPECT_NEAR(painted.green(), colours.fill.green(), 2);
            EXPECT_NEAR(painted.blue(), colours.fill.blue(), 2);

            // Pressed, the fill darkens and the title still reads.
            button.setDown(true);
            const ProminentButton::Colours pressed = button.colours();
            EXPECT_LT(pressed.fill.lightness(), colours.fill.lightness());
            EXPECT_GE(Theme::contrast(pressed.title, pressed.fill), ProminentButton::titleContrast);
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

    QTest::mouseClick(&button, Qt::LeftButton);
    button.setFocus();
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(clicks.size(), 2);

    const QColor enabled = shown.paintedFill();
    button.setEnabled(false);
    clicks.clear();
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(clicks.size(), 0);
    EXPECT_LT(button.colours().fill.alphaF(), 1.0f);
    EXPECT_NE(shown.paintedFill(), enabled);
}

TEST(ProminentButtonTest, TabReachesItAndShowsARing) {
    ProminentButtonWindow shown;
    ProminentButton& button = *shown.button;
    shown.other->setFocus();
    const QImage unfocused = button.grab().toImage();
    QTest::keyClick(shown.other, Qt::Key_Tab);
    ASSERT_TRUE(button.hasFocus());
    const QImage focused = button.grab().toImage();
    // The ring runs just inside the edge, where the fill is otherwise plain.
    const QPoint onRing(3, focused.height() / 2);
    EXPECT_NE(focused.pixelColor(onRing), unfocused.pixelColor(onRing));
    const QColor title = button.colours().title;
    EXPECT_LT(std::abs(focused.pixelColor(onRing).lightness() - title.lightness()),
              std::abs(unfocused.pixelColor(onRing).lightness() - title.lightness()));
}

TEST(ProminentButtonTest, KeepsItsWidthAcrossTheReservedTitles) {
    ProminentButtonWindow shown;
    ProminentButton& button = *shown.button;
    button.reserveWidthFor({QStringLiteral("Verify and Save"), QStringLiteral("Checking token…")});
    const QSize before = button.sizeHint();
    button.setText(QStringLiteral("Checking token…"));
    EXPECT_EQ(button.sizeHint(), before);
    EXPECT_GE(before.height(), ProminentButton::controlHeight);
    const QFontMetrics metrics(button.font());
    EXPECT_GT(before.width(), metrics.horizontalAdvance(QStringLiteral("Checking token…")));
}
