#pragma once

#include <QColor>
#include <QPushButton>
#include <QStringList>

#include "corvane/kit/ProminentColours.h"
#include "corvane/kit/Theme.h"

namespace corvane {

/// The main button of a sheet, a question or a locked page: filled with the accent colour (or
/// red for an action that destroys or ends something), its title in white as on the desktops' own
/// accent buttons, or in black on a fill too light for white to reach 3:1 (a pale accent). Darker
/// while pressed, faded while disabled (its title, which may tell what runs meanwhile, still reads
/// at 4.5:1 on the faded fill), and a ring inside its edge while it has the keyboard's focus and
/// the focus came from the keyboard (`focusring::shown`). Like every other stop of the kit it is
/// a stop of the Tab chain only: a click presses it and leaves the keyboard where it was. Space
/// presses it, as any push button, and so do Return and Enter (`ReturnPresses`).
class ProminentButton final : public QPushButton {
    Q_OBJECT

public:
    /// The contrast the title keeps against the fill (`prominentcolours::titleContrast`).
    static constexpr double titleContrast = prominentcolours::titleContrast;
    /// The corner radius of the fill.
    static constexpr qreal cornerRadius = 6;
    /// The least height of the button.
    static constexpr int controlHeight = 28;

    /// The colours of one state: the fill and the title on it.
    using Colours = prominentcolours::Colours;

    explicit ProminentButton(const QString& title = QString(), QWidget* parent = nullptr);

    /// The surface the button stands on, against which the accent must stand out; a card unless
    /// set.
    void setSurface(ThemeColor surface);
    /// Red instead of the accent colour.
    void setDestructive(bool destructive);
    /// The button is as wide as the widest of these titles, so that changing between them does
    /// not move its neighbours.
    void reserveWidthFor(const QStringList& titles);

    /// The colours it paints now, as the state (enabled, pressed) and the appearance ask.
    Colours colours() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool destructive_ = false;
    ThemeColor surface_ = ThemeColor::card;
    QStringList reserved_;
};

}  // namespace corvane
