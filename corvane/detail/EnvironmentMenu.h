#pragma once

#include <QToolButton>

#include "corvane/core/ServerEnvironment.h"

class QMenu;

namespace corvane {

class EnvironmentBadge;
class ServerPageState;

/// The environment menu beside the server's name: the badge of the server's effective
/// environment (its stored choice, else its labels'), or a small tag symbol when it has none.
/// A click opens the environment picker's entries inline, the current one checked; picking one
/// stores it at once. The button is "environmentMenuButton", its badge "environmentBadge" (hidden
/// while the server has no environment).
class EnvironmentMenu final : public QToolButton {
    Q_OBJECT

public:
    explicit EnvironmentMenu(ServerPageState& state, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void fill();

    ServerPageState& state_;
    QMenu* menu_;
    EnvironmentBadge* badge_;
    ServerEnvironment environment_ = ServerEnvironment::none;
};

}  // namespace corvane
