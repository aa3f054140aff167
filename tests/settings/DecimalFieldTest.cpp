/*
 * Checks a decimal input field in two layers: its text conversions as plain calls, and its
 * behaviour under real key presses. The conversion tests walk tables of rows through read and
 * format with a US and a German locale, so the same characters can be accepted in one and refused
 * in the other. The last test drives one field in a shown window, where every step builds on the
 * text, focus and signal count left by the step before.
 */
#include "corvane/settings/DecimalField.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "settings/ProjectFormCases.h"

namespace corvane::testing {
namespace {

using fernhold::Decimal;

// Validity and value are separate expectations: blank text is valid yet holds no value, while
// "abc" is invalid and holds none either.
struct DecimalReadCase {
    const char* locale;  // "en" or "de"
    const char* text;
    bool valid;
    const char* value;  // none when empty
};

TEST(DecimalFieldTest, ReadsTheLocalesNumbersIntoExactDecimals) {
    const DecimalReadCase cases[] = {
        {"en", "150", true, "150"},
        {"en", "1,234.5", true, "1234.5"},
        {"en", " 4.5 ", true, "4.5"},
        {"en", ".5", true, "0.5"},
        {"en", "0", true, "0"},
        {"en", "-5", true, "-5"},
        {"en", "", true, nullptr},
        {"en", "  ", true, nullptr},
        {"en", "0.1", true, "0.1"},     // exact, not the nearest double
        {"en", "4.567", true, "4.57"},  // cents
        {"en", "1,234,567.89", true, "1234567.89"},
        {"en", "abc", false, nullptr},
        {"en", "4,5", false, nullptr},  // a comma groups three digits here
        {"en", "1,23", false, nullptr},
        {"en", "1e3", false, nullptr},  // no exponents
        {"en", "$5", false, nullptr},
        {"en", "-", false, nullptr},
        {"en", ".", false, nullptr},
        {"en", "1.2.3", false, nullptr},
        {"en", "4,5.", false, nullptr},
        {"de", "4,5", true, "4.5"},
        {"de", "1.234,5", true, "1234.5"},
        {"de", "150", true, "150"},
        {"de", "4.5", false, nullptr},  // a full stop groups three digits here
        {"de", "abc", false, nullptr},
    };
    for (const auto& row : cases) {
        // The quotes keep blank rows such as "  " recognisable in a failure message.
        SCOPED_TRACE(std::string(row.locale) + " '" + row.text + "'");
        const QLocale locale =
            std::string(row.locale) == "de" ? projectFormGerman() : projectFormUS();
        const auto reading = DecimalField::read(QString::fromUtf8(row.text), locale);
        EXPECT_EQ(reading.valid, row.valid);
        if (row.value != nullptr) {
            // Stops the test here on an empty optional, since the next lines dereference it.
            ASSERT_TRUE(reading.value.has_value());
            EXPECT_EQ(*reading.value, projectFormDecimal(row.value));
            // The written form is compared as well as the value, so "4.567" must also print as
            // 4.57 does.
            EXPECT_EQ(reading.value->toString(), projectFormDecimal(row.value).toString());
        } else {
            EXPECT_FALSE(reading.value.has_value());
        }
    }
}

TEST(DecimalFieldTest, ShowsZeroToTwoFractionDigitsGroupedInTheLocale) {
    struct Case {
        const char* value;
        const char* en;
        const char* de;
    };
    const Case cases[] = {
        {"4.5", "4.5", "4,5"},     {"150", "150", "150"},     {"1234.5", "1,234.5", "1.234,5"},
        {"4.567", "4.57", "4,57"}, {"0.005", "0.01", "0,01"}, {"12.10", "12.1", "12,1"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.value);
        // Without a digit count, trailing zeros go and a third digit is rounded: 12.10 shows as
        // "12.1", and the tie 0.005 goes up to "0.01".
        EXPECT_EQ(DecimalField::format(projectFormDecimal(row.value), projectFormUS()),
                  QString::fromUtf8(row.en));
        EXPECT_EQ(DecimalField::format(projectFormDecimal(row.value), projectFormGerman()),
                  QString::fromUtf8(row.de));
        // What the field shows reads back as the value it shows.
        EXPECT_EQ(DecimalField::read(QString::fromUtf8(row.en), projectFormUS()).value,
                  projectFormDecimal(row.value).rounded(2));
    }
    // A digit count of 2 pads instead: 4.5 becomes "4.50".
    EXPECT_EQ(DecimalField::format(projectFormDecimal("4.5"), 2, projectFormUS()),
              QStringLiteral("4.50"));
    EXPECT_EQ(DecimalField::format(projectFormDecimal("4.5"), 2, projectFormGerman()),
              QStringLiteral("4,50"));
    EXPECT_EQ(DecimalField::format(projectFormDecimal("1234"), 2, projectFormUS()),
              QStringLiteral("1,234.00"));
}

TEST(DecimalFieldTest, HandsOverEditsThatReadAndNeverRewritesTheTextUnderTheCursor) {
    QWidget window;
    auto* field = new DecimalField(&window);
    // A second widget that can take the focus away from the field later on.
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    // Key focus goes to widgets of the active window, so this comes before setFocus.
    QApplication::setActiveWindow(&window);
    field->setFocus();
    QSignalSpy edits(field, &DecimalField::valueEdited);

    QTest::keyClicks(field, QStringLiteral("12"));
    // One signal for each key, "1" then "12"; the assertion guards the index used next.
    ASSERT_EQ(edits.count(), 2);
    EXPECT_EQ(edits.at(1).at(0).value<std::optional<Decimal>>(), std::optional<Decimal>(12));
    QTest::keyClicks(field, QStringLiteral("x"));  // "12x" does not read: nothing handed over
    EXPECT_EQ(edits.count(), 2);
    for (int i = 0; i < 3; ++i) {  // "12", "1", ""
        QTest::keyClick(field, Qt::Key_Backspace);
    }
    // Two typed edits plus three deletions: index 2 is "12" again once the x is gone, 3 is "1",
    // and 4 is the emptied field, handed over as no value.
    ASSERT_EQ(edits.count(), 5);
    EXPECT_EQ(edits.at(3).at(0).value<std::optional<Decimal>>(), std::optional<Decimal>(1));
    EXPECT_EQ(edits.at(4).at(0).value<std::optional<Decimal>>(), std::nullopt);

    // A value from outside while the user types is kept for later.
    QTest::keyClicks(field, QStringLiteral("7.25"));
    // A place in the middle of the text, because QLineEdit::setText would move the cursor to the
    // end and so show up below.
    field->setCursorPosition(1);
    field->setValue(Decimal(99));
    EXPECT_EQ(field->text(), QStringLiteral("7.25"));
    EXPECT_EQ(field->cursorPosition(), 1);
    // Losing the focus is what brings the kept 99 into view, replacing the typed 7.25.
    other->setFocus();
    EXPECT_EQ(field->text(), QStringLiteral("99"));
    // The field no longer has the focus, so this value shows at once, and no value means empty
    // text.
    field->setValue(std::nullopt);
    EXPECT_EQ(field->text(), QString());
}

}  // namespace
}  // namespace corvane::testing
