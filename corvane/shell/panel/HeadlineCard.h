#pragma once

#include <QWidget>

#include "corvane/kit/Theme.h"

namespace corvane {

/// The fleet headline's rounded background: its tint faintly, and a stroke of it when the fleet
/// is not calm.
class HeadlineCard final : public QWidget {
public:
    explicit HeadlineCard(QWidget* parent);

    void setTint(ThemeColor tint, bool calm);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor tint_ = ThemeColor::green;
    bool calm_ = true;
};

}  // namespace corvane
