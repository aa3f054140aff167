#include "support/LoopbackSockets.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace fernhold::testing {

std::vector<LoopbackSocket> loopbackSockets() {
    std::vector<LoopbackSocket> sockets;
    // The table prints each address as the words of its bytes in the machine's order: these are
    // 127.0.0.1 and ::1 on a little-endian machine, the only kind the tests run on.
    struct Table {
        const char* file;
        const char* loopback;
    };
    for (const Table& table : {Table{"/proc/self/net/tcp", "0100007F"},
                               Table{"/proc/self/net/tcp6", "00000000000000000000000001000000"}}) {
        std::ifstream lines(table.file);
        std::string line;
        std::getline(lines, line);  // the column names
        while (std::getline(lines, line)) {
            char local[33] = {};
            unsigned int localPort = 0;
            unsigned int remotePort = 0;
            LoopbackSocket socket;
            if (std::sscanf(line.c_str(), " %*u: %32[0-9A-F]:%4X %*[0-9A-F]:%4X %2X %8X:%8X", local,
                            &localPort, &remotePort, &socket.state, &socket.sendQueue,
                            &socket.receiveQueue) == 6 &&
                std::string(local) == table.loopback) {
                socket.localPort = static_cast<int>(localPort);
                socket.remotePort = static_cast<int>(remotePort);
                sockets.push_back(socket);
            }
        }
    }
    return sockets;
}

}  // namespace fernhold::testing
