#pragma once

#include <QString>

#include <cstdint>

namespace corvane {

/// The object names of the server list's rows.
namespace serverrownames {

/// The object name of a server's row: "server" and the server's number ("server11").
QString rowName(std::int64_t server);

}  // namespace serverrownames

}  // namespace corvane
