#pragma once

#include <QObject>

class QFont;

namespace corvane {

/// Holds the theme's control font (`Theme::font(Theme::controlTextSize)`) as the font of every
/// widget that sets none of its own, whatever fonts a platform theme gives the application or its
/// widget classes. Once applied, the one holder watches the application: it applies the font again
/// after the application font, the style or the desktop theme changes, and drops a font by class
/// that came back unannounced before the widget that would show it is polished.
class ControlFonts final : public QObject {
    Q_OBJECT

public:
    /// The one holder, watching the application; created on first use (needs the application).
    static ControlFonts* instance();

    /// Makes the control font the application font unless every widget class already shows it,
    /// and holds it from now on.
    void apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ControlFonts(QObject* parent);
    /// Sets `controls` as the application font, which also drops every font kept by class.
    void hold(const QFont& controls);

    /// The font is being set: the change that causes is our own.
    bool applying_ = false;
    /// apply() was called: the font is held from then on.
    bool held_ = false;
    /// A change was seen and apply() is queued for after it.
    bool queued_ = false;
};

}  // namespace corvane
