// The page sweep (support/ui/PageSweep.h) on a small page of its own: it must find a text hidden
// in an unnamed filler or painted under a name that holds it, a figure heard bare (its title a
// line apart) or not at all, a missing value heard as its mark and a state shown by colour alone,
// pass the page told right, and fail on a page that draws nothing.

#include "support/ui/PageSweep.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <utility>

#include "corvane/kit/access/DeclaredAccessibility.h"
#include "corvane/kit/access/FigureAccessibility.h"
#include "corvane/kit/access/PageReading.h"

namespace corvane {
namespace {

using namespace corvane::testing;

/// The sweep itself, on a small page of its own: a text hidden in an unnamed filler is not
/// reached, a figure that is read alone is bare, one that is nowhere heard is unheard, a state
/// drawn as a colour alone is not heard, and the page told right passes.
/// A row that paints its title and its figure apart, on one line, as a disk-usage row does.
class SweepPainted final : public QWidget {
public:
    explicit SweepPainted(QWidget* parent) : QWidget(parent) { setMinimumSize(200, 24); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawText(QPoint(2, 16), QStringLiteral("Images"));
        painter.drawText(QPoint(120, 16), QStringLiteral("3.2 GB"));
    }
};

TEST(PageSweepMatcherTest, TheSweepFailsOnATextHiddenAndAFigureUnheardOrBare) {
    const struct {
        const char* name;
        /// The painted row's accessible name ("" leaves it an unnamed filler).
        const char* rowName;
        QStringList heard;
        QStringList stateWords;
        QStringList faults;
    } cases[] = {
        {"told right",
         "Images, 3.2 GB",
         {QStringLiteral("Disk, Images, 3.2 GB · CPU, 12%")},
         {},
         {}},
        {"a text in an unnamed filler",
         "",
         {QStringLiteral("CPU, 12%")},
         {},
         {QStringLiteral("unreached \"Images\" (QWidget.diskRow)"),
          QStringLiteral("unreached \"3.2 GB\" (QWidget.diskRow)")}},
        {"a figure read alone",
         "Images, 3.2 GB",
         {QStringLiteral("12%"), QStringLiteral("Images, 3.2 GB")},
         {},
         {QStringLiteral("bare \"12%\" (QLabel.cpuFigure)")}},
        {"a figure nowhere heard",
         "Images, 3.2 GB",
         {QStringLiteral("CPU")},
         {},
         {QStringLiteral("unheard \"3.2 GB\" (QWidget.diskRow)"),
          QStringLiteral("unheard \"12%\" (QLabel.cpuFigure)")}},
        {"a state by colour alone",
         "Images, 3.2 GB",
         {QStringLiteral("Images, 3.2 GB"), QStringLiteral("CPU, 12%"),
          QStringLiteral("Power, offline")},
         {QStringLiteral("Off")},
         {QStringLiteral("state \"Off\" not heard")}},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.name);
        QWidget page;
        page.resize(300, 120);
        auto* layout = new QVBoxLayout(&page);
        auto* title = new QLabel(QStringLiteral("CPU"), &page);
        auto* figure = new QLabel(QStringLiteral("12%"), &page);
        figure->setObjectName(QStringLiteral("cpuFigure"));
        auto* row = new SweepPainted(&page);
        row->setObjectName(QStringLiteral("diskRow"));
        row->setAccessibleName(QString::fromUtf8(one.rowName));
        layout->addWidget(title);
        layout->addWidget(figure);
        layout->addWidget(row);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        SweptPage swept;
        swept.drawn = &page;
        swept.window = &page;
        swept.heard = one.heard;
        swept.stateWords = one.stateWords;
        QStringList faults = sweepFaults(QString::fromUtf8(one.name), swept, {});
        faults.sort();
        QStringList expected = one.faults;
        expected.sort();
        EXPECT_EQ(faults, expected);
    }

    // A page that draws nothing fails rather than passes.
    QWidget empty;
    empty.resize(100, 100);
    empty.show();
    SweptPage none;
    none.drawn = &empty;
    none.window = &empty;
    EXPECT_EQ(sweepFaults(QStringLiteral("empty"), none, {}),
              QStringList{QStringLiteral("the page drew no text")});
}

/// A line of facts painted as one text, as a row's meta line is.
class SweepLine final : public QWidget {
public:
    SweepLine(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
        setMinimumSize(280, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawText(QPoint(2, 16), text_);
    }

private:
    QString text_;
};

/// A drawn line's parts between " · " are its facts: each must be reached and, where it is a
/// figure, heard with a title, in whatever order the words say them; a mark drawn in a title's
/// place (an arrow) is said by the title.
TEST(PageSweepMatcherTest, ALineIsHeardFactByFact) {
    const struct {
        const char* name;
        const char* drawn;
        /// The line's accessible name, also what is heard of the page.
        const char* words;
        QStringList faults;
    } cases[] = {
        {"each fact heard, the status first",
         "CX22 · Falkenstein · Off",
         "Off, db, CX22 · Falkenstein",
         {}},
        {"a fact left out",
         "CX22 · Falkenstein · Off",
         "db, CX22 · Falkenstein",
         {QStringLiteral("unreached \"Off\" of \"CX22 · Falkenstein · Off\" (QWidget.line)")}},
        {"a figure heard after its title", "12% now · avg 9%", "CPU, 12% now, avg 9%", {}},
        {"a figure of the line not heard",
         "12% now · avg 9%",
         "CPU, 12% now",
         {QStringLiteral("unreached \"avg 9%\" of \"12% now · avg 9%\" (QWidget.line)")}},
        {"an arrow said by its title", "↑ 3 KB/s", "Net out, 3 KB/s", {}},
        {"an unknown rate said in words", "↑ -", "Net out, no data", {}},
        {"an unknown rate said as its mark",
         "↑ -",
         "Net out, -",
         {QStringLiteral(
             "unreached \"-\" (QWidget.line): a missing value, to be heard as \"no data\"")}},
        {"two unknown rates, each said in words",
         "↑ - · ↓ -",
         "Net out, no data, Net in, no data",
         {}},
        {"two unknown rates said in words once",
         "↑ - · ↓ -",
         "Net out, no data, Net in",
         {QStringLiteral("2 missing values drawn, \"no data\" heard 1 times (net out, no data, "
                         "net in)")}},
        {"an arrow said by nothing",
         "↑ 3 KB/s",
         "3 KB/s",
         {QStringLiteral("bare \"3 KB/s\" (QWidget.line)")}},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.name);
        QWidget page;
        page.resize(300, 60);
        auto* layout = new QVBoxLayout(&page);
        auto* line = new SweepLine(QString::fromUtf8(one.drawn), &page);
        line->setObjectName(QStringLiteral("line"));
        line->setAccessibleName(QString::fromUtf8(one.words));
        layout->addWidget(line);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        SweptPage swept;
        swept.drawn = &page;
        swept.window = &page;
        swept.heard = {QString::fromUtf8(one.words)};
        EXPECT_EQ(sweepFaults(QString::fromUtf8(one.name), swept, {}), one.faults);
    }
}

/// A figure is titled only by words in its own line: a page's reading told of a control (a tab
/// chosen by keys, a settings row) is heard line by line, and a bare figure in it stays bare.
TEST(PageSweepMatcherTest, AFigureIsTitledOnlyInItsOwnLine) {
    for (const bool titled : {true, false}) {
        SCOPED_TRACE(titled ? "the figure's line holds its title" : "the title is a line apart");
        QWidget page;
        page.resize(300, 120);
        auto* layout = new QVBoxLayout(&page);
        auto* title = new QLabel(QStringLiteral("Disk"), &page);
        auto* figure = new QLabel(QStringLiteral("45%"), &page);
        figure->setObjectName(QStringLiteral("figure"));
        if (titled) {
            figureaccess::exportFigure(figure, {title, figure});
        }
        auto* tab = new QPushButton(QStringLiteral("Read"), &page);
        layout->addWidget(title);
        layout->addWidget(figure);
        layout->addWidget(tab);
        page.show();
        page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
        tab->setFocus(Qt::TabFocusReason);
        tab->setAccessibleDescription(pagereading::pageReading(&page));
        SweptPage swept;
        swept.drawn = &page;
        swept.window = &page;
        swept.heard = heardWhereTheKeyboardIs(page);
        EXPECT_EQ(
            sweepFaults(QStringLiteral("a page read to a tab"), swept, {}),
            titled ? QStringList{} : QStringList{QStringLiteral("bare \"45%\" (QLabel.figure)")})
            << swept.heard.join(QStringLiteral(" | ")).toStdString();
    }
}

/// A text is reached by the element that draws it, never by the name of one around it: a word
/// painted on a pane named with that word among others is not heard.
TEST(PageSweepMatcherTest, APaintedTextIsNotReachedByTheNameAroundIt) {
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "the painting named by its text" : "the painting unnamed");
        QWidget page;
        page.resize(300, 60);
        declaredaccess::setRole(&page, QAccessible::Pane);
        page.setAccessibleName(QStringLiteral("Corvane is locked"));
        auto* layout = new QVBoxLayout(&page);
        auto* painted = new SweepLine(QStringLiteral("Corvane"), &page);
        painted->setObjectName(QStringLiteral("glyph"));
        if (named) {
            painted->setAccessibleName(QStringLiteral("Corvane"));
        }
        layout->addWidget(painted);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        SweptPage swept;
        swept.drawn = &page;
        swept.window = &page;
        EXPECT_EQ(sweepFaults(QStringLiteral("painted"), swept, {}),
                  named ? QStringList{}
                        : QStringList{QStringLiteral("unreached \"Corvane\" (QWidget.glyph)")});
    }
}

/// A title hidden from assistive technology as a part of the figure that says it ("Uptime" above
/// "100%") is reached in that figure's words; one hidden with its words nowhere is not.
TEST(PageSweepMatcherTest, ATitleHiddenAsAPartOfItsFigureIsReachedThere) {
    for (const bool told : {true, false}) {
        SCOPED_TRACE(told ? "told by its figure" : "hidden alone");
        QWidget page;
        page.resize(300, 120);
        auto* layout = new QVBoxLayout(&page);
        auto* card = new QWidget(&page);
        auto* column = new QVBoxLayout(card);
        auto* line = new QWidget(card);
        auto* lineBox = new QHBoxLayout(line);
        auto* title = new QLabel(QStringLiteral("Uptime"), line);
        title->setObjectName(QStringLiteral("title"));
        lineBox->addWidget(title);
        auto* figure = new QLabel(QStringLiteral("100%"), card);
        column->addWidget(line);
        column->addWidget(figure);
        layout->addWidget(card);
        if (told) {
            figureaccess::exportFigure(figure, {title, figure});
        } else {
            declaredaccess::hide(title);
        }
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        SweptPage swept;
        swept.drawn = &page;
        swept.window = &page;
        swept.heard = {QStringLiteral("Uptime, 100%")};
        EXPECT_EQ(sweepFaults(QStringLiteral("hidden"), swept, {}),
                  told ? QStringList{}
                       : QStringList{QStringLiteral("unreached \"Uptime\" (QLabel.title)")});
    }
}

}  // namespace
}  // namespace corvane
