#include <QApplication>
#include <QFontMetricsF>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

#include "corvane/kit/Theme.h"
#include "corvane/kit/WrappedLabel.h"

#include "support/ui/Settle.h"

using namespace corvane;

namespace {

/// A column 200 wide holding the label: the way a card or a row gives it its width.
struct WrappedColumn {
    QWidget column;
    WrappedLabel* label = new WrappedLabel(QString(), ThemeColor::text, Theme::font(12), &column);

    WrappedColumn() {
        auto* layout = new QVBoxLayout(&column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(label);
        layout->addStretch(1);
    }
};

}  // namespace

/// A text of any length or script wraps at the width it is given: a word longer than a line breaks
/// inside, so the label never asks for more width than its neighbours leave it, and it is as tall
/// as its lines.
TEST(WrappedLabelTest, AnyTextWrapsAtTheWidthItIsGiven) {
    const struct {
        const char* name;
        QString text;
        Qt::TextFormat format;
    } cases[] = {
        {"one long word", QString(300, QLatin1Char('W')), Qt::PlainText},
        {"words", QStringLiteral("db-1 of the shop is off ").repeated(12), Qt::PlainText},
        {"a long word among words",
         QStringLiteral("web ") + QString(200, QLatin1Char('M')) + QStringLiteral(" is off"),
         Qt::PlainText},
        {"right to left",
         QStringLiteral("\u05E9\u05E8\u05EA\u05D9\u05D9\u05E6\u05D5\u05E8").repeated(40),
         Qt::PlainText},
        {"combining marks", QStringLiteral("e\u0301\u0323\u0308").repeated(120), Qt::PlainText},
        {"rich text with a long name",
         QStringLiteral("<b>Idle spend:</b> ") + QString(200, QLatin1Char('M')), Qt::RichText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WrappedColumn fixture;
        fixture.label->setTextFormat(c.format);
        fixture.label->setText(c.text);
        EXPECT_EQ(fixture.label->minimumSizeHint().width(), 0);
        EXPECT_LE(fixture.column.minimumSizeHint().width(), 1);

        fixture.column.resize(200, 900);
        fixture.column.show();
        corvane::testing::waitUntilSettled(fixture.column);

        EXPECT_EQ(fixture.label->width(), 200);
        EXPECT_EQ(fixture.label->text(), c.text);
        // Several lines, and the label is as tall as they are.
        const int lines = fixture.label->heightForWidth(200);
        EXPECT_GE(lines, 3 * fixture.label->fontMetrics().height());
        EXPECT_EQ(fixture.label->height(), lines);
        // Narrower makes it taller; one line's room holds a short text in one line.
        EXPECT_GT(fixture.label->heightForWidth(100), lines);
    }
}

TEST(WrappedLabelTest, AShortTextTakesOneLineAndAsksForItsWidth) {
    WrappedColumn fixture;
    fixture.label->setText(QStringLiteral("web-1 is off"));
    const qreal advance =
        QFontMetricsF(fixture.label->font()).horizontalAdvance(QStringLiteral("web-1 is off"));
    EXPECT_GE(fixture.label->sizeHint().width(), std::ceil(advance));
    EXPECT_LE(fixture.label->heightForWidth(200), fixture.label->fontMetrics().height() + 2);
    // Margins are the label's own.
    fixture.label->setContentsMargins(16, 12, 16, 12);
    EXPECT_EQ(fixture.label->minimumSizeHint().width(), 32);
    EXPECT_LE(fixture.label->heightForWidth(232), fixture.label->fontMetrics().height() + 2 + 24);
}
