#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

#include "corvane/shell/tray/NotifierTypes.h"
#include "corvane/shell/tray/StatusItem.h"
#include "corvane/shell/tray/TrayHost.h"
#include "corvane/shell/tray/TrayPanelReader.h"
#include "corvane/shell/tray/TrayPicture.h"

namespace corvane {

class DBusMenuExporter;
class NotifierStatusItem;

/// The org.kde.StatusNotifierItem object on the bus; reads its values from the item.
class StatusNotifierObject final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ emptyText)
    Q_PROPERTY(corvane::SniIconPixmapList IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ emptyText)
    Q_PROPERTY(corvane::SniIconPixmapList OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ emptyText)
    Q_PROPERTY(corvane::SniIconPixmapList AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ emptyText)
    Q_PROPERTY(QString IconThemePath READ emptyText)
    Q_PROPERTY(corvane::SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ labelGuide)
    Q_PROPERTY(uint XAyatanaOrderingIndex READ orderingIndex)

public:
    explicit StatusNotifierObject(NotifierStatusItem& item) : item_(item) {}

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return QStringLiteral("corvane"); }
    QString title() const { return QStringLiteral("Corvane"); }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString emptyText() const { return {}; }
    SniIconPixmapList iconPixmap() const;
    SniIconPixmapList noPixmaps() const { return {}; }
    SniToolTip toolTip() const;
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const;
    QString label() const;
    QString labelGuide() const;
    uint orderingIndex() const { return 0; }

public Q_SLOTS:
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    /// Hosts that do not show the menu themselves ask for it here: a right press that reaches
    /// us, which opens the panel like a left one.
    void ContextMenu(int x, int y);
    void Scroll(int delta, const QString& orientation);

Q_SIGNALS:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);
    void XAyatanaNewLabel(const QString& label, const QString& guide);

private:
    NotifierStatusItem& item_;
};

/// The tray item as a StatusNotifierItem of our own over D-Bus, for desktops with a
/// StatusNotifierWatcher (KDE, XFCE's status tray, LXQt, waybar, GNOME with the AppIndicator
/// extension). Before it registers, the item finds out which host shows it (`TrayHost`) and
/// suits itself to it:
/// - The glyph and dot go into the item's pictures at the sizes hosts pick from, in the ink that
///   stands out from the host's panel: its colour read from the screen where that can be done,
///   else its usual tone, else our own appearance's ink with an edge. The panel is read when the
///   item registers, when a press tells where the item is (the panel that holds that point), when
///   a screen's work area changes (a panel came, went or moved) and on a light/dark switch.
/// - The readout goes into the Ayatana label, which GNOME shows beside the icon; where the host
///   is not known to show it, the pictures are the readout itself, as on XEmbed trays. It is
///   also the tool tip's text, under the title "Corvane".
/// - The menu ("Open Corvane", "Quit Corvane") is published through com.canonical.dbusmenu; on
///   hosts whose left press would open it in place of the panel, the menu is empty.
/// - It registers by its bus name, or on GNOME by its object path (`TrayHost::registersByPath`).
class NotifierStatusItem final : public StatusItem {
    Q_OBJECT

public:
    static inline const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
    static inline const QString itemPath = QStringLiteral("/StatusNotifierItem");
    static inline const QString menuPath = QStringLiteral("/MenuBar");
    /// The picture sizes offered to hosts.
    static const std::initializer_list<int> iconSizes;
    /// How long a dropped item waits before it registers again; each further drop doubles the
    /// wait, up to the longest.
    static constexpr std::chrono::milliseconds firstReregisterPause{1000};
    static constexpr std::chrono::milliseconds longestReregisterPause{60'000};

    explicit NotifierStatusItem(QDBusConnection bus = QDBusConnection::sessionBus(),
                                QObject* parent = nullptr);
    ~NotifierStatusItem() override;

    void setContent(const StatusItemContent& content) override;
    void setToolTip(const QString& text) override;
    void setContextMenu(QMenu* menu) override;
    /// Hosts tell no geometry; they give the position with each activation.
    QRect geometry() const override { return {}; }
    /// The dock window that the panel's colour was last read from.
    std::optional<QRect> trayBar() const override {
        return panel_ ? std::optional<QRect>(panel_->frame) : std::nullopt;
    }
    /// Publishes the item, finds out which host owns the watcher and registers with it.
    void show() override;
    bool hosted() const override { return registered_; }

    /// The bus name the item is published under.
    const QString& serviceName() const { return serviceName_; }

    /// The desktop's name as XDG_CURRENT_DESKTOP gives it, read at construction; set before
    /// `show()` to judge the host by another.
    void setDesktop(const QString& desktop) { desktop_ = desktop; }
    /// The ink of the pictures now.
    TrayInk ink() const;

    /// Reads the host's panel: the process that owns the watcher, and the place of the last press
    /// where the host told one. The screen's dock windows unless set. For tests.
    using PanelReader = std::function<std::optional<TrayPanelReader::Panel>(
        qint64 watcherPid, std::optional<QPoint> itemPoint)>;
    void setPanelReader(PanelReader read) { readPanel_ = std::move(read); }

private Q_SLOTS:
    /// The watcher says an item left its panel: ours, while it is still published, registers
    /// again after a pause.
    void itemUnregistered(const QString& item);

private:
    friend class StatusNotifierObject;
    const StatusItemContent& content() const { return content_; }
    const QString& toolTip() const { return toolTip_; }
    /// The host, once `show()` has found it out; until then the one the desktop suggests.
    const TrayHost& host() const { return host_; }
    void activate(int x, int y);
    /// Registers with the watcher, once the host is known.
    void registerItem(qint64 watcherPid);
    /// Reads the host's panel colour from the screen.
    void readPanel();

    bool readoutInIcon() const { return !host_.drawsLabel && !content_.readout.isEmpty(); }

    QDBusConnection bus_;
    QString serviceName_;
    std::unique_ptr<StatusNotifierObject> object_;
    std::unique_ptr<DBusMenuExporter> menu_;
    StatusItemContent content_;
    QString toolTip_;
    QPointer<QMenu> contextMenu_;
    QString desktop_;
    TrayHost host_;
    qint64 watcherPid_ = 0;
    PanelReader readPanel_;
    std::optional<TrayPanelReader::Panel> panel_;
    /// Where the host last said a press on the item was.
    std::optional<QPoint> itemPoint_;
    bool published_ = false;
    bool registered_ = false;
    QTimer reregister_;
    std::chrono::milliseconds reregisterPause_ = firstReregisterPause;
};

}  // namespace corvane
