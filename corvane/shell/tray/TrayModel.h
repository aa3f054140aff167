#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include <optional>

#include "corvane/core/MenuBarReadout.h"

namespace corvane {

/// What the tray item reads of the monitoring core and asks of it. The application hands the
/// status bar controller an adapter over its store and monitor; tests hand it a stand-in.
/// Main thread only.
/// Pages read the core this way (the read pattern): docs/architecture.md.
class TrayModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool hasProjects() const = 0;
    /// The status dot's colour, if the monitor has a state to report.
    virtual std::optional<QColor> menuDot() const = 0;
    /// The readout beside the glyph; may be empty.
    virtual QString readoutText() const = 0;
    /// Which readout the settings ask for.
    virtual MenuBarReadout readoutKind() const = 0;
    /// Polls the projects whose data is old; called once each time the panel opens.
    virtual void refreshIfStale() = 0;

Q_SIGNALS:
    /// Any answer above may have changed.
    void changed();
};

}  // namespace corvane
