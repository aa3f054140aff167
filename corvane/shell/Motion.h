#pragma once

#include <chrono>

namespace corvane {

/// Whether views animate. Off on the offscreen platform and in screenshot mode, so that a grab
/// always shows the final state.
class Motion {
public:
    /// On unless switched off or running on the offscreen platform.
    static bool enabled();
    /// Screenshot mode switches animations off for the rest of the run.
    static void setEnabled(bool on);

    /// How long a spring of the given response settles, as an eased animation's duration.
    static int springMilliseconds(std::chrono::duration<double> response);
};

}  // namespace corvane
