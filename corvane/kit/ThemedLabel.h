#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

#include "corvane/kit/Theme.h"

namespace corvane {

/// A plain-text label whose colour comes from the theme and follows light and dark. In a status
/// colour (green, orange, red, off, info) it shows the shade of it that reads as text.
class ThemedLabel : public QLabel {
    Q_OBJECT

public:
    ThemedLabel(const QString& text, ThemeColor colour, const QFont& font,
                QWidget* parent = nullptr);
    void setColour(ThemeColor colour);
    /// With a mode other than Qt::ElideNone the label asks its layout for no width of its own
    /// and, when it is narrower than its text, shows the text cut at `mode` with "…"; text()
    /// keeps the whole text. One line only.
    void setElideMode(Qt::TextElideMode mode);
    /// The text as painted at the label's present width.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColour();
    ThemeColor colour_;
    Qt::TextElideMode elide_ = Qt::ElideNone;
};

}  // namespace corvane
