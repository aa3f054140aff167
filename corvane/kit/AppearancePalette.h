#pragma once

#include <QPalette>

#include "corvane/kit/Theme.h"

namespace corvane {

/// The application's own light and dark palettes, made for the Fusion style: what the
/// application sets when it chooses its appearance itself (screenshot runs, pictures of views)
/// instead of following the desktop's. `Theme` judges each as the appearance it is named for.
QPalette appearancePalette(Appearance appearance);

}  // namespace corvane
