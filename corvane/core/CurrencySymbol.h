#pragma once

#include <QString>

namespace corvane {

/// The symbol of a currency code ("EUR" gives "€", in any case); the code itself when it has none
/// here.
QString currencySymbol(const QString& code);

}  // namespace corvane
