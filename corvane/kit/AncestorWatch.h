#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QEvent;

namespace corvane {

/// Watches the widgets around a widget for what moves it within the view of a scroll area around
/// it: a move or a resize of any widget between them, and a change of parent of the widget or of
/// any of them. After a change of parent it watches the widgets around the widget now and no
/// longer those it left. `moved` is called at each (after the change of parent, with the new
/// widgets watched).
///
/// Only pointers are compared as events come: an event may come from a widget whose destruction
/// has begun, and nothing is read through it. A widget left behind, even one deleted later, is
/// never touched again.
///
/// Lives no longer than the widget (a member of it, or of an object the widget owns).
class AncestorWatch final : public QObject {
public:
    enum class Reach {
        /// From the widget's parent up to the view of the nearest scroll area around it; up to its
        /// window when it lies in none (which is then watched for being put into one).
        nearestView,
        /// From the widget's parent up to its window, through every scroll area on the way.
        window,
    };

    AncestorWatch(QWidget* widget, Reach reach, std::function<void()> moved);
    ~AncestorWatch() override;

    /// The view of the nearest scroll area around the widget (`Reach::nearestView`); null when it
    /// lies in none, and always with `Reach::window`.
    QWidget* view() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Watches the widgets around the widget now, and no longer those it left.
    void follow();

    QWidget* widget_;
    Reach reach_;
    std::function<void()> moved_;
    /// From the widget's parent outwards.
    std::vector<QPointer<QWidget>> around_;
    bool inView_ = false;
};

}  // namespace corvane
