#pragma once

#include <QString>

namespace corvane {

/// The symbol of a currency code ("EUR" gives "€", in any case); the code itself when it has none
/// here. The code comes from the network and ends up in rich text (tooltips): it passes as it is
/// only when it is three ASCII letters, any other text comes back HTML-escaped.
QString currencySymbol(const QString& code);

}  // namespace corvane
