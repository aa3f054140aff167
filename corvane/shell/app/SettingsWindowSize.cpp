/*
 * Caps the size at 880 by 680 and leaves 80 pixels free each way: 1280 by 720 gives 880 by 640.
 */
#include "corvane/shell/app/SettingsWindowSize.h"

#include <algorithm>

namespace corvane::settingswindowsize {

QSize contentSize(std::optional<QSize> available) {
    if (!available) {
        return QSize(880, 680);
    }
    return QSize(std::min(available->width() - 80, 880), std::min(available->height() - 80, 680));
}

}  // namespace corvane::settingswindowsize
