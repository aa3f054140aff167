// An answer is heard each time it is told, in the same words too: a link refused a second time
// while its note shows is heard twice, where `showText` tells a label's words only when they
// change. Heard as a screen reader is told it, in a process on a display with an accessibility
// bus, where Qt tells anything at all.

#include <QGuiApplication>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "corvane/kit/LinkOpener.h"
#include "corvane/kit/access/Announcement.h"
#include "support/Waiting.h"
#include "support/ui/AnswersTold.h"
#include "support/ui/Parts.h"
#include "support/ui/ScreenReaderBusFixture.h"

namespace corvane::testing {
namespace {

constexpr const char* toldAgainShownLine = "answers told: done";

// The side that shows the answers, run by the test below in a process of its own, where Qt tells
// assistive technology what shows.
TEST(AnswerToldAgainInside, DISABLED_TellsEachAnswerAsOftenAsItIsGiven) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // Qt's bridge switches on once it reached the accessibility bus, a moment after the start.
    ASSERT_TRUE(spinUntil([] { return AnswersTold::listening(); }))
        << "Qt tells no screen reader here";
    AnswersTold told;
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    // A desktop that refuses every address.
    auto* opener =
        new LinkOpener([](const QUrl&) { return QtFuture::makeReadyFuture(false); }, &column);
    layout->addWidget(opener);
    auto* saved = new QLabel(&column);
    announce::markAnswer(saved);
    saved->hide();
    layout->addWidget(saved);
    column.resize(390, 200);
    column.show();
    ASSERT_TRUE(spinUntil([&] { return column.isVisible(); }));
    auto* refusal = findPart<QLabel>(column, "linkFailureText");
    ASSERT_NE(refusal, nullptr);
    const QUrl page(QStringLiteral("https://console.hetzner.com/projects/1234567"));
    const QString refused = LinkOpener::refusedLinkText + QLatin1Char(' ') + page.toString();

    struct Giving {
        const char* what;
        std::function<void()> give;
        const QWidget* answer;
        QString words;
        int heard;  // times the answer is heard in all once given
    };
    const std::vector<Giving> givings = {
        {"a refused link, its note showing", [&] { opener->openLink(page); }, refusal, refused, 1},
        // The same words again: the desktop refused once more, which is news.
        {"the same link refused again", [&] { opener->openLink(page); }, refusal, refused, 2},
        {"\"Saved\" shown", [&] { announce::showText(saved, QStringLiteral("Saved")); }, saved,
         QStringLiteral("Saved"), 1},
        // `showText` tells a change only: the same words say nothing...
        {"\"Saved\" shown again", [&] { announce::showText(saved, QStringLiteral("Saved")); },
         saved, QStringLiteral("Saved"), 1},
        // ...and `tell` has them heard again.
        {"\"Saved\" told again", [&] { announce::tell(saved); }, saved, QStringLiteral("Saved"), 2},
    };
    for (const Giving& giving : givings) {
        giving.give();
        EXPECT_TRUE(spinUntil([&] { return told.timesOf(giving.answer) >= giving.heard; }))
            << giving.what << ": told " << told.told().join(QStringLiteral(" | ")).toStdString();
        // Past the turn in which an answer starts showing, which is heard for that showing alone;
        // nothing more is told of this giving.
        deliverPosted();
        EXPECT_EQ(told.timesOf(giving.answer), giving.heard)
            << giving.what << ": told " << told.told().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(told.told().last(), giving.words) << giving.what;
    }
    std::printf("%s\n", toldAgainShownLine);
    std::fflush(stdout);
}

constexpr const char* pageAgainShownLine = "answers of a page shown again: done";

// An answer that ends with its page (a refusal, a link's note) is not told again when its page or
// its window is shown again, where Qt tells every control of what shows again as starting to show;
// one that stays current (a question still asked) is told again.
TEST(AnswerToldAgainInside, DISABLED_AnAnswerEndsWithItsPage) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(spinUntil([] { return AnswersTold::listening(); }))
        << "Qt tells no screen reader here";
    AnswersTold told;
    QWidget window;
    auto* windowColumn = new QVBoxLayout(&window);
    auto* page = new QWidget(&window);
    windowColumn->addWidget(page);
    auto* layout = new QVBoxLayout(page);
    auto* opener =
        new LinkOpener([](const QUrl&) { return QtFuture::makeReadyFuture(false); }, page);
    layout->addWidget(opener);
    auto* refusal = new QLabel(page);
    announce::markAnswer(refusal);
    announce::endWithPage(refusal);
    refusal->hide();
    layout->addWidget(refusal);
    auto* question = new QLabel(QStringLiteral("Reboot web-1?"), page);
    announce::markAnswer(question);
    layout->addWidget(question);
    window.resize(390, 240);
    window.show();
    ASSERT_TRUE(spinUntil([&] { return window.isVisible(); }));
    deliverPosted();
    auto* note = findPart<QLabel>(*page, "linkFailureText");
    ASSERT_NE(note, nullptr);
    const QString words = QStringLiteral("Corvane could not open your desktop's settings.");

    struct Leaving {
        const char* what;
        std::function<void()> leave;
        std::function<void()> back;
    };
    const std::vector<Leaving> leavings = {
        {"the page left and shown again", [&] { page->hide(); }, [&] { page->show(); }},
        {"the window closed and opened again", [&] { window.hide(); }, [&] { window.show(); }},
    };
    int given = 0;
    for (const Leaving& leaving : leavings) {
        // Given on this showing: heard once.
        opener->openLink(QUrl(QStringLiteral("https://docs.hetzner.com/")));
        announce::showText(refusal, words);
        ++given;
        ASSERT_TRUE(spinUntil([&] {
            return told.timesOf(note) == given && told.timesOf(refusal) == given;
        })) << leaving.what
            << ": told " << told.told().join(QStringLiteral(" | ")).toStdString();
        deliverPosted();
        const int questionTold = told.timesOf(question);

        leaving.leave();
        deliverPosted();
        leaving.back();
        // The question, still asked, is told as its page shows: a showing is told at all.
        EXPECT_TRUE(spinUntil([&] { return told.timesOf(question) > questionTold; }))
            << leaving.what << ": told " << told.told().join(QStringLiteral(" | ")).toStdString();
        deliverPosted();
        EXPECT_EQ(told.timesOf(note), given) << leaving.what;
        EXPECT_EQ(told.timesOf(refusal), given) << leaving.what;
        EXPECT_FALSE(opener->isVisible()) << leaving.what;
        EXPECT_FALSE(refusal->isVisible()) << leaving.what;
    }
    std::printf("%s\n", pageAgainShownLine);
    std::fflush(stdout);
}

constexpr const char* noWordsShownLine = "answers without words: done";

/// A page that clears what its last answer said each time it shows, as its parts have shown
/// already (Qt shows a widget's parts before the widget hears that it shows).
class ClearingPage final : public QWidget {
public:
    QLabel* answer = new QLabel(this);

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        answer->clear();
    }
};

// An answer is told with the words it has once the turn it starts showing in ends, and never
// without words: a screen reader would say "notification" and nothing else.
TEST(AnswerToldAgainInside, DISABLED_AnAnswerWithoutWordsIsNeverTold) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(spinUntil([] { return AnswersTold::listening(); }))
        << "Qt tells no screen reader here";
    AnswersTold told;
    ClearingPage page;
    auto* layout = new QVBoxLayout(&page);
    announce::markAnswer(page.answer);
    page.answer->hide();
    layout->addWidget(page.answer);
    auto* empty = new QLabel(&page);
    announce::markAnswer(empty);
    empty->hide();
    layout->addWidget(empty);
    page.resize(390, 200);
    page.show();
    ASSERT_TRUE(spinUntil([&] { return page.isVisible(); }));
    deliverPosted();
    auto* answer = page.answer;

    struct Giving {
        const char* what;
        std::function<void()> give;
        const QWidget* answer;
        int heard;  // times the answer is heard in all once given
    };
    const std::vector<Giving> givings = {
        {"an answer shown without words", [&] { empty->show(); }, empty, 0},
        {"an answer without words told", [&] { announce::tell(empty); }, empty, 0},
        {"blank words shown", [&] { announce::showText(empty, QStringLiteral(" ")); }, empty, 0},
        {"no words echoed", [&] { announce::echo(&page, QString()); }, nullptr, 0},
        // Words given and changed in one turn: heard once, in the words it ends the turn with.
        {"words shown and changed at once",
         [&] {
             announce::showText(answer, QStringLiteral("Wrong password"));
             answer->setText(QStringLiteral("Wrong password. Try again."));
         },
         answer, 1},
        // The page shown again clears the answer as it shows: not heard again, not even empty.
        {"the page shown again, which clears it",
         [&] {
             page.hide();
             page.show();
         },
         answer, 1},
    };
    for (const Giving& giving : givings) {
        const qsizetype before = told.told().size();
        giving.give();
        deliverPosted();
        // Past the turn it was given in, and the one after.
        deliverPosted();
        if (giving.answer != nullptr) {
            EXPECT_EQ(told.timesOf(giving.answer), giving.heard)
                << giving.what << ": told "
                << told.told().join(QStringLiteral(" | ")).toStdString();
        } else {
            EXPECT_EQ(told.told().size(), before) << giving.what;
        }
        EXPECT_FALSE(told.told().contains(QString()))
            << giving.what << ": told " << told.told().join(QStringLiteral(" | ")).toStdString();
    }
    EXPECT_EQ(told.told(), QStringList{QStringLiteral("Wrong password. Try again.")});
    std::printf("%s\n", noWordsShownLine);
    std::fflush(stdout);
}

// Run under scripts/test-session (CORVANE_TEST_SESSION_BUS), which gives a private session bus.
class AnswerToldAgainTest : public ScreenReaderBusFixture {
protected:
    /// Runs the test `test` of the suite inside and expects it to pass.
    void expectPassedInside(const char* test, const char* line) {
        ASSERT_TRUE(startInside(QString::fromLatin1(test), QStringLiteral("CORVANE_ANSWERS_TOLD"),
                                QStringLiteral("1"), line))
            << output.toStdString() << inside.readAllStandardError().toStdString();
        // It may have ended already: it prints its line as it ends.
        if (inside.state() != QProcess::NotRunning) {
            ASSERT_TRUE(inside.waitForFinished(patienceMs));
        }
        readOutput();
        EXPECT_EQ(inside.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(inside.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test."))) << output.toStdString();
    }
};

TEST_F(AnswerToldAgainTest, AnAnswerGivenTwiceInTheSameWordsIsHeardTwice) {
    expectPassedInside("AnswerToldAgainInside.DISABLED_TellsEachAnswerAsOftenAsItIsGiven",
                       toldAgainShownLine);
}

TEST_F(AnswerToldAgainTest, AnAnswerWithoutWordsIsNeverTold) {
    expectPassedInside("AnswerToldAgainInside.DISABLED_AnAnswerWithoutWordsIsNeverTold",
                       noWordsShownLine);
}

TEST_F(AnswerToldAgainTest, AnAnswerIsNotToldAgainWhenItsPageOrWindowShowsAgain) {
    expectPassedInside("AnswerToldAgainInside.DISABLED_AnAnswerEndsWithItsPage",
                       pageAgainShownLine);
}

}  // namespace
}  // namespace corvane::testing
