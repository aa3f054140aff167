#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

#include "corvane/kit/Theme.h"

namespace corvane {

/// A plain-text label whose colour comes from the theme and follows light and dark.
class ThemedLabel final : public QLabel {
    Q_OBJECT

public:
    ThemedLabel(const QString& text, ThemeColor colour, const QFont& font,
                QWidget* parent = nullptr);
    void setColour(ThemeColor colour);

private:
    void applyColour();
    ThemeColor colour_;
};

}  // namespace corvane
