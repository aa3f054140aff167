/*
 * Looks a currency code up in a small table and falls back to the code itself, escaped unless it
 * is plain letters.
 */
#include "corvane/core/CurrencySymbol.h"

#include <algorithm>
#include <array>
#include <utility>

namespace corvane {

QString currencySymbol(const QString& code) {
    static const std::array<std::pair<const char*, const char*>, 6> symbols = {{
        {"EUR", "€"},
        {"USD", "$"},
        {"GBP", "£"},
        {"JPY", "¥"},
        {"CHF", "CHF"},
        {"SEK", "kr"},
    }};
    const QString upper = code.toUpper();
    for (const auto& [known, symbol] : symbols) {
        if (upper == QLatin1String(known)) {
            return QString::fromUtf8(symbol);
        }
    }
    // Both tests must hold: "a<b" has three characters but comes back as "a&lt;b", while "nok"
    // passes with its case kept.
    const bool plainCode = code.size() == 3 && std::all_of(code.begin(), code.end(), [](QChar c) {
                               return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
                           });
    return plainCode ? code : code.toHtmlEscaped();
}

}  // namespace corvane
