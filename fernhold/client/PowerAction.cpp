/*
 * Holds the wire names, shown texts and URL paths of the server power actions, and recognises such
 * paths again. The strings in rawValue() are the single source: path() writes them into the URL,
 * while parsePowerAction() and through it allowsPowerActionPath() compare against them. Changing
 * one therefore changes both the request and the check that accepts it.
 */
#include "fernhold/client/PowerAction.h"

#include <vector>

#include "fernhold/support/Parsing.h"

namespace fernhold {

std::string_view rawValue(PowerAction action) {
    switch (action) {
        case PowerAction::start:
            return "poweron";
        case PowerAction::shutdown:
            return "shutdown";
        case PowerAction::reboot:
            return "reboot";
        case PowerAction::powerOff:
            return "poweroff";
        case PowerAction::reset:
            return "reset";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "";
}

// Searches allPowerActions, so an action missing from that array would get a path from path() that
// allowsPowerActionPath() then rejects.
std::optional<PowerAction> parsePowerAction(std::string_view text) {
    for (PowerAction action : allPowerActions) {
        if (rawValue(action) == text) {
            return action;
        }
    }
    return std::nullopt;
}

std::string_view title(PowerAction action) {
    switch (action) {
        case PowerAction::start:
            return "Start";
        case PowerAction::shutdown:
            return "Shut Down";
        case PowerAction::reboot:
            return "Reboot";
        case PowerAction::powerOff:
            return "Power Off";
        case PowerAction::reset:
            return "Reset";
    }
    return "";
}

std::string_view detail(PowerAction action) {
    switch (action) {
        case PowerAction::start:
            return "Powers the server on.";
        case PowerAction::shutdown:
            return "Asks the OS to shut down cleanly.";
        case PowerAction::reboot:
            return "Asks the OS to restart cleanly.";
        case PowerAction::powerOff:
            return "Cuts power at once, like pulling the plug. Unsaved data can be lost.";
        case PowerAction::reset:
            return "Hard restart, like pressing the reset button. Unsaved data can be lost.";
    }
    return "";
}

bool isDestructive(PowerAction action) {
    return action == PowerAction::powerOff || action == PowerAction::reset;
}

// Any status other than running or off offers no action at all.
std::vector<PowerAction> available(ServerStatus status) {
    switch (status) {
        case ServerStatus::running:
            return {PowerAction::shutdown, PowerAction::reboot, PowerAction::powerOff,
                    PowerAction::reset};
        case ServerStatus::off:
            return {PowerAction::start};
        default:
            return {};
    }
}

std::string path(PowerAction action, std::int64_t server) {
    return "/servers/" + std::to_string(server) + "/actions/" + std::string(rawValue(action));
}

// Splits on "/" and drops empty pieces, so the leading slash adds nothing:
// "/servers/42/actions/reboot" becomes "servers", "42", "actions", "reboot" and passes. An empty
// path yields no pieces and fails.
bool allowsPowerActionPath(std::string_view path) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // The bound includes path.size() because a path ending in "/" leaves start there; that last
    // round finds no slash, adds no piece and breaks.
    while (start <= path.size()) {
        auto slash = path.find('/', start);
        auto end = slash == std::string_view::npos ? path.size() : slash;
        if (end > start) {
            pieces.push_back(path.substr(start, end - start));
        }
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    // The size test must come first, as it guards the four index accesses.
    return pieces.size() == 4 && pieces[0] == "servers" && parseInt64(pieces[1]).has_value() &&
           pieces[2] == "actions" && parsePowerAction(pieces[3]).has_value();
}

}  // namespace fernhold
