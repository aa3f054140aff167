// What lies behind a widget as it is drawn, and texts coloured for it: a status colour's text and
// the environment tags read off their pixels on the window, the panel, a card and a row at rest,
// hovered and pressed, in light and dark.

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvane/kit/Card.h"
#include "corvane/kit/EnvironmentBadge.h"
#include "corvane/kit/RowButtonStyle.h"
#include "corvane/kit/Surface.h"
#include "corvane/kit/ThemedLabel.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/PanelColouredWindow.h"
#include "support/ui/Settle.h"
#include "support/ui/TextInk.h"

namespace corvane::testing {
namespace {

/// Where a text is put: on the window (a settings page), on the panel, on a card of either, or
/// on a row of the panel or of a card.
enum class Place { window, panel, cardOnWindow, cardOnPanel, rowOnPanel, rowOnCard };

const char* placeName(Place place) {
    switch (place) {
        case Place::window:
            return "window";
        case Place::panel:
            return "panel";
        case Place::cardOnWindow:
            return "card on the window";
        case Place::cardOnPanel:
            return "card on the panel";
        case Place::rowOnPanel:
            return "row on the panel";
        case Place::rowOnCard:
            return "row on a card";
    }
    return "";
}

/// A window holding one place, the widget put there, and the row when there is one.
struct Placed {
    explicit Placed(Place place) {
        const bool panel =
            place == Place::panel || place == Place::cardOnPanel || place == Place::rowOnPanel;
        top.reset(panel ? static_cast<QWidget*>(new PanelColouredWindow) : new QWidget);
        auto* column = new QVBoxLayout(top.get());
        column->setContentsMargins(16, 16, 16, 16);
        host = top.get();
        if (place == Place::cardOnWindow || place == Place::cardOnPanel ||
            place == Place::rowOnCard) {
            auto* card = new Card(host);
            auto* inside = new QVBoxLayout(card);
            inside->setContentsMargins(10, 10, 10, 10);
            host->layout()->addWidget(card);
            host = card;
        }
        if (place == Place::rowOnPanel || place == Place::rowOnCard) {
            row = new RowButton(host);
            auto* inside = new QHBoxLayout(row);
            inside->setContentsMargins(16, 8, 16, 8);
            host->layout()->addWidget(row);
            host = row;
        }
    }

    /// Puts `widget` into the place and shows the window.
    void put(QWidget* widget) {
        widget->setParent(host);
        host->layout()->addWidget(widget);
        widget->show();
        top->resize(320, top->sizeHint().height());
        top->show();
        waitUntilSettled(*top);
    }

    /// The row at rest (0), hovered (1) or pressed (2).
    void setRowState(int state) {
        if (row == nullptr) {
            return;
        }
        const QPointF at(4, 4);
        QEnterEvent enter{at, at, at};
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(row, state == 1 ? static_cast<QEvent*>(&enter) : &leave);
        row->setDown(state == 2);
    }

    /// What the desktop shows below the window.
    static QColor below() {
        return QApplication::palette().color(QPalette::Active, QPalette::Window);
    }

    std::unique_ptr<QWidget> top;
    QWidget* host = nullptr;
    RowButton* row = nullptr;
};

/// Whether `ink` is a shade of `colour`: the same hue within 25 degrees, and not a grey.
bool surfaceShadeOf(const QColor& ink, const QColor& colour) {
    int apart = std::abs(ink.hsvHue() - colour.hsvHue());
    apart = std::min(apart, 360 - apart);
    return apart <= 25 && ink.hsvSaturationF() >= 0.35f;
}

const Place allPlaces[] = {Place::window,      Place::panel,      Place::cardOnWindow,
                           Place::cardOnPanel, Place::rowOnPanel, Place::rowOnCard};

/// The colours behind a widget are those of the surfaces it sits in, laid over one another.
TEST(Surface, BehindLaysTheAncestorsSurfacesOverTheWindow) {
    ScopedAppearance light(Appearance::light);
    const QColor window = Placed::below();
    const QColor panel = Theme::over(Theme::panel(), window);
    const QColor card = Theme::card();
    QColor hover = card;
    hover.setAlphaF(card.alphaF() * 0.6f);
    struct Case {
        Place place;
        std::vector<QColor> wanted;  // among what behind() gives
        std::size_t count;
    };
    const Case cases[] = {
        {Place::window, {window}, 1},
        {Place::panel, {panel}, 1},
        {Place::cardOnWindow, {Theme::over(card, window)}, 1},
        {Place::cardOnPanel, {Theme::over(card, panel)}, 1},
        // At rest, hovered, pressed.
        {Place::rowOnPanel, {panel, Theme::over(hover, panel), Theme::over(card, panel)}, 3},
        {Place::rowOnCard,
         {Theme::over(card, window), Theme::over(hover, Theme::over(card, window))},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(placeName(c.place));
        Placed placed(c.place);
        auto* label = new QLabel(QStringLiteral("text"));
        placed.put(label);
        const std::vector<QColor> behind = surface::behind(label);
        EXPECT_EQ(behind.size(), c.count);
        for (const QColor& wanted : c.wanted) {
            EXPECT_TRUE(std::any_of(behind.begin(), behind.end(), [&](const QColor& got) {
                return Theme::contrast(got, wanted) < 1.01;
            })) << wanted.name().toStdString();
        }
    }
}

/// A status colour's text reads at 4.5:1 where it is drawn, in a shade of its colour, wherever
/// it is put and whatever look the row under it takes; it follows a move to another place.
TEST(Surface, AStatusTextReadsOnWhatItIsDrawnOn) {
    for (const ThemeColor status : {ThemeColor::red, ThemeColor::orange, ThemeColor::green}) {
        for (const Place place : allPlaces) {
            Placed placed(place);
            auto* label = new ThemedLabel(QStringLiteral("Status text"), status, Theme::font(12));
            placed.put(label);
            inLightAndDark([&](Appearance appearance) {
                for (int state = 0; state < (placed.row != nullptr ? 3 : 1); ++state) {
                    SCOPED_TRACE(std::string(placeName(place)) + ", " +
                                 appearanceName(appearance).toStdString() + ", state " +
                                 std::to_string(state) + ", colour " +
                                 std::to_string(static_cast<int>(status)));
                    placed.setRowState(state);
                    const auto reading =
                        readText(*placed.top, *label, QStringLiteral("Status"), Placed::below());
                    ASSERT_TRUE(reading.has_value());
                    EXPECT_GE(reading->contrast, 4.5) << reading->ink.name().toStdString() << " on "
                                                      << reading->surface.name().toStdString();
                    EXPECT_TRUE(surfaceShadeOf(reading->ink, Theme::color(status)))
                        << reading->ink.name().toStdString();
                }
            });
        }
    }
    // Moved from the light window onto a card of the panel: it reads there too.
    ScopedAppearance light(Appearance::light);
    Placed from(Place::window);
    auto* label = new ThemedLabel(QStringLiteral("Status text"), ThemeColor::red, Theme::font(12));
    from.put(label);
    Placed to(Place::rowOnCard);
    to.put(label);
    to.setRowState(2);
    const auto reading = readText(*to.top, *label, QStringLiteral("Status"), Placed::below());
    ASSERT_TRUE(reading.has_value());
    EXPECT_GE(reading->contrast, 4.5);
}

/// Each environment tag reads at 4.5:1 on its tinted capsule as the capsule shows over a row of
/// the panel or of a card, at rest and hovered, in light and dark; the text is a shade of the
/// tag's colour and the capsule keeps its tint.
TEST(Surface, EnvironmentTagsReadOnTheirCapsules) {
    struct Tag {
        ServerEnvironment environment;
        const char* text;
    };
    const Tag tags[] = {{ServerEnvironment::production, "PROD"},
                        {ServerEnvironment::staging, "STAGING"},
                        {ServerEnvironment::development, "DEV"}};
    for (const Tag& tag : tags) {
        for (const Place place : {Place::rowOnPanel, Place::rowOnCard, Place::panel}) {
            Placed placed(place);
            auto* badge = new EnvironmentBadge(tag.environment);
            placed.put(badge);
            badge->show();
            waitUntilSettled(*placed.top);
            inLightAndDark([&](Appearance appearance) {
                for (int state = 0; state < (placed.row != nullptr ? 2 : 1); ++state) {
                    SCOPED_TRACE(std::string(tag.text) + ", " + placeName(place) + ", " +
                                 appearanceName(appearance).toStdString() +
                                 (state == 1 ? ", hovered" : ", at rest"));
                    placed.setRowState(state);
                    const auto reading = readText(*placed.top, *badge,
                                                  QString::fromLatin1(tag.text), Placed::below());
                    ASSERT_TRUE(reading.has_value());
                    EXPECT_GE(reading->contrast, 4.5) << reading->ink.name().toStdString() << " on "
                                                      << reading->surface.name().toStdString();
                    const QColor colour = tagColor(tag.environment, QApplication::palette());
                    EXPECT_TRUE(surfaceShadeOf(reading->ink, colour))
                        << reading->ink.name().toStdString();
                    // The capsule: the tag's colour at 15 percent over the row as drawn.
                    const QImage image = drawnOver(*placed.top, Placed::below());
                    const QPoint inside =
                        badge->mapTo(placed.top.get(), QPoint(2, badge->height() / 2));
                    const QPoint outside = badge->mapTo(placed.top.get(), QPoint(-3, 1));
                    QColor tint = colour;
                    tint.setAlphaF(0.15f);
                    const QColor wanted = Theme::over(tint, image.pixelColor(outside * 2));
                    EXPECT_LT(Theme::contrast(image.pixelColor(inside * 2), wanted), 1.03)
                        << image.pixelColor(inside * 2).name().toStdString() << " for "
                        << wanted.name().toStdString();
                    keepGrab(
                        image,
                        QStringLiteral("tag-%1-%2-%3")
                            .arg(QString::fromLatin1(tag.text),
                                 QString::fromLatin1(placeName(place)).replace(' ', '-'),
                                 state == 1 ? QStringLiteral("hovered") : QStringLiteral("rest")),
                        appearance);
                }
            });
        }
    }
}

}  // namespace
}  // namespace corvane::testing
