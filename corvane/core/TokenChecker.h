#pragma once

#include <QFuture>

#include <functional>
#include <memory>
#include <string>

#include "fernhold/client/HTTPTransport.h"
#include "fernhold/client/TokenCheck.h"

namespace corvane {

/// Finds out what an API token may do before it is stored: builds a throw-away client of the
/// cloud API for the token alone (read-only access, a transport of its own) and runs the
/// library's token test on the I/O pool. Views call it and never build a client themselves.
class TokenChecker {
public:
    /// Makes the transport of one test; each test gets a new one.
    using TransportFactory = std::function<std::shared_ptr<fernhold::HTTPTransport>()>;

    /// Tests over the network, a fresh CurlTransport each time.
    TokenChecker();
    /// Tests over the transports that `factory` makes.
    explicit TokenChecker(TransportFactory factory);

    /// The verdict on `token`, delivered through the future; never fails. The verdict's texts
    /// never hold the token: a provider or transport text that repeats it has it blanked out.
    QFuture<fernhold::TokenCheck> check(const std::string& token) const;

private:
    /// `check` with every appearance of `token` in its texts replaced by a mask.
    static fernhold::TokenCheck withoutToken(const fernhold::TokenCheck& check,
                                             const std::string& token);
    TransportFactory factory_;
};

}  // namespace corvane
