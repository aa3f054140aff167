#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

#include "corvane/core/ServerEnvironment.h"

namespace corvane {

/// The colour of an environment's tag in the given palette: gray, red, orange or blue.
QColor tagColor(ServerEnvironment environment, const QPalette& palette);

/// A server's environment as a small tag ("PROD", "STAGING", "DEV") on a pale capsule of its
/// colour. For no environment it is hidden and takes no space.
class EnvironmentBadge : public QWidget {
    Q_OBJECT

public:
    explicit EnvironmentBadge(ServerEnvironment environment = ServerEnvironment::none,
                              QWidget* parent = nullptr);

    ServerEnvironment environment() const { return environment_; }
    void setEnvironment(ServerEnvironment environment);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont tagFont() const;

    ServerEnvironment environment_;
};

}  // namespace corvane
