#pragma once

#include <QPointer>

class QWidget;

namespace corvane {

/// Keeps a window opened over another (a sheet, a question) after it closed: hidden, until the
/// next window given to the same keeper closes, or the keeper goes. A screen reader that lags
/// behind the application (a page of many controls built as the window closes floods it) asks
/// the control that last had the keyboard where it stood when it tells of the window the
/// keyboard went back to; Orca, finding that control deleted, says nothing of that window: not
/// its title, which names the page it shows now (the project just added, say).
class ClosedWindowKeeper final {
public:
    ClosedWindowKeeper() = default;
    ClosedWindowKeeper(const ClosedWindowKeeper&) = delete;
    ClosedWindowKeeper& operator=(const ClosedWindowKeeper&) = delete;
    ~ClosedWindowKeeper();

    /// Hides the window and keeps it; the window kept before is deleted once control returns to
    /// the event loop.
    void keep(QWidget* window);

private:
    QPointer<QWidget> kept_;
};

}  // namespace corvane
