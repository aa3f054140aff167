#pragma once

#include <QObject>
#include <QRegion>

class QPainterPath;

namespace corvane {

/// Whether the desktop composites windows. Where it does, what a window leaves clear shows what
/// lies below it, so the panel is see-through and the panel and the tips have round corners.
/// Where it does not (a plain X11 window manager), clear pixels show black: they draw opaque
/// and cut their corners with a window shape. A compositor may start and stop at any time; the
/// instance says so through `changed()`.
///
/// The process has one instance, `current()`: the one set last with `setCurrent`, else one that
/// always composites (Wayland desktops always do). It is set before the views are made, which
/// connect to it as they are built.
class Compositing : public QObject {
    Q_OBJECT

public:
    /// Whether windows are composited now.
    virtual bool active() const = 0;
    /// Reads the answer again where a change may have gone unseen; a window calls it just before
    /// it shows. Cheap, and emits `changed()` when the answer differs.
    virtual void refresh() {}

    static Compositing& current();
    /// Makes `compositing` the process's instance; null puts back the one that always
    /// composites. The caller keeps it alive while it is set.
    static void setCurrent(Compositing* compositing);

    /// A window shape for an outline: the pixels whose centres lie inside it, so that the shape
    /// holds no pixel that the outline's fill leaves partly clear.
    static QRegion shapeOf(const QPainterPath& outline);

Q_SIGNALS:
    /// A compositor started or stopped.
    void changed();
};

}  // namespace corvane
