#pragma once

#include <QColor>
#include <QFont>
#include <QObject>

#include <vector>

#include "corvane/core/ProjectColor.h"

class QPalette;

namespace corvane {

/// Light or dark: judged from the lightness of a palette's window colour.
enum class Appearance { light, dark };

/// The eleven colours the views take their surfaces, dividers, text and states from.
enum class ThemeColor {
    card,         ///< cards, tiles, placeholders, buttons, segmented controls; row hover
    panel,        ///< the panel's background, partly transparent
    divider,      ///< dividers between rows and sections; the empty track of bars
    selectedTab,  ///< the selected segment; selected items of the uptime card
    text,         ///< primary text and figures
    secondary,    ///< labels, captions, secondary figures and icons
    green,        ///< healthy and running
    orange,       ///< warnings and transitional states
    red,          ///< critical alerts, errors, failed states
    off,          ///< stopped or switched off
    info,         ///< informational alerts
};

/// The desktop's named colours, in a light and a dark shade, for project colours, environment
/// tags and tinted symbols.
enum class SystemColor {
    red,
    orange,
    yellow,
    green,
    mint,
    teal,
    cyan,
    blue,
    indigo,
    purple,
    pink,
    brown,
    gray,
};

/// What an accent-coloured thing is: text (labels of buttons and links) needs a contrast of
/// 4.5:1 against the surface below it, a mark (bars, lines, dots) 3:1.
enum class AccentUse { text, mark };

/// The application's palette. Views ask for a colour at paint time; the appearance is judged
/// from the application palette on every call, so a switch between light and dark shows on the
/// next paint without a restart. The one instance tells observers when the appearance flips.
class Theme final : public QObject {
    Q_OBJECT

public:
    /// The instance that watches the application palette; created on first use (needs the
    /// application object).
    static Theme* instance();

    /// Dark when the palette's window colour has a lightness below one half.
    static Appearance appearanceOf(const QPalette& palette);
    /// The appearance of the application palette now.
    static Appearance appearance();

    static QColor color(ThemeColor which, Appearance appearance);
    static QColor color(ThemeColor which) { return color(which, appearance()); }
    static QColor system(SystemColor which, Appearance appearance);
    static QColor system(SystemColor which) { return system(which, appearance()); }

    static QColor card() { return color(ThemeColor::card); }
    static QColor panel() { return color(ThemeColor::panel); }
    static QColor divider() { return color(ThemeColor::divider); }
    static QColor selectedTab() { return color(ThemeColor::selectedTab); }
    static QColor text() { return color(ThemeColor::text); }
    static QColor secondary() { return color(ThemeColor::secondary); }
    /// The desktop's accent colour for text on the panel and its cards: the highlight of the
    /// application palette where it stands out enough, else the theme's own blue.
    static QColor accent() { return accent(AccentUse::text); }
    /// The accent for text or for a mark on a card or on the panel.
    static QColor accent(AccentUse use, ThemeColor surface = ThemeColor::card);
    /// The accent a palette gives: its highlight when that reaches the contrast the use needs
    /// against the surface (as drawn in that palette's appearance), else the theme's blue.
    static QColor accentOf(const QPalette& palette, AccentUse use, ThemeColor surface);
    /// The theme's own accent blue, legible as text on every surface of the appearance.
    static QColor accentBlue(Appearance appearance);
    /// The opaque colour a surface shows in a palette: the panel over the window colour, a
    /// card, tab or divider over that.
    static QColor surfaceOf(const QPalette& palette, ThemeColor surface);
    /// The opaque colour `top` shows laid over `below` (its alpha taken as its opacity).
    static QColor over(const QColor& top, const QColor& below);
    /// The contrast ratio of two colours by their relative luminance, from 1 to 21; a colour
    /// that is not opaque is first laid over the other.
    static double contrast(const QColor& foreground, const QColor& background);
    /// The red of destructive texts (the labels of buttons and menu items that remove or end
    /// something), which like accent text need 4.5:1 against the surface below them: the theme's
    /// red where it reaches that, else the red darkened (on a light surface) or lightened (on a
    /// dark one) just enough.
    static QColor destructive(ThemeColor surface = ThemeColor::card);
    /// The same for any opaque surface, such as a push button's face or a menu's background.
    static QColor destructiveOn(const QColor& surface);
    /// The same for several surfaces of one kind (all light or all dark) at once, such as the
    /// shades of a push button's face, top to bottom, at rest, under the pointer and pressed.
    static QColor destructiveOn(const std::vector<QColor>& surfaces);
    /// The shade of a status colour (green, orange, red, off, info) for text, which like accent
    /// text needs 4.5:1 against the surface below it: the colour itself where it reaches that,
    /// else the colour darkened (on a light surface) or lightened (on a dark one) just enough.
    /// Dots, bars, glyphs and fills keep the colour itself. Any other colour comes back as it is.
    static QColor statusText(ThemeColor status, ThemeColor surface = ThemeColor::card);
    /// The same for any opaque surface, such as a tinted fill laid over a card.
    static QColor statusText(ThemeColor status, const QColor& surface);
    /// The same for several surfaces of one kind (all light or all dark) at once: legible on
    /// each of them.
    static QColor statusText(ThemeColor status, const std::vector<QColor>& surfaces);
    /// The shade of any colour that reaches `needed` (4.5 for text, 3 for a mark) against each of
    /// several surfaces of one kind: the colour itself where it does, else the colour darkened
    /// (on light surfaces) or lightened (on dark ones) just enough.
    static QColor legibleShade(const QColor& colour, const std::vector<QColor>& surfaces,
                               double needed);
    static QColor green() { return color(ThemeColor::green); }
    static QColor orange() { return color(ThemeColor::orange); }
    static QColor red() { return color(ThemeColor::red); }
    static QColor info() { return color(ThemeColor::info); }

    /// The system font at a size given in points of the layout (one point is one device-
    /// independent pixel), with a weight: `font(12, QFont::DemiBold)` is "semibold 12".
    static QFont font(qreal size, QFont::Weight weight = QFont::Normal);
    /// A fixed-pitch font at a size in layout points, for commands, paths and program output:
    /// the desktop's fixed font when it really has fixed pitch, else a monospaced family.
    static QFont monoFont(qreal size, QFont::Weight weight = QFont::Normal);
    /// The size in layout points of the text in controls: text fields, combo boxes, spin boxes,
    /// push buttons, menus and lists.
    static constexpr qreal controlTextSize = 13;
    /// Makes `font(controlTextSize)` the font of every widget that sets none of its own (text
    /// fields, combo boxes and their lists, spin boxes, push buttons, menus, item views), as the
    /// views give their labels theme fonts, whatever fonts a platform theme gives the application
    /// or its widget classes. `ControlFonts` holds it from then on: it applies it again after the
    /// application font, the style or the desktop theme changes.
    static void applyControlFonts();

Q_SIGNALS:
    /// The application palette changed from light to dark or back.
    void appearanceChanged(corvane::Appearance appearance);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit Theme(QObject* parent);
    Appearance current_;
};

/// The display colour of a project colour: the text colour for `primary`, else the desktop
/// colour of that name in the application's appearance.
QColor projectColor(ProjectColor color);

}  // namespace corvane
