#pragma once

#include <QObject>

#include "corvane/shell/costs/CostsSource.h"

namespace corvane {

/// What the costs page reads of the core: the projects, the ones in view, their cost reports
/// and polled data, as one plain value. Built the way `PanelModel` describes. Main thread only.
/// Pages read the core this way (the read pattern): docs/architecture.md.
class CostsModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// The core's state now.
    virtual CostsSource source() const = 0;

Q_SIGNALS:
    /// The source may have changed.
    void changed();
};

}  // namespace corvane
