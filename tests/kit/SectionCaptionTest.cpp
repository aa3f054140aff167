/*
 * Checks a heading label that upper-cases the text it is given, both at construction and on later
 * changes, and takes optional margins.
 */
#include <QPalette>

#include <gtest/gtest.h>

#include "corvane/kit/SectionCaption.h"
#include "corvane/kit/Theme.h"

using namespace corvane;

TEST(SectionCaptionTest, UpperCasesPlainTextInTheSecondaryColour) {
    // As rich text the tag would vanish from view; as plain text it stays and is upper-cased too.
    SectionCaption caption(QStringLiteral("By resource <i>"));
    EXPECT_EQ(caption.text(), "BY RESOURCE <I>");
    EXPECT_EQ(caption.textFormat(), Qt::PlainText);
    EXPECT_EQ(caption.palette().color(QPalette::WindowText), Theme::secondary());
    caption.setCaption(QStringLiteral("By project"));
    EXPECT_EQ(caption.text(), "BY PROJECT");
}

TEST(SectionCaptionTest, InsetsAreOptional) {
    SectionCaption bare(QStringLiteral("Servers"));
    SectionCaption inset(QStringLiteral("Servers"), nullptr, QMargins(16, 0, 16, 4));
    EXPECT_EQ(bare.contentsMargins(), QMargins());
    EXPECT_EQ(inset.contentsMargins(), QMargins(16, 0, 16, 4));
    // 16 + 16 widen the hint by 32, and 0 + 4 heighten it by 4.
    EXPECT_EQ(inset.sizeHint(), bare.sizeHint() + QSize(32, 4));
}
