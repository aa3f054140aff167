#pragma once

#include <QColor>

#include <functional>
#include <memory>
#include <optional>

#include "corvane/shell/tray/StatusItem.h"

class QSystemTrayIcon;

namespace corvane {

/// The tray item on trays that embed icon windows (XEmbed: XFCE's systray, trayer, older panels),
/// through QSystemTrayIcon. An icon slot there is small and square or taller than wide, so with
/// a readout the item draws the readout alone, filling the slot's height, with the status dot as
/// a bar under it; without one, the glyph with its dot. The picture is drawn when the tray
/// paints the slot, at the slot's own size. The glyph takes the tray's foreground colour where the
/// tray publishes one (_NET_SYSTEM_TRAY_COLORS); else the ink that stands out from the panel's own
/// pixels around the icon, read once each time the icon lands in a new place and again after a
/// light/dark switch; else our own ink with a contrasting edge.
class EmbeddedStatusItem final : public StatusItem {
    Q_OBJECT

public:
    explicit EmbeddedStatusItem(QObject* parent = nullptr);
    ~EmbeddedStatusItem() override;

    void setContent(const StatusItemContent& content) override;
    void setToolTip(const QString& text) override;
    /// Kept out of the icon: a right press that reaches us opens the panel like a left one.
    void setContextMenu(QMenu* menu) override;
    QRect geometry() const override;
    void show() override;
    bool hosted() const override;

private:
    friend class EmbeddedIconEngine;
    void redraw();
    /// The tray painted the icon: reads the panel around it if the icon moved since the last read.
    void painted();
    void readPanel();

    class HostColours;
    QSystemTrayIcon* icon_;
    std::unique_ptr<HostColours> hostColours_;
    StatusItemContent content_;
    std::optional<QColor> panel_;
    /// Where the icon was when the panel was last read; empty to read it again.
    QRect readAt_;
    bool readQueued_ = false;
    bool drawn_ = false;
};

}  // namespace corvane
