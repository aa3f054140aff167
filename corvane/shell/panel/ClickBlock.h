#pragma once

#include <QWidget>

#include <functional>

class QMouseEvent;

namespace corvane {

/// A block of texts that reports a click anywhere in its rectangle (an alert of the fleet
/// headline, opening its server); a Tab stop that Return, Enter and Space press as a click does.
class ClickBlock final : public QWidget {
public:
    ClickBlock(std::function<void()> action, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> action_;
};

}  // namespace corvane
