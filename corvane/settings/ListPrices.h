#pragma once

#include <QString>

#include "fernhold/models/Server.h"

namespace corvane {

/// How the project form shows a server's list price.
namespace listprices {

/// The placeholder of a server's price field: the net monthly list price that the server's own
/// type carries for its location, with two fraction digits in the default locale; "List price"
/// when the type lists no price there.
QString listPrice(const fernhold::Server& server);

}  // namespace listprices

}  // namespace corvane
