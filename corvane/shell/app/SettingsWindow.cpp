/*
 * Builds a top-level window on the first show() and reuses it afterwards. Size and position are
 * set only in that first call; later ones just show, raise and activate the window, so the user's
 * placement stays.
 */
#include "corvane/shell/app/SettingsWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "corvane/shell/app/SettingsWindowSize.h"

namespace corvane {

SettingsWindow::SettingsWindow(ViewFactory makeView) : makeView_(std::move(makeView)) {}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::show() {
    if (!window_) {
        auto window = std::make_unique<QWidget>(nullptr, Qt::Window);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        if (makeView_) {
            if (QWidget* view = makeView_()) {
                // The layout makes the view a child of the window, which then deletes it.
                layout->addWidget(view);
            }
        }
        window->setWindowTitle(QStringLiteral("Corvane Settings"));
        // window_ owns the widget; deletion on close would leave it pointing at a destroyed
        // window.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        QScreen* screen = QGuiApplication::primaryScreen();
        const QSize size = settingswindowsize::contentSize(
            screen ? std::optional<QSize>(screen->availableGeometry().size()) : std::nullopt);
        window->resize(size);
        window_ = std::move(window);
        window_->show();
        if (screen) {
            // Centred with its frame, which is known once the window is shown.
            QRect frame = window_->frameGeometry();
            // The frame's top left is used because move() places the frame, not the content.
            frame.moveCenter(screen->availableGeometry().center());
            window_->move(frame.topLeft());
        }
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

}  // namespace corvane
