#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;

namespace corvane {

/// A window opened over another (a sheet, a question) gives the keyboard back, as it closes, to
/// the control that had it in the window below, and makes that window active again: without a
/// window manager nothing else would, and the keyboard would be nowhere. When that control went or
/// was turned off meanwhile (the "−" that asked, off while the removal it asked for runs), the
/// window below is made active all the same, on the control its keyboard is on now. Installed on
/// the application by `access::install`.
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

    /// A window open over another, the control below that had the keyboard, and the window below.
    struct Opened {
        QPointer<QWidget> window;
        QPointer<QWidget> opener;
        QPointer<QWidget> below;
    };
    std::vector<Opened> openers_;
};

}  // namespace corvane
