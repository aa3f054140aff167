/*
 * Passes the TrayIcon interface on to a QSystemTrayIcon, which is a child of this object and goes
 * with it. Going the other way, presses reported by Qt come out as clicked.
 */
#include "corvane/shell/tray/TrayIcon.h"

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace corvane {

SystemTrayIcon::SystemTrayIcon(QObject* parent)
    : TrayIcon(parent), icon_(new QSystemTrayIcon(this)) {
    connect(icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // The context reason opens the menu by itself; every other press opens the panel.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick ||
                    reason == QSystemTrayIcon::MiddleClick) {
                    // Qt's activated signal carries no position, so the pointer's is read while
                    // the press is being handled.
                    Q_EMIT clicked(QCursor::pos());
                }
            });
}

SystemTrayIcon::~SystemTrayIcon() = default;

void SystemTrayIcon::setImage(const QImage& image) {
    // The picture is replaced as a whole; the icon holds this one pixmap alone.
    icon_->setIcon(QIcon(QPixmap::fromImage(image)));
}

void SystemTrayIcon::setToolTip(const QString& text) {
    icon_->setToolTip(text);
}

void SystemTrayIcon::setContextMenu(QMenu* menu) {
    icon_->setContextMenu(menu);
}

QRect SystemTrayIcon::geometry() const {
    return icon_->geometry();
}

void SystemTrayIcon::show() {
    icon_->show();
}

}  // namespace corvane
