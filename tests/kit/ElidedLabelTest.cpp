#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "corvane/kit/ElidedLabel.h"
#include "corvane/kit/Theme.h"

#include "support/ui/Settle.h"

using namespace corvane;

namespace {

const QString longLine =
    QStringLiteral("registry.example:5000/team/a-rather-long-image-name:1.2.3");

/// A row 160 wide: the label, then a neighbour of 40 that must keep its place.
struct ElidedRow {
    QWidget row;
    ElidedLabel* label = new ElidedLabel(ThemeColor::secondary, Theme::font(12), &row);
    QWidget* neighbour = new QWidget(&row);

    ElidedRow() {
        auto* layout = new QHBoxLayout(&row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        layout->addWidget(label);
        neighbour->setFixedSize(40, 10);
        layout->addWidget(neighbour);
    }
    void showAt(int width) {
        row.resize(width, 30);
        row.show();
        corvane::testing::waitUntilSettled(row);
    }
};

}  // namespace

TEST(ElidedLabelTest, ALongTextGivesWayInsteadOfWideningItsRow) {
    ElidedRow fixture;
    fixture.label->setText(longLine);
    EXPECT_EQ(fixture.row.minimumSizeHint().width(), 40 + 8);
    fixture.showAt(160);
    EXPECT_EQ(fixture.row.width(), 160);
    EXPECT_LE(fixture.neighbour->geometry().right(), 159);
    EXPECT_LE(fixture.label->geometry().right(), fixture.neighbour->x());
    // The whole text stays the label's text; only what is painted is shortened.
    EXPECT_EQ(fixture.label->text(), longLine);
    const QString shown = fixture.label->shownText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(fixture.label->fontMetrics().horizontalAdvance(shown), fixture.label->width());
}

TEST(ElidedLabelTest, AShortTextIsShownWholeAndAsksForItsWidth) {
    ElidedRow fixture;
    fixture.label->setText(QStringLiteral("web-1"));
    fixture.showAt(400);
    EXPECT_EQ(fixture.label->shownText(), "web-1");
    // Its size hint holds the whole text, so that a layout that asks for it never cuts it.
    EXPECT_GE(fixture.label->sizeHint().width(),
              fixture.label->fontMetrics().horizontalAdvance(QStringLiteral("web-1")));
    fixture.label->setElideMode(Qt::ElideMiddle);
    fixture.label->setText(longLine);
    fixture.showAt(160);
    const QString shown = fixture.label->shownText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("reg"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("1.2.3"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
}

TEST(ElidedLabelTest, ASelectableLineSelectsTheTextAsShownAndKeepsTheWholeText) {
    ElidedRow fixture;
    fixture.label->setElideMode(Qt::ElideMiddle);
    fixture.label->setSelectable(true);
    fixture.label->setText(longLine);
    fixture.showAt(160);
    const QString shown = fixture.label->shownText();
    ASSERT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_EQ(fixture.label->text(), longLine);

    // The user drags across the line from one end to the other.
    const int middle = fixture.label->height() / 2;
    QWidget* under = fixture.row.childAt(fixture.label->mapTo(&fixture.row, QPoint(1, middle)));
    auto* line = qobject_cast<QLabel*>(under);
    ASSERT_NE(line, nullptr);
    QTest::mousePress(line, Qt::LeftButton, {}, QPoint(0, middle));
    QTest::mouseMove(line, QPoint(line->width() - 1, middle));
    QTest::mouseRelease(line, Qt::LeftButton, {}, QPoint(line->width() - 1, middle));
    EXPECT_EQ(line->selectedText(), shown);
    // A repaint with the same text keeps the selection.
    fixture.label->repaint();
    EXPECT_EQ(line->selectedText(), shown);

    // Room for the whole text: the line holds it whole.
    fixture.showAt(600);
    EXPECT_EQ(fixture.label->shownText(), longLine);
    EXPECT_EQ(line->text(), longLine);
    EXPECT_EQ(line->geometry(), fixture.label->contentsRect());

    fixture.label->setSelectable(false);
    EXPECT_EQ(fixture.label->findChild<QLabel*>(), nullptr);
}
