#pragma once

#include <QMargins>
#include <QWidget>

namespace corvane {

/// A box that holds one widget within margins, so that the widget and the space around it show
/// and hide as one.
class Inset final : public QWidget {
    Q_OBJECT

public:
    /// Takes `child` into the box; the box goes where `parent` says, or where the child was.
    Inset(QWidget* child, const QMargins& margins, QWidget* parent = nullptr);
    Inset(QWidget* child, int left, int top, int right, int bottom, QWidget* parent = nullptr)
        : Inset(child, QMargins(left, top, right, bottom), parent) {}
};

}  // namespace corvane
