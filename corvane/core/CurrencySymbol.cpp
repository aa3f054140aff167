#include "corvane/core/CurrencySymbol.h"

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
    return code;
}

}  // namespace corvane
