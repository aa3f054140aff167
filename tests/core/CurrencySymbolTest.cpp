/*
 * Checks currencySymbol against a table: known codes give their sign or abbreviation, unlisted
 * codes come back unchanged with their case kept, and markup characters come back as HTML
 * entities. Empty text stays empty.
 */
#include "corvane/core/CurrencySymbol.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(CurrencySymbolTest, KnownCodesGiveSymbolsAndOnlyPlainCodesPassAsTheyAre) {
    struct Case {
        const char* code;
        const char* shown;
    };
    const Case cases[] = {
        {"EUR", "€"},         {"eur", "€"},       {"SEK", "kr"},
        {"XYZ", "XYZ"},       {"btc", "btc"},     {"<img src=x>", "&lt;img src=x&gt;"},
        {"<b>", "&lt;b&gt;"}, {"A&B", "A&amp;B"}, {"\"Q\"", "&quot;Q&quot;"},
        {"US", "US"},         {"ÄÖÜ", "ÄÖÜ"},     {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(currencySymbol(QString::fromUtf8(c.code)).toStdString(), c.shown) << c.code;
    }
}

}  // namespace
}  // namespace corvane
