#pragma once

#include <QString>

#include "corvane/core/MenuBarReadout.h"

namespace corvane {

/// The texts of the General page's choices and its request estimate.
namespace generaltexts {

/// The text of a poll interval: "30 seconds", "1 minute", "2 minutes", "5 minutes".
QString label(double seconds);
/// The text of a readout choice.
QString label(MenuBarReadout readout);
/// The request estimate for the largest project's servers at a poll interval: an hour of polls'
/// own requests (the server list and one metrics read per server) and an allowance for the reads
/// beside them, which is an estimate, not a count.
QString budgetText(int servers, double interval);

}  // namespace generaltexts

}  // namespace corvane
