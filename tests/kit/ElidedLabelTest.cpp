#include <QApplication>
#include <QHBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "corvane/kit/ElidedLabel.h"
#include "corvane/kit/Theme.h"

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
        QApplication::processEvents();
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
