// A figure and its title as a screen reader meets them: one line of text in the words shown,
// heard as the page opens.

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "corvane/kit/ElidedLabel.h"
#include "corvane/kit/access/FigureAccessibility.h"
#include "support/ui/Heard.h"
#include "support/ui/HeardOpening.h"

namespace corvane {
namespace {

using testing::Heard;
using testing::heard;
using testing::heardOpening;
using testing::heardTree;

/// A tile of a title over a value, with a detail under them, on a page of its own.
struct Tile {
    QWidget page;
    QWidget* tile = new QWidget(&page);
    QLabel* title = new QLabel(QStringLiteral("CPU"), tile);
    QLabel* value = new QLabel(QStringLiteral("12%"), tile);
    QLabel* detail = new QLabel(QStringLiteral("of the whole server"), tile);

    Tile() {
        auto* column = new QVBoxLayout(tile);
        column->addWidget(title);
        column->addWidget(value);
        column->addWidget(detail);
        (new QVBoxLayout(&page))->addWidget(tile);
    }
};

TEST(FigureAccessibilityTest, AFigureIsOneLineOfItsTitleAndWhatItShowsThatFollowsItsTexts) {
    Tile page;
    page.page.show();
    // Unexported, the title and the value are lines of one and two words: Orca's reading of the
    // page leaves them out.
    EXPECT_EQ(heardOpening(&page.page), QStringList{"of the whole server"});

    figureaccess::exportFigure(page.tile);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(page.tile);
    EXPECT_EQ(heard(face), (Heard{"CPU, 12%, of the whole server", "text", ""}));
    EXPECT_EQ(face->childCount(), 0);
    EXPECT_EQ(heardOpening(&page.page), QStringList{"CPU, 12%, of the whole server"});

    // A part that hides is left out, an empty one too; a changed text is heard as it is now.
    page.detail->hide();
    page.value->setText(QStringLiteral("  15%\n"));
    figureaccess::update(page.tile);
    EXPECT_EQ(heard(face).name, "CPU, 15%");
    page.detail->show();
    page.detail->clear();
    figureaccess::update(page.tile);
    EXPECT_EQ(heard(face).name, "CPU, 15%");

    // Named while it is hidden itself, so that it is heard as it shows again.
    page.tile->hide();
    page.detail->setText(QStringLiteral("of the whole server"));
    figureaccess::update(page.tile);
    page.tile->show();
    EXPECT_EQ(heard(face).name, "CPU, 15%, of the whole server");
}

TEST(FigureAccessibilityTest, TheWholeTextOfAnElidedSelectableLabelIsHeardOnce) {
    QWidget row;
    auto* title = new QLabel(QStringLiteral("Operating system"), &row);
    auto* value = new ElidedLabel(ThemeColor::text, QFont(), &row);
    value->setElideMode(Qt::ElideMiddle);
    value->setSelectable(true);
    value->setText(QStringLiteral("Debian GNU/Linux 12 (bookworm) with a long name that is cut"));
    auto* line = new QHBoxLayout(&row);
    line->addWidget(title);
    line->addWidget(value, 1);
    row.resize(120, 30);
    row.show();
    figureaccess::exportFigure(&row);
    EXPECT_EQ(heard(&row).name,
              "Operating system, Debian GNU/Linux 12 (bookworm) with a long name that is cut");
}

TEST(FigureAccessibilityTest, AFigureWhoseTitleLiesApartIsHeardWithItAndTheTitleNotAgain) {
    QWidget card;
    auto* title = new QLabel(QStringLiteral("Uptime"), &card);
    auto* spans = new QPushButton(QStringLiteral("24h"), &card);
    auto* percent = new QLabel(QStringLiteral("100%"), &card);
    auto* hover = new QLabel(QStringLiteral("3 PM · Running"), &card);
    auto* idle = new QWidget(&card);
    auto* idleText = new QLabel(QStringLiteral("Tracked since Nov 16"), idle);
    (new QHBoxLayout(idle))->addWidget(idleText);
    auto* column = new QVBoxLayout(&card);
    for (QWidget* part : {static_cast<QWidget*>(title), static_cast<QWidget*>(spans),
                          static_cast<QWidget*>(percent), static_cast<QWidget*>(hover), idle}) {
        column->addWidget(part);
    }
    hover->hide();
    card.show();
    figureaccess::exportFigure(percent, {title, percent, hover, idleText});
    EXPECT_EQ(heard(percent), (Heard{"Uptime, 100%, Tracked since Nov 16", "text", ""}));
    // The title is not heard on its own; the button between stays a button.
    EXPECT_EQ(heardTree(&card),
              (QStringList{"filler", "  button \"24h\"",
                           "  text \"Uptime, 100%, Tracked since Nov 16\"", "  filler"}));
    EXPECT_EQ(heardOpening(&card), QStringList{"Uptime, 100%, Tracked since Nov 16"});

    // The line beside the figure changes with the pointer: the one that shows is heard.
    idle->hide();
    hover->show();
    figureaccess::update(percent);
    EXPECT_EQ(heard(percent).name, "Uptime, 100%, 3 PM · Running");
}

TEST(FigureAccessibilityTest, APartShownAsAColourOrASymbolIsHeardByItsWordsInItsPlace) {
    QWidget row;
    auto* dot = new QWidget(&row);
    auto* name = new QLabel(QStringLiteral("web-1"), &row);
    auto* line = new QLabel(QStringLiteral("CX22 · Falkenstein"), &row);
    auto* layout = new QHBoxLayout(&row);
    layout->addWidget(dot);
    layout->addWidget(name);
    layout->addWidget(line);
    row.show();
    figureaccess::setWords(dot, QStringLiteral("Off"));
    figureaccess::exportFigure(line, {dot, line});
    EXPECT_EQ(heard(line), (Heard{"Off, CX22 · Falkenstein", "text", ""}));
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(dot)->state().invisible);

    // New words are heard once the figure is updated; no words leave the part out.
    figureaccess::setWords(dot, QStringLiteral("Running"));
    figureaccess::update(line);
    EXPECT_EQ(heard(line).name, "Running, CX22 · Falkenstein");
    figureaccess::setWords(dot, QString());
    figureaccess::update(line);
    EXPECT_EQ(heard(line).name, "CX22 · Falkenstein");

    // A symbol inside the figure, before its value: "Average CPU, 18%".
    auto* figure = new QWidget(&row);
    auto* icon = new QWidget(figure);
    auto* value = new QLabel(QStringLiteral("18%"), figure);
    auto* inside = new QHBoxLayout(figure);
    inside->addWidget(icon);
    inside->addWidget(value);
    layout->addWidget(figure);
    figureaccess::setWords(icon, QStringLiteral("Average CPU"));
    figureaccess::exportFigure(figure, {icon, value});
    EXPECT_EQ(heard(figure).name, "Average CPU, 18%");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(figure)->childCount(), 0);
}

TEST(FigureAccessibilityTest, ACardThatPaintsItsLinesIsOneLineOfThemHeardAsThePageOpens) {
    QWidget page;
    auto* card = new QWidget(&page);
    (new QVBoxLayout(&page))->addWidget(card);
    page.show();
    // Each line's words as a figure's, an empty word or line left out, each line a sentence.
    figureaccess::exportLines(card, {{"Images", "", "None"},
                                     {"Build cache", "1.1 GB reclaimable", " 2.1\nGB "},
                                     {"", "  "},
                                     {"Used by db, web"}});
    EXPECT_EQ(heard(card), (Heard{"Images, None. Build cache, 1.1 GB reclaimable, 2.1 GB. Used "
                                  "by db, web.",
                                  "text", ""}));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(card)->childCount(), 0);
    // Orca's reading of the page takes it, where "Images, None" alone is a line it leaves out.
    EXPECT_EQ(heardOpening(&page), QStringList{heard(card).name});

    figureaccess::exportLines(card, {{"Images", "3 GB"}});
    EXPECT_EQ(heard(card).name, "Images, 3 GB.");
    figureaccess::exportLines(card, {});
    EXPECT_EQ(heard(card).name, "");
}

TEST(FigureAccessibilityTest, ACardOfShortFactsIsOneLineHeardAsThePageOpens) {
    QWidget page;
    auto* card = new QWidget(&page);
    auto* rows = new QVBoxLayout(card);
    const auto fact = [&](const QString& title, const QString& value) {
        auto* row = new QWidget(card);
        auto* line = new QHBoxLayout(row);
        line->addWidget(new QLabel(title, row));
        line->addWidget(new QLabel(value, row));
        figureaccess::exportFigure(row);
        rows->addWidget(row);
        return row;
    };
    fact(QStringLiteral("Status"), QStringLiteral("Running"));
    QWidget* restarts = fact(QStringLiteral("Restarts"), QStringLiteral("None"));
    page.show();
    // Each fact alone is a line of two words: Orca's reading of the page leaves it out.
    EXPECT_EQ(heardOpening(&page), QStringList{});

    figureaccess::exportFigureList(card);
    EXPECT_EQ(heard(card), (Heard{"Status, Running. Restarts, None.", "text", ""}));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(card)->childCount(), 0);
    EXPECT_EQ(heardOpening(&page), QStringList{"Status, Running. Restarts, None."});

    // A fact that changes or hides changes the card's line; a fact added joins it.
    restarts->findChildren<QLabel*>().at(1)->setText(QStringLiteral("3"));
    figureaccess::update(restarts);
    EXPECT_EQ(heard(card).name, "Status, Running. Restarts, 3.");
    restarts->hide();
    fact(QStringLiteral("Exit code"), QStringLiteral("1"));
    figureaccess::update(card);
    EXPECT_EQ(heard(card).name, "Status, Running. Exit code, 1.");
}

}  // namespace
}  // namespace corvane
