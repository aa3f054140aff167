#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>

class QObject;
class QVariantAnimation;

namespace corvane {

/// Whether views animate. Off on the offscreen platform and in screenshot mode, so that a grab
/// always shows the final state.
class Motion {
public:
    /// On unless switched off or running on the offscreen platform.
    static bool enabled();
    /// Screenshot mode switches animations off for the rest of the run.
    static void setEnabled(bool on);

    /// A progress from 0 to 1, owned by `owner` and not started: it eases out over the time a
    /// spring of the given response takes to settle, and hands every value to `step`.
    static QVariantAnimation* spring(QObject* owner, std::chrono::duration<double> response,
                                     std::function<void(qreal)> step);
};

}  // namespace corvane
