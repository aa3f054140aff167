// The piece that opens a place's links and commands through the desktop: what it asks the
// desktop, what it says when the desktop refuses, how it reads in light and dark, and how a long
// address fits the place it is shown in.

#include <QApplication>
#include <QLabel>
#include <QPromise>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "corvane/kit/LinkOpener.h"
#include "corvane/kit/Surface.h"
#include "corvane/kit/Theme.h"
#include "support/Waiting.h"
#include "support/core/Fakes.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/Heard.h"
#include "support/ui/Parts.h"

namespace corvane::testing {
namespace {

/// A column as wide as the panel holding a button row's stand-in and the piece under it, over
/// a desktop that takes or refuses what it is asked to open.
struct LinkOpenerPlace {
    explicit LinkOpenerPlace(ThemeColor surface = ThemeColor::panel, int width = 390) {
        // The column stands for the panel or a card of it: the opaque colour that shows there.
        surface::declare(&column, [surface] {
            return std::vector<QColor>{Theme::surfaceOf(QApplication::palette(), surface)};
        });
        auto* layout = new QVBoxLayout(&column);
        layout->setContentsMargins(16, 12, 16, 12);
        layout->addWidget(new QLabel(QStringLiteral("Above the note"), &column));
        opener = new LinkOpener(
            [this](const QUrl& address) {
                asked.push_back(address);
                if (answersLater) {
                    auto answer = std::make_shared<QPromise<bool>>();
                    answer->start();
                    pending.push_back(answer);
                    return answer->future();
                }
                return QtFuture::makeReadyFuture(desktopOpens);
            },
            &column);
        QObject::connect(opener, &LinkOpener::opened, opener, [this] { ++opened; });
        layout->addWidget(opener);
        layout->addStretch(1);
        column.resize(width, 200);
        column.show();
    }
    QWidget* note() { return findPart<QWidget>(column, "linkFailure"); }
    QLabel* said() { return findPart<QLabel>(column, "linkFailureText"); }
    QLabel* shown() { return findPart<QLabel>(column, "linkAddress"); }

    QWidget column;
    LinkOpener* opener = nullptr;
    bool desktopOpens = true;
    /// The desktop answers when the test says so, through the promises in `pending`.
    bool answersLater = false;
    std::vector<std::shared_ptr<QPromise<bool>>> pending;
    std::vector<QUrl> asked;
    /// How often the piece said the desktop took an address.
    int opened = 0;
};

void answerOpening(QPromise<bool>& promise, bool took) {
    promise.addResult(took);
    promise.finish();
}

const QUrl consolePage(
    QStringLiteral("https://console.hetzner.com/projects/1234567/servers/87654321/overview"));
const QUrl sshAddress(QStringLiteral("ssh://deploy@203.0.113.7"));

/// Each address goes to the desktop once; a refusal says which kind of thing was refused and
/// offers the address or the command; an address that opens takes an earlier note away.
TEST(LinkOpenerTest, SaysWhatTheDesktopRefusedUntilSomethingOpens) {
    LinkOpenerPlace place;
    ASSERT_NE(place.note(), nullptr);
    EXPECT_EQ(place.note(), place.opener);
    EXPECT_FALSE(place.note()->isVisible());

    struct Step {
        const char* what;
        bool command;
        QUrl address;
        bool desktopOpens;
        std::optional<QString> said;  // none: no note
        QString shown;
    };
    const Step steps[] = {
        {"a link refused", false, consolePage, false, LinkOpener::refusedLinkText,
         consolePage.toString()},
        {"a command refused", true, sshAddress, false, LinkOpener::refusedCommandText,
         QStringLiteral("ssh deploy@203.0.113.7")},
        {"a link refused after a command", false, consolePage, false, LinkOpener::refusedLinkText,
         consolePage.toString()},
        {"the link opens", false, consolePage, true, std::nullopt, QString()},
        {"a command opens with no note before", true, sshAddress, true, std::nullopt, QString()},
        {"the command refused", true, sshAddress, false, LinkOpener::refusedCommandText,
         QStringLiteral("ssh deploy@203.0.113.7")},
        {"the command opens", true, sshAddress, true, std::nullopt, QString()},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        place.desktopOpens = step.desktopOpens;
        place.asked.clear();
        const int openedBefore = place.opened;
        if (step.command) {
            place.opener->openCommand(step.address, QStringLiteral("ssh deploy@203.0.113.7"));
        } else {
            place.opener->openLink(step.address);
        }
        // The desktop answered at once, and so does the piece.
        EXPECT_EQ(place.opened - openedBefore, step.desktopOpens ? 1 : 0);
        EXPECT_EQ(place.asked, std::vector<QUrl>{step.address});
        EXPECT_EQ(place.note()->isVisible(), step.said.has_value());
        if (step.said) {
            EXPECT_EQ(place.said()->text(), *step.said);
            // The refusal is heard as the note shows, with what it introduces.
            EXPECT_EQ(heardAnswer(place.said()), *step.said + QLatin1Char(' ') + step.shown);
            EXPECT_EQ(place.shown()->text(), step.shown);
        }
    }

    place.desktopOpens = false;
    place.opener->openLink(consolePage);
    ASSERT_TRUE(place.note()->isVisible());
    place.opener->clear();
    EXPECT_FALSE(place.note()->isVisible());
}

/// A desktop that answers late is heard when it answers: a refusal shows the note then, a
/// success takes an earlier note away. Only the answer to the latest opening counts; a clear or
/// the piece's end drops the answers still to come, and an answer cancelled is a refusal.
TEST(LinkOpenerTest, HearsALateAnswerOnlyForTheLatestOpening) {
    LinkOpenerPlace place;
    place.answersLater = true;
    const QWidget* note = place.note();

    place.opener->openLink(consolePage);
    EXPECT_FALSE(note->isVisible()) << "a note before the desktop answered";
    answerOpening(*place.pending.back(), false);
    ASSERT_TRUE(spinUntil([&] { return note->isVisible(); }));
    EXPECT_EQ(place.said()->text(), LinkOpener::refusedLinkText);
    EXPECT_EQ(place.shown()->text(), consolePage.toString());

    // While the desktop thinks, the earlier refusal stays; its success takes it away.
    place.opener->openCommand(sshAddress, QStringLiteral("ssh deploy@203.0.113.7"));
    EXPECT_TRUE(note->isVisible());
    answerOpening(*place.pending.back(), true);
    ASSERT_TRUE(spinUntil([&] { return place.opened == 1; }));
    EXPECT_FALSE(note->isVisible());

    struct Race {
        const char* what;
        bool firstTook;
        bool secondTook;
        bool noteShown;
    };
    for (const Race& race :
         {Race{"the first refused late, the second opened", false, true, false},
          Race{"the first opened late, the second refused", true, false, true}}) {
        SCOPED_TRACE(race.what);
        place.opener->clear();
        place.pending.clear();
        const int openedBefore = place.opened;
        place.opener->openLink(consolePage);
        place.opener->openCommand(sshAddress, QStringLiteral("ssh deploy@203.0.113.7"));
        ASSERT_EQ(place.pending.size(), 2u);
        answerOpening(*place.pending[1], race.secondTook);
        answerOpening(*place.pending[0], race.firstTook);
        ASSERT_TRUE(spinUntil([&] {
            return note->isVisible() == race.noteShown &&
                   place.opened - openedBefore == (race.secondTook ? 1 : 0);
        }));
        // The first answer came last and changed nothing.
        EXPECT_TRUE(deliverPosted());
        EXPECT_EQ(note->isVisible(), race.noteShown);
        EXPECT_EQ(place.opened - openedBefore, race.secondTook ? 1 : 0);
        if (race.noteShown) {
            EXPECT_EQ(place.said()->text(), LinkOpener::refusedCommandText);
        }
    }

    // A clear drops the answer still to come.
    place.opener->clear();
    place.pending.clear();
    place.opener->openLink(consolePage);
    place.opener->clear();
    answerOpening(*place.pending.back(), false);
    EXPECT_TRUE(deliverPosted());
    EXPECT_FALSE(note->isVisible());

    // An answer cancelled before it came is a refusal, and so is one cancelled at once.
    place.opener->openLink(consolePage);
    place.pending.back()->future().cancel();
    place.pending.back()->finish();
    ASSERT_TRUE(spinUntil([&] { return note->isVisible(); }));
    place.opener->clear();
    place.answersLater = false;
    LinkOpener cancelled([](const QUrl&) { return QFuture<bool>(); });
    cancelled.openLink(consolePage);
    EXPECT_FALSE(cancelled.isHidden());
}

/// The address is text to copy: selectable by mouse and keyboard, plain (an address that looks
/// like markup is shown as written).
TEST(LinkOpenerTest, TheAddressIsPlainSelectableText) {
    LinkOpenerPlace place;
    place.desktopOpens = false;
    const QUrl markup(QStringLiteral("https://example.org/<b>bold</b>"));
    place.opener->openLink(markup);
    EXPECT_EQ(place.shown()->textFormat(), Qt::PlainText);
    EXPECT_EQ(place.said()->textFormat(), Qt::PlainText);
    EXPECT_EQ(place.shown()->text(), markup.toString());
    EXPECT_TRUE(place.shown()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(place.shown()->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    EXPECT_FALSE(place.shown()->textInteractionFlags() & Qt::TextEditable);
}

/// The line in red reads at 4.5:1 on the surface it is drawn on, and the address in the text
/// colour, in either appearance; a long address wraps instead of widening the place.
TEST(LinkOpenerTest, ReadsOnItsSurfaceAndFitsAPanelsWidth) {
    for (ThemeColor surface : {ThemeColor::panel, ThemeColor::card}) {
        LinkOpenerPlace place(surface, 300);
        place.desktopOpens = false;
        place.opener->openLink(consolePage);
        ASSERT_TRUE(spinUntil([&] { return place.shown()->height() > 0; }));
        inLightAndDark([&](Appearance appearance) {
            SCOPED_TRACE(appearanceName(appearance).toStdString());
            const QColor below = Theme::surfaceOf(QApplication::palette(), surface);
            const QColor red = place.said()->palette().color(QPalette::WindowText);
            EXPECT_GE(Theme::contrast(red, below), 4.5);
            EXPECT_TRUE(red.hslHue() <= 12 || red.hslHue() >= 348) << red.hslHue();
            EXPECT_GE(Theme::contrast(place.shown()->palette().color(QPalette::WindowText), below),
                      4.5);
        });
        EXPECT_LE(place.column.minimumSizeHint().width(), 300);
        EXPECT_LE(place.shown()->width(), 300 - 32);
        EXPECT_GT(place.shown()->height(), place.shown()->fontMetrics().height() * 3 / 2)
            << "the address is on one line";
    }
}

TEST(LinkOpenerTest, GrabsOfBothNotesInLightAndDark) {
    for (bool command : {false, true}) {
        LinkOpenerPlace place;
        place.desktopOpens = false;
        if (command) {
            place.opener->openCommand(sshAddress, QStringLiteral("ssh deploy@203.0.113.7"));
        } else {
            place.opener->openLink(consolePage);
        }
        std::vector<QImage> grabs;
        inLightAndDark([&](Appearance appearance) {
            QImage image = place.column.grab().toImage();
            ASSERT_FALSE(image.isNull());
            grabs.push_back(image);
            keepGrab(image,
                     command ? QStringLiteral("link-opener-command")
                             : QStringLiteral("link-opener-link"),
                     appearance);
        });
        ASSERT_EQ(grabs.size(), 2u);
        EXPECT_NE(grabs[0], grabs[1]);
    }
}

}  // namespace
}  // namespace corvane::testing
