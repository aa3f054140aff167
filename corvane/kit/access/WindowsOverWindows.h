#pragma once

#include <QObject>
#include <QPointer>

#include <utility>
#include <vector>

class QWidget;

namespace corvane {

/// A window opened over another (a sheet, a question) gives the keyboard back, as it closes, to
/// the control that had it in the window below, and makes that window active again: without a
/// window manager nothing else would, and the keyboard would be nowhere. Installed on the
/// application by `access::install`.
class WindowsOverWindows final : public QObject {
    Q_OBJECT

public:
    explicit WindowsOverWindows(QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// A window over another shows, or hides: the control below that had the keyboard is kept,
    /// and given it back.
    void shown(QWidget* window);
    void hidden(QWidget* window);

    /// The windows open over another, each with the control below that had the keyboard.
    std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> openers_;
};

}  // namespace corvane
