#pragma once

#include "corvane/kit/ElidedLabel.h"

namespace corvane {

/// A line of the server facts and disks: the kit's elided label under the name those cards use.
class FactLine final : public ElidedLabel {
    Q_OBJECT

public:
    using ElidedLabel::ElidedLabel;
};

}  // namespace corvane
