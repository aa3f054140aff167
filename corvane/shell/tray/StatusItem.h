#pragma once

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

#include "corvane/core/MenuBarReadout.h"
#include "corvane/kit/Theme.h"

class QMenu;

namespace corvane {

/// What the tray shows: the status dot, the readout beside the glyph and the appearance the
/// glyph's colours are chosen for when the tray tells nothing about its own.
struct StatusItemContent {
    std::optional<QColor> dot;
    /// Empty for no readout.
    QString readout;
    /// Which readout the text is, for the width the tray reserves for it.
    MenuBarReadout kind = MenuBarReadout::none;
    Appearance appearance = Appearance::light;

    bool operator==(const StatusItemContent& other) const {
        return dot == other.dot && readout == other.readout && kind == other.kind &&
               appearance == other.appearance;
    }
};

/// The application's item in the desktop's tray. One interface over the ways a Linux desktop
/// hosts tray items (StatusNotifierItem over D-Bus, XEmbed); each way draws the content as suits
/// its host. Main thread only.
class StatusItem : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~StatusItem() override = default;

    virtual void setContent(const StatusItemContent& content) = 0;
    virtual void setToolTip(const QString& text) = 0;
    /// The menu that hosts which show their own menu offer (not owned). A press that reaches us,
    /// with either button, emits `activated` instead.
    virtual void setContextMenu(QMenu* menu) = 0;
    /// Where the item is on the screen; empty when the host does not tell.
    virtual QRect geometry() const = 0;
    /// The desktop panel that holds the item, where the desktop shows it (a dock window found on
    /// the screen); none where nothing is known of it.
    virtual std::optional<QRect> trayBar() const { return std::nullopt; }
    virtual void show() = 0;
    /// Whether a tray host shows the item now (or will, once shown).
    virtual bool hosted() const = 0;

Q_SIGNALS:
    /// A press on the item, left or right. `at` is where the host says it happened, if it does.
    void activated(std::optional<QPoint> at);
    /// `hosted()` changed: a tray appeared or went away.
    void hostedChanged(bool hosted);
};

}  // namespace corvane
