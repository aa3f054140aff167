#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QWidget>

#include "corvane/core/ServerEnvironment.h"

namespace corvane {

/// The colour of an environment's tag in the given palette: gray, red, orange or blue.
QColor tagColor(ServerEnvironment environment, const QPalette& palette);

/// A server's environment as a small tag ("PROD", "STAGING", "DEV") on a pale capsule of its
/// colour, its text in a shade of that colour that reads there. For no environment it is hidden
/// and takes no space.
class EnvironmentBadge : public QWidget {
    Q_OBJECT

public:
    explicit EnvironmentBadge(ServerEnvironment environment = ServerEnvironment::none,
                              QWidget* parent = nullptr);

    void setEnvironment(ServerEnvironment environment);

    /// The tag's font: bold 9 of the theme's scale, tracked by 0.4.
    QFont tagFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// The tag's text colour: the shade of its colour that reads at 4.5:1 on its capsule, as the
    /// capsule shows over each look of the surface behind it.
    QColor textColor() const;

    ServerEnvironment environment_;
};

}  // namespace corvane
