#pragma once

#include <QString>

#include <exception>

#include "fernhold/client/PowerAction.h"
#include "fernhold/models/ServerStatus.h"

namespace corvane {

/// The texts of the server page's power box: the question it asks, the outcome of a request and
/// the status it shows while the server changes state.
namespace powertexts {

/// The action's title: "Reboot", "Power off", ...
QString title(fernhold::PowerAction action);
/// The sentence under the question that says what the action does.
QString detail(fernhold::PowerAction action);
/// The outcome text of a request: "Reboot sent. The status updates in a few seconds." for a
/// success (no error), else "Hetzner refused: <code>." for a refusal of the API, "Could not send
/// reboot." for any other provider error, "Could not reach Hetzner." for the rest.
QString message(fernhold::PowerAction action, const std::exception_ptr& error);
/// "Starting…": the status's raw value with a capital first letter and an ellipsis.
QString transitionText(fernhold::ServerStatus status);

}  // namespace powertexts

}  // namespace corvane
