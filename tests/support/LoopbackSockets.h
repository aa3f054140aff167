#pragma once

// The TCP connections on this machine's loopback (IPv4 and IPv6) as the system lists them: for a
// stand-in server that must know what became of a connection, not guess it from a length of time.

#include <vector>

namespace fernhold::testing {

/// One end of a connection between two loopback ports.
struct LoopbackSocket {
    int localPort = 0;
    int remotePort = 0;
    /// The system's state: 0x01 established, 0x08 closed by the other end only, 0x0A listening.
    unsigned int state = 0;
    /// Bytes sent and not yet acknowledged by the other end.
    unsigned int sendQueue = 0;
    /// Bytes received and not yet read by the program.
    unsigned int receiveQueue = 0;
};

/// Every end of a TCP connection whose local address is 127.0.0.1 or ::1; empty when the system's
/// tables cannot be read.
std::vector<LoopbackSocket> loopbackSockets();

}  // namespace fernhold::testing
