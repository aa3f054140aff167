#pragma once

#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

/// The holder of the settings window, the application's one ordinary window. The window is made
/// on the first `show()` from the view factory and kept for the rest of the process: closing it
/// only hides it, and later calls bring back the same window where the user left it.
class SettingsWindow final {
public:
    using ViewFactory = std::function<QWidget*()>;

    explicit SettingsWindow(ViewFactory makeView);
    ~SettingsWindow();

    /// Creates the window on the first call, then brings it to the front and activates it.
    void show();

    /// The window; null before the first `show()`.
    QWidget* window() const { return window_.get(); }

private:
    ViewFactory makeView_;
    std::unique_ptr<QWidget> window_;
};

}  // namespace corvane
