// The tinted notice cards of the panel, read off their pixels: the problem banner above the list
// and the agent panels' notices of each kind. Every text and link on a card reads at 4.5:1 on the
// card as it is drawn, in light and dark, on a desktop without a compositor (the panel opaque)
// and on one with a compositor, where the see-through panel shows the desktop below it: black,
// white, or anything between. The ring around each link reads on the tint too.

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "corvane/agentui/AgentNotice.h"
#include "corvane/shell/panel/MenuPanel.h"
#include "corvane/shell/panel/PanelHeader.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/FakeCompositing.h"
#include "support/ui/FocusPixels.h"
#include "support/ui/Settle.h"
#include "support/ui/TextInk.h"

namespace corvane::testing {
namespace {

/// A card on the panel and the texts on it, by the widget that paints each and the text.
struct NoticeCard {
    std::string name;
    QWidget* card = nullptr;
    std::vector<std::pair<QWidget*, QString>> texts;
    /// How many of the texts, from the end, are links: drawn in a shade of the accent.
    std::size_t links = 0;
};

NoticeCard problemBanner(QWidget* parent) {
    auto* banner = new ProblemBanner(parent);
    const QString text = QStringLiteral(
        "Shop: The token for this project is missing from the keyring. Add the project again.");
    banner->setText(text);
    QLabel* retry = labelShowing(*banner, QStringLiteral("Retry"));
    QLabel* message = labelShowing(*banner, text);
    EXPECT_NE(retry, nullptr);
    EXPECT_NE(message, nullptr);
    // The message wraps: its first words, on its first line.
    return {"problem banner",
            banner,
            {{message, QStringLiteral("Shop: The token")}, {retry, QStringLiteral("Retry")}},
            1};
}

NoticeCard agentNotice(AgentNotice::Kind kind, QWidget* parent) {
    const QString text = QStringLiteral(
        "The pairing key is missing from the keyring. Remove the agent and set it "
        "up again.");
    auto* notice = new AgentNotice(kind, text, AgentNotice::Action{QStringLiteral("Retry"), {}},
                                   QStringLiteral("sudo systemctl restart corvane-agent"), parent);
    auto* action = notice->findChild<QWidget*>(QStringLiteral("noticeAction"));
    auto* copy = notice->findChild<QWidget*>(QStringLiteral("noticeCopy"));
    EXPECT_NE(action, nullptr);
    EXPECT_NE(copy, nullptr);
    const char* names[] = {"problem notice", "warning notice", "information notice"};
    return {names[static_cast<int>(kind)],
            notice,
            {{notice->textLabel(), QStringLiteral("The pairing key")},
             {action, QStringLiteral("Retry")},
             {copy, QStringLiteral("Copy command")}},
            2};
}

/// The panel, shown, with the problem banner and an agent notice of each kind, one under the
/// other.
struct CardsPanel {
    CardsPanel() {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(12, 12, 12, 12);
        cards = {problemBanner(content), agentNotice(AgentNotice::Kind::problem, content),
                 agentNotice(AgentNotice::Kind::warning, content),
                 agentNotice(AgentNotice::Kind::info, content)};
        for (const NoticeCard& card : cards) {
            column->addWidget(card.card);
        }
        panel.setContent(content);
        panel.resize(360, 420);
        panel.show();
    }

    MenuPanel panel;
    std::vector<NoticeCard> cards;
};

TEST(NoticeCardInk, EveryTextAndLinkReadsOnTheTintAsDrawn) {
    for (const bool composited : {false, true}) {
        SCOPED_TRACE(composited ? "with a compositor" : "without a compositor");
        FakeCompositing compositing(composited);
        // What shows below the panel: the panel itself where it is opaque; the desktop, of any
        // colour, where it is see-through.
        const std::vector<QColor> desktops =
            composited ? std::vector<QColor>{Qt::black, Qt::white, QColor(0x3a, 0x6e, 0xa5)}
                       : std::vector<QColor>{Qt::magenta};
        CardsPanel shown;
        MenuPanel& panel = shown.panel;
        const std::vector<NoticeCard>& cards = shown.cards;
        EXPECT_TRUE(waitUntilSettled(panel));
        inLightAndDark([&](Appearance appearance) {
            EXPECT_TRUE(waitUntilSettled(panel));
            for (const NoticeCard& card : cards) {
                for (std::size_t i = 0; i < card.texts.size(); ++i) {
                    const auto& [painter, text] = card.texts[i];
                    const bool link = i + card.links >= card.texts.size();
                    for (const QColor& desktop : desktops) {
                        SCOPED_TRACE(card.name + ": \"" + text.toStdString() + "\" " +
                                     appearanceName(appearance).toStdString() + " over " +
                                     desktop.name().toStdString());
                        const std::optional<TextReading> reading =
                            readText(panel, *painter, text, desktop);
                        ASSERT_TRUE(reading.has_value());
                        EXPECT_GE(reading->contrast, 4.5)
                            << reading->ink.name().toStdString() << " on "
                            << reading->surface.name().toStdString();
                        // A link looks like one: in the accent's blue, not in the text's colour.
                        EXPECT_EQ(isShadeOf(reading->ink, ThemeColor::info), link)
                            << reading->ink.name().toStdString();
                    }
                }
            }
            keepGrab(drawnOver(panel, desktops.front()),
                     QStringLiteral("notice-cards-%1")
                         .arg(composited ? QStringLiteral("composited-over-black")
                                         : QStringLiteral("opaque")),
                     appearance);
        });
    }
}

/// The links of the cards are Tab stops: the ring around each reads at 3:1 against the tint it
/// lies on and against everything it touches, the link's title included.
TEST(NoticeCardInk, TheRingAroundALinkReadsOnTheTint) {
    FakeCompositing compositing(false);
    CardsPanel shown;
    MenuPanel& panel = shown.panel;
    const std::vector<NoticeCard>& cards = shown.cards;
    ASSERT_TRUE(focusActivate(panel));
    EXPECT_TRUE(waitUntilSettled(panel));
    inLightAndDark([&](Appearance appearance) {
        for (const NoticeCard& card : cards) {
            for (QWidget* link : card.card->findChildren<QWidget*>()) {
                if (link->focusPolicy() != Qt::TabFocus || !link->isVisible()) {
                    continue;
                }
                SCOPED_TRACE(card.name + ": " + link->objectName().toStdString() + " " +
                             appearanceName(appearance).toStdString());
                const FocusReading reading = readFocus(*link, 3);
                EXPECT_GE(reading.strong, ringPixels(*link));
                expectRingReads(reading);
                keepGrab(reading.focused,
                         QStringLiteral("notice-ring-%1-%2")
                             .arg(QString::fromStdString(card.name), link->objectName())
                             .replace(' ', '-'),
                         appearance);
            }
        }
    });
}

}  // namespace
}  // namespace corvane::testing
