#include "corvane/kit/FollowFocus.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "support/ui/Settle.h"

namespace corvane {
namespace {

/// A window of a short scrolling column of fields and buttons, with a button of the window after
/// it: Tab leaves the column there and wraps round into it again.
struct FollowFocusWindow {
    /// The height of each control and the space between two.
    static constexpr int rowHeight = 30;
    static constexpr int spacing = 10;
    static constexpr int viewHeight = 100;
    /// The room of the card above and below its controls.
    static constexpr int cardPadding = 6;

    FollowFocusWindow() {
        auto* layout = new QVBoxLayout(&window);
        area = new QScrollArea(&window);
        area->setFocusPolicy(Qt::NoFocus);
        area->setWidgetResizable(true);
        area->setFixedHeight(viewHeight + 2 * area->frameWidth());
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(spacing);
        // Controls 6 and 7 sit on a card that fits in the view, the card and control 8 in a
        // section that does not.
        auto* section = new QWidget;
        auto* sectionColumn = new QVBoxLayout(section);
        sectionColumn->setContentsMargins(0, 0, 0, 0);
        sectionColumn->setSpacing(spacing);
        card = new QWidget;
        auto* cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(0, cardPadding, 0, cardPadding);
        cardColumn->setSpacing(spacing);
        sectionColumn->addWidget(card);
        followfocus::showWithContext(section);
        followfocus::showWithContext(card);
        for (int i = 0; i < 12; ++i) {
            QWidget* control = i % 2 == 0 ? static_cast<QWidget*>(new QLineEdit)
                                          : new QPushButton(QStringLiteral("Button %1").arg(i));
            control->setObjectName(QStringLiteral("control%1").arg(i));
            control->setFocusPolicy(Qt::StrongFocus);
            control->setFixedHeight(rowHeight);
            if (i == 6 || i == 7) {
                cardColumn->addWidget(control);
            } else if (i == 8) {
                sectionColumn->addWidget(control);
                column->addWidget(section);
            } else {
                column->addWidget(control);
            }
            controls.push_back(control);
        }
        tall = new QPushButton(QStringLiteral("Tall"));
        tall->setObjectName(QStringLiteral("tall"));
        tall->setFocusPolicy(Qt::StrongFocus);
        tall->setFixedHeight(viewHeight * 2);
        column->addWidget(tall);
        area->setWidget(content);
        layout->addWidget(area);
        outside = new QPushButton(QStringLiteral("Outside"), &window);
        outside->setObjectName(QStringLiteral("outside"));
        outside->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(outside);
        followFocus(area);
        window.resize(300, viewHeight + 80);
    }

    bool show() {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window, testing::patienceMs) &&
               testing::waitUntilSettled(window);
    }

    /// The part of the content the view shows.
    QRect shown() const { return QRect(-area->widget()->pos(), area->viewport()->size()); }
    /// Where a control of the content sits in it.
    QRect placeOf(const QWidget* control) const {
        return QRect(control->mapTo(area->widget(), QPoint(0, 0)), control->size());
    }
    int scrolled() const { return area->verticalScrollBar()->value(); }
    void scrollTo(int value) const { area->verticalScrollBar()->setValue(value); }

    QWidget window;
    QScrollArea* area;
    std::vector<QWidget*> controls;
    QWidget* tall;
    QWidget* outside;
    QWidget* card;
};

/// Presses a key where the keyboard is.
void followFocusPress(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

/// Round the window's whole chain of Tab, forwards and backwards, each from the button outside
/// the column with the column scrolled to the far end from where the chain enters it: every
/// control of the column is shown whole when the keyboard reaches it, the first on the wrap too.
TEST(FollowFocus, EveryStopOfTheChainIsShownWholeBothWaysWrapIncluded) {
    FollowFocusWindow ui;
    ASSERT_TRUE(ui.show());
    struct Way {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        /// Where the column stands as the keyboard enters it: at its end for Tab, whose wrap
        /// enters at the top, and at its top for Shift+Tab.
        bool startAtEnd;
    };
    for (const Way& way :
         {Way{"Tab", Qt::NoModifier, true}, Way{"Shift+Tab", Qt::ShiftModifier, false}}) {
        SCOPED_TRACE(way.name);
        ui.outside->setFocus(Qt::TabFocusReason);
        ui.scrollTo(way.startAtEnd ? ui.area->verticalScrollBar()->maximum() : 0);
        int inside = 0;
        for (int stop = 0; stop < 40; ++stop) {
            followFocusPress(Qt::Key_Tab, way.modifiers);
            QWidget* now = QApplication::focusWidget();
            ASSERT_NE(now, nullptr);
            if (now == ui.outside) {
                break;
            }
            ++inside;
            SCOPED_TRACE(now->objectName().toStdString());
            const QRect place = ui.placeOf(now);
            if (now == ui.tall) {
                // Taller than the view: it fills the view, but for the room of its ring.
                constexpr int margin = followfocus::FocusWatch::margin;
                EXPECT_LE(place.top() - margin, ui.shown().top());
                EXPECT_GE(place.bottom() + margin, ui.shown().bottom());
            } else {
                EXPECT_TRUE(ui.shown().contains(place))
                    << "shown " << ui.shown().top() << ".." << ui.shown().bottom() << ", control "
                    << place.top() << ".." << place.bottom();
            }
        }
        EXPECT_EQ(inside, static_cast<int>(ui.controls.size()) + 1);
    }
}

/// The view moves only as far as the control needs: by nothing for one it shows already, and
/// for one below or above it to where the control (with the room of its focus ring) just shows.
TEST(FollowFocus, TheViewMovesOnlyAsFarAsTheControlNeeds) {
    FollowFocusWindow ui;
    ASSERT_TRUE(ui.show());
    constexpr int margin = followfocus::FocusWatch::margin;
    struct Case {
        const char* name;
        int startAt;
        int control;
        /// The view's top afterwards, from the control's and its card's place in the column.
        int (*expected)(const QRect& place, const QRect& card, int view, int startAt);
    };
    const Case cases[] = {
        {"shown already", 0, 1,
         [](const QRect&, const QRect&, int, int startAt) { return startAt; }},
        {"shown already further down", 120, 4,
         [](const QRect&, const QRect&, int, int startAt) { return startAt; }},
        {"just below the view", 0, 3,
         [](const QRect& place, const QRect&, int view, int) {
             return place.bottom() + 1 + margin - view;
         }},
        {"far below the view", 0, 10,
         [](const QRect& place, const QRect&, int view, int) {
             return place.bottom() + 1 + margin - view;
         }},
        {"above the view", 300, 2,
         [](const QRect& place, const QRect&, int, int) { return place.top() - margin; }},
        // A control on a card that fits shows with the whole card, coming from either side.
        {"on a card below the view", 0, 6,
         [](const QRect&, const QRect& card, int view, int) {
             return card.bottom() + 1 + margin - view;
         }},
        {"on a card above the view", 400, 7,
         [](const QRect&, const QRect& card, int, int) { return card.top() - margin; }},
        // In a section too tall for the view, and on no card: the control alone.
        {"in a section taller than the view", 0, 8,
         [](const QRect& place, const QRect&, int view, int) {
             return place.bottom() + 1 + margin - view;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.outside->setFocus(Qt::TabFocusReason);
        ui.scrollTo(c.startAt);
        ASSERT_EQ(ui.scrolled(), c.startAt);
        QWidget* control = ui.controls.at(static_cast<std::size_t>(c.control));
        control->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(control->hasFocus());
        EXPECT_EQ(ui.scrolled(), c.expected(ui.placeOf(control), ui.placeOf(ui.card),
                                            ui.area->viewport()->height(), c.startAt));
        // The layouts looked at once more leave it there.
        ASSERT_TRUE(testing::waitUntilSettled(ui.window));
        EXPECT_TRUE(ui.shown().contains(ui.placeOf(control)));
    }
}

/// A shortcut that gives a control the keyboard shows it; a click on a control the view shows
/// in part leaves the page where it was clicked.
TEST(FollowFocus, AShortcutShowsItsControlAndAClickScrollsNothing) {
    FollowFocusWindow ui;
    ASSERT_TRUE(ui.show());
    QWidget* last = ui.controls.back();
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), &ui.window);
    QObject::connect(shortcut, &QShortcut::activated, last,
                     [last] { last->setFocus(Qt::ShortcutFocusReason); });
    ui.outside->setFocus(Qt::TabFocusReason);
    ui.scrollTo(0);
    followFocusPress(Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(last->hasFocus());
    EXPECT_TRUE(ui.shown().contains(ui.placeOf(last)));

    // The third control shows in part at the view's foot.
    ui.scrollTo(0);
    ui.outside->setFocus(Qt::TabFocusReason);
    QWidget* partly = ui.controls.at(2);
    ASSERT_TRUE(ui.shown().intersects(ui.placeOf(partly)));
    ASSERT_FALSE(ui.shown().contains(ui.placeOf(partly)));
    QTest::mouseClick(partly, Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    ASSERT_TRUE(partly->hasFocus());
    ASSERT_TRUE(testing::waitUntilSettled(ui.window));
    EXPECT_EQ(ui.scrolled(), 0);
}

}  // namespace
}  // namespace corvane
