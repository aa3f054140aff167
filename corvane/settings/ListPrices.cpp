#include "corvane/settings/ListPrices.h"

#include "corvane/settings/DecimalField.h"
#include "fernhold/models/Price.h"

namespace corvane::listprices {

QString listPrice(const fernhold::Server& server) {
    // The prices the server's own type carries, never the provider's price list: they are there
    // with every read of the server.
    const auto entry = fernhold::price(server.serverType.prices, server.location.name);
    if (!entry) {
        return QStringLiteral("List price");
    }
    return DecimalField::format(entry->priceMonthly.net, 2);
}

}  // namespace corvane::listprices
