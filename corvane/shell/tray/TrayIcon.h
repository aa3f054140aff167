#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace corvane {

/// The application's icon in the desktop's tray.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~TrayIcon() override = default;

    virtual void setImage(const QImage& image) = 0;
    virtual void setToolTip(const QString& text) = 0;
    /// The menu of the icon (not owned). Trays whose click opens the menu show only this.
    virtual void setContextMenu(QMenu* menu) = 0;
    /// Where the icon is on the screen; empty when the tray does not tell.
    virtual QRect geometry() const = 0;
    virtual void show() = 0;

Q_SIGNALS:
    /// A click on the icon; `cursor` is the pointer's position at that moment.
    void clicked(QPoint cursor);
};

/// The tray icon of the desktop, through QSystemTrayIcon (StatusNotifierItem or XEmbed).
class SystemTrayIcon final : public TrayIcon {
    Q_OBJECT

public:
    explicit SystemTrayIcon(QObject* parent = nullptr);
    ~SystemTrayIcon() override;

    void setImage(const QImage& image) override;
    void setToolTip(const QString& text) override;
    void setContextMenu(QMenu* menu) override;
    QRect geometry() const override;
    void show() override;

private:
    QSystemTrayIcon* icon_;
};

}  // namespace corvane
