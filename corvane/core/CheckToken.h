#pragma once

#include <QFuture>

#include <functional>
#include <string>

#include "fernhold/client/TokenCheck.h"

namespace corvane {

/// Finds out what an API token may do before it is stored. The verdict arrives through the future,
/// which never fails, and its texts never hold the token. The application checks with the
/// provider; views take the operation and never build a client themselves.
using CheckToken = std::function<QFuture<fernhold::TokenCheck>(const std::string& token)>;

}  // namespace corvane
