/*
 * Checks one server's price row in the settings: what its field shows, what typing into it stores
 * and what its clear button removes. The tests build the row on the fixture's shared settings, act
 * on it through its named child widgets or through the settings directly, then compare the widgets
 * with the stored price. A stored price is looked up by project id and server number, so the row,
 * the setup and the lookup must agree on both. With no stored price the field is empty and its
 * placeholder carries the list price.
 */
#include "corvane/settings/ServerPriceRow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "corvane/settings/DecimalField.h"
#include "corvane/settings/ListPrices.h"
#include "settings/ProjectFormCases.h"
#include "support/ui/Parts.h"
#include "support/ui/SettingsFixture.h"
#include "support/ui/Settle.h"

namespace corvane::testing {
namespace {

using fernhold::Decimal;

class ServerPriceRowTest : public SettingsFixture {
protected:
    ServerPriceRowTest() {
        project.id = QUuid::fromString(QStringLiteral("0b7e2a52-9c1d-4f3e-8a61-5d2c7b9e4f10"));
        project.name = "Shop";
    }

    // An empty optional means that no price is stored for the server. The default of 7 is the
    // number given to the servers built in these tests.
    std::optional<Decimal> stored(std::int64_t server = 7) const {
        return settings.price(project.id, server);
    }
    /// Types into the row's field as the user does (the field has the focus).
    void type(ServerPriceRow& row, const QString& text) {
        findPart<DecimalField>(row, "field")->setFocus();
        // Selecting everything first makes the insert or the Backspace replace the old price
        // instead of adding to it.
        findPart<DecimalField>(row, "field")->selectAll();
        if (text.isEmpty()) {
            QTest::keyClick(findPart<DecimalField>(row, "field"), Qt::Key_Backspace);
        } else {
            findPart<DecimalField>(row, "field")->insert(text);
        }
    }

    Project project;
};

TEST_F(ServerPriceRowTest, ListPriceIsTheNetMonthlyPriceOfTheServersOwnTypeHere) {
    {
        // The block limits this locale's lifetime, so it is gone before the German one is set up
        // below.
        ProjectFormLocale locale(projectFormUS());
        EXPECT_EQ(listprices::listPrice(projectFormServer(7, "web")), QStringLiteral("4.50"));
        EXPECT_EQ(listprices::listPrice(projectFormServer(7, "web", "1234.5", "1469.06")),
                  QStringLiteral("1,234.50"));
        // No entry for the server's location: not the other location's price.
        EXPECT_EQ(listprices::listPrice(projectFormServer(7, "web", "")),
                  QStringLiteral("List price"));
        // Gross prices in the settings change nothing.
        settings.modify([](AppSettings& s) { s.priceKind = fernhold::PriceKind::gross; });
        // Built after the switch to gross prices, so the placeholder is worked out under that
        // setting and must still read 4.50.
        ServerPriceRow row(project, projectFormServer(7, "web"), settings);
        EXPECT_EQ(findPart<DecimalField>(row, "field")->placeholderText(), QStringLiteral("4.50"));
    }
    ProjectFormLocale locale(projectFormGerman());
    EXPECT_EQ(listprices::listPrice(projectFormServer(7, "web")), QStringLiteral("4,50"));
}

TEST_F(ServerPriceRowTest, TypedPricesAreStoredAboveZeroOnlyInEitherLocale) {
    for (const DecimalReading& row : decimalReadings()) {
        SCOPED_TRACE(row.name);
        ProjectFormLocale locale(row.locale);
        // Each reading starts from a stored 20, which tells the outcomes apart: refused text
        // leaves 20, an accepted price replaces it, and anything else leaves nothing stored.
        settings.setPrice(Decimal(20), project.id, 7);
        QWidget window;
        auto* line = new ServerPriceRow(project, projectFormServer(7, "web"), settings, &window);
        auto* elsewhere = new QLineEdit(&window);
        elsewhere->move(0, 60);
        window.show();
        // Qt gives a widget keyboard focus only in the active window, and both the typing and the
        // later move to the other field depend on focus.
        QApplication::setActiveWindow(&window);
        type(*line, QString::fromUtf8(row.text));

        if (row.keeps) {
            EXPECT_EQ(stored(), Decimal(20));
        } else if (row.stored) {
            EXPECT_EQ(stored(), projectFormDecimal(*row.stored));
        } else {
            EXPECT_EQ(stored(), std::nullopt);
        }
        // Once the user leaves the field it shows what is stored, or the list price in grey.
        elsewhere->setFocus();
        // Read from the settings, not from the case, so the field and the button are held to what
        // was really stored.
        const bool has = stored().has_value();
        EXPECT_EQ(findPart<DecimalField>(*line, "field")->text(),
                  has ? DecimalField::format(*stored()) : QString());
        EXPECT_EQ(findPart<DecimalField>(*line, "field")->placeholderText(),
                  listprices::listPrice(projectFormServer(7, "web")));
        EXPECT_EQ(findPart<QAbstractButton>(*line, "clearButton")->isEnabled(), has);
        EXPECT_EQ(findPart<QAbstractButton>(*line, "clearButton")->isHidden(), !has);
    }
}

TEST_F(ServerPriceRowTest, TheClearButtonRemovesThePriceAndKeepsItsPlace) {
    settings.setPrice(projectFormDecimal("12.5"), project.id, 7);
    ServerPriceRow row(project, projectFormServer(7, "web"), settings);
    row.show();
    // The layout must be final before the button's geometry is recorded for the comparison after
    // the click.
    waitUntilSettled(row);
    EXPECT_EQ(findPart<DecimalField>(row, "field")->text(), QStringLiteral("12.5"));
    EXPECT_TRUE(findPart<QAbstractButton>(row, "clearButton")->isEnabled());
    EXPECT_FALSE(findPart<QAbstractButton>(row, "clearButton")->isHidden());
    const QRect place = findPart<QAbstractButton>(row, "clearButton")->geometry();
    EXPECT_EQ(findPart<QAbstractButton>(row, "clearButton")->accessibleName(),
              QStringLiteral("Use the list price"));

    QTest::mouseClick(findPart<QAbstractButton>(row, "clearButton"), Qt::LeftButton);
    deliverPosted();
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_EQ(findPart<DecimalField>(row, "field")->text(), QString());
    EXPECT_FALSE(findPart<QAbstractButton>(row, "clearButton")->isEnabled());
    EXPECT_TRUE(findPart<QAbstractButton>(row, "clearButton")->isHidden());
    EXPECT_TRUE(findPart<QAbstractButton>(row, "clearButton")->sizePolicy().retainSizeWhenHidden());
    // The field still ends left of where the button stood, so it has not grown into the hidden
    // button's space.
    EXPECT_EQ(findPart<DecimalField>(row, "field")->geometry().right() < place.left(), true);
    findPart<DecimalField>(row, "field")->clearFocus();

    // A price stored elsewhere (the same server number in another project) is not this one's.
    settings.setPrice(Decimal(3), QUuid::createUuid(), 7);
    EXPECT_EQ(findPart<DecimalField>(row, "field")->text(), QString());
    EXPECT_TRUE(findPart<QAbstractButton>(row, "clearButton")->isHidden());
    // The same price under this project's id reaches the existing row without rebuilding it. It
    // shows as 3, unpadded, whereas a list price of 6 shows as 6.00.
    settings.setPrice(Decimal(3), project.id, 7);
    EXPECT_EQ(findPart<DecimalField>(row, "field")->text(), QStringLiteral("3"));
    EXPECT_FALSE(findPart<QAbstractButton>(row, "clearButton")->isHidden());
}

TEST_F(ServerPriceRowTest, ANewerReadRenamesTheLineAndTakesItsListPrice) {
    ServerPriceRow row(project, projectFormServer(7, "<b>web</b>"), settings);
    EXPECT_EQ(part<ServerNameLabel>(row, "serverName")->text(), QStringLiteral("<b>web</b>"));
    // The server number stays 7; only the name and the price differ, and the same row object must
    // take both.
    row.setServer(projectFormServer(7, "web-2", "6"));
    EXPECT_EQ(part<ServerNameLabel>(row, "serverName")->text(), QStringLiteral("web-2"));
    EXPECT_EQ(findPart<DecimalField>(row, "field")->placeholderText(), QStringLiteral("6.00"));
}

}  // namespace
}  // namespace corvane::testing
