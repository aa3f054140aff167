#pragma once

#include <QString>

#include "fernhold/models/Server.h"

namespace corvane {

/// The titles the environment picker gives its entries.
namespace environmenttitles {

/// "Automatic (Production, from label)" when the server's labels name an environment, else
/// "Automatic".
QString automatic(const fernhold::Server& server);

}  // namespace environmenttitles

}  // namespace corvane
