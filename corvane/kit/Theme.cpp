/*
 * Turns the application palette into the colours and fonts that views draw with. The lightness of
 * the window colour picks a light or dark shade from fixed tables, and translucent shades are
 * flattened onto the window colour wherever a contrast has to be measured. Accent and status
 * colours build on that: they measure their contrast against the flattened surface and fall back
 * to another blue or shift toward black or white when it is too low. Colours are worked out again
 * on each call, so the one piece of changing state is the last appearance seen, which the event
 * filter compares before it signals a flip.
 */
#include "corvane/kit/Theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <vector>

#include "corvane/kit/ControlFonts.h"

namespace corvane {

namespace {

struct Shades {
    QColor light;
    QColor dark;
};

QColor rgba(int r, int g, int b, double alpha = 1.0) {
    QColor c(r, g, b);
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

// In the order of SystemColor.
const std::array<Shades, 13>& systemShades() {
    // Lookups cast a SystemColor to an index without a bounds check, so the rows must match the
    // enumerators in number and order. Inserting a colour in the enum alone would shift every
    // later colour and let the last one read past the end.
    static const std::array<Shades, 13> shades = {{
        {rgba(255, 59, 48), rgba(255, 69, 58)},      // red
        {rgba(255, 149, 0), rgba(255, 159, 10)},     // orange
        {rgba(255, 204, 0), rgba(255, 214, 10)},     // yellow
        {rgba(40, 205, 65), rgba(50, 215, 75)},      // green
        {rgba(0, 199, 190), rgba(99, 230, 226)},     // mint
        {rgba(89, 173, 196), rgba(106, 196, 220)},   // teal
        {rgba(85, 190, 240), rgba(90, 200, 245)},    // cyan
        {rgba(0, 122, 255), rgba(10, 132, 255)},     // blue
        {rgba(88, 86, 214), rgba(94, 92, 230)},      // indigo
        {rgba(175, 82, 222), rgba(191, 90, 242)},    // purple
        {rgba(255, 45, 85), rgba(255, 55, 95)},      // pink
        {rgba(162, 132, 94), rgba(172, 142, 104)},   // brown
        {rgba(142, 142, 147), rgba(152, 152, 157)},  // gray
    }};
    return shades;
}

// The first six colours are mostly translucent and show their final tone only over a surface; the
// status colours are opaque and borrow the system shades.
Shades themeShades(ThemeColor which) {
    switch (which) {
        case ThemeColor::card:
            return {rgba(0, 0, 0, 0.05), rgba(255, 255, 255, 0.08)};
        case ThemeColor::panel:
            return {rgba(255, 255, 255, 0.82), rgba(30, 30, 30, 0.82)};
        case ThemeColor::divider:
            return {rgba(0, 0, 0, 0.10), rgba(255, 255, 255, 0.10)};
        case ThemeColor::selectedTab:
            return {rgba(255, 255, 255), rgba(255, 255, 255, 0.25)};
        case ThemeColor::text:
            return {rgba(0, 0, 0, 0.85), rgba(255, 255, 255, 0.85)};
        case ThemeColor::secondary:
            return {rgba(0, 0, 0, 0.50), rgba(255, 255, 255, 0.55)};
        case ThemeColor::green:
            return systemShades()[static_cast<std::size_t>(SystemColor::green)];
        case ThemeColor::orange:
            return systemShades()[static_cast<std::size_t>(SystemColor::orange)];
        case ThemeColor::red:
            return systemShades()[static_cast<std::size_t>(SystemColor::red)];
        case ThemeColor::off:
            return systemShades()[static_cast<std::size_t>(SystemColor::gray)];
        case ThemeColor::info:
            return systemShades()[static_cast<std::size_t>(SystemColor::blue)];
    }
    // Reached only by a value outside the enumerators: black in light, white in dark.
    return {rgba(0, 0, 0), rgba(255, 255, 255)};
}

}  // namespace

// `current_` starts with the present appearance, so that the first palette change is compared with
// a real value. Without a parent no filter is installed and appearanceChanged is never emitted.
Theme::Theme(QObject* parent) : QObject(parent), current_(appearance()) {
    if (parent != nullptr) {
        parent->installEventFilter(this);
    }
}

Theme* Theme::instance() {
    // Made once and owned by the application object, which deletes it along with its other
    // children. A first call before that object exists would leave the instance with nothing to
    // watch for good.
    static Theme* shared = new Theme(QCoreApplication::instance());
    return shared;
}

namespace {

QColor themeOver(const QColor& top, const QColor& below) {
    // Takes `below` as opaque and ignores its alpha; the result is opaque too. Black at 0.05 over
    // white gives 0 * 0.05 + 1 * 0.95 = 0.95 in each channel.
    const double a = top.alphaF();
    auto mix = [a](double t, double b) { return t * a + b * (1.0 - a); };
    QColor out;
    out.setRgbF(static_cast<float>(mix(top.redF(), below.redF())),
                static_cast<float>(mix(top.greenF(), below.greenF())),
                static_cast<float>(mix(top.blueF(), below.blueF())));
    return out;
}

double themeLuminance(const QColor& c) {
    // Undoes the sRGB encoding, so that the weighted sum is taken on linear light. The weights add
    // up to 1, which puts black at 0 and white at 1.
    auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

}  // namespace

QColor Theme::accent(AccentUse use, ThemeColor surface) {
    return accentOf(QGuiApplication::palette(), use, surface);
}

QColor Theme::accentBlue(Appearance appearance) {
    // Darker than the system blue in light, lighter in dark: the system blue reaches only about
    // 3.5:1 on a card in either appearance, too little for the labels of buttons.
    return appearance == Appearance::dark ? rgba(80, 165, 255) : rgba(0, 95, 204);
}

QColor Theme::surfaceOf(const QPalette& palette, ThemeColor surface) {
    const Appearance appearance = appearanceOf(palette);
    // The active group is read here and for the highlight, so colours stay the same when a window
    // loses focus.
    QColor window = palette.color(QPalette::Active, QPalette::Window);
    window.setAlphaF(1.0f);
    const QColor panel = themeOver(color(ThemeColor::panel, appearance), window);
    // The panel is already laid over the window here; laying it on a second time would hide more
    // of the window colour than the drawn panel does.
    if (surface == ThemeColor::panel) {
        return panel;
    }
    return themeOver(color(surface, appearance), panel);
}

QColor Theme::over(const QColor& top, const QColor& below) {
    QColor opaque = below;
    opaque.setAlphaF(1.0f);
    return themeOver(top, opaque);
}

double Theme::contrast(const QColor& foreground, const QColor& background) {
    QColor below = background;
    below.setAlphaF(1.0f);
    const double a = themeLuminance(themeOver(foreground, below));
    const double b = themeLuminance(below);
    // The larger luminance goes on top, so the order of the two colours does not matter if both
    // are opaque. Black on white gives 1.05 / 0.05 = 21, equal colours give 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor Theme::accentOf(const QPalette& palette, AccentUse use, ThemeColor surface) {
    const double needed = use == AccentUse::text ? 4.5 : 3.0;
    const QColor below = surfaceOf(palette, surface);
    QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    // The highlight is measured in the same opaque form in which it is returned.
    highlight.setAlphaF(1.0f);
    if (contrast(highlight, below) >= needed) {
        return highlight;
    }
    // This blue depends on the appearance alone and is not measured here, so a change to the
    // surface shades calls for checking accentBlue again.
    return accentBlue(appearanceOf(palette));
}

QColor Theme::destructive(ThemeColor surface) {
    return statusText(ThemeColor::red, surface);
}

QColor Theme::destructiveOn(const QColor& surface) {
    return statusText(ThemeColor::red, surface);
}

QColor Theme::destructiveOn(const std::vector<QColor>& surfaces) {
    return statusText(ThemeColor::red, surfaces);
}

QColor Theme::statusText(ThemeColor status, ThemeColor surface) {
    return statusText(status, surfaceOf(QGuiApplication::palette(), surface));
}

QColor Theme::statusText(ThemeColor status, const QColor& surface) {
    return statusText(status, std::vector<QColor>{surface});
}

QColor Theme::statusText(ThemeColor status, const std::vector<QColor>& surfaces) {
    switch (status) {
        case ThemeColor::green:
        case ThemeColor::orange:
        case ThemeColor::red:
        case ThemeColor::off:
        case ThemeColor::info:
            break;
        default:
            return color(status);
    }
    // A little above 4.5:1, so that the rounding of surfaces laid over one another as they are
    // drawn cannot take the text below it.
    constexpr double needed = 4.6;
    // An empty list has no average luminance to divide out; the colour then follows the
    // application's appearance.
    if (surfaces.empty()) {
        return color(status);
    }
    double luminance = 0;
    for (QColor surface : surfaces) {
        surface.setAlphaF(1.0f);
        luminance += themeLuminance(surface);
    }
    // At a luminance of 0.18 black and white text contrast about equally: 0.23 / 0.05 = 4.6
    // against 1.05 / 0.23 = 4.57. Above it darker text has more room, below it lighter text. The
    // shade thus follows the surface, even where that differs from the application's appearance.
    const bool lightSurface = luminance / static_cast<double>(surfaces.size()) > 0.18;
    return legibleShade(color(status, lightSurface ? Appearance::light : Appearance::dark),
                        surfaces, needed);
}

QColor Theme::legibleShade(const QColor& colour, const std::vector<QColor>& surfaces,
                           double needed) {
    // Must come before the average and `below.front()`, neither of which is defined for an empty
    // list.
    if (surfaces.empty()) {
        return colour;
    }
    std::vector<QColor> below;
    below.reserve(surfaces.size());
    double luminance = 0;
    for (QColor surface : surfaces) {
        surface.setAlphaF(1.0f);
        luminance += themeLuminance(surface);
        below.push_back(surface);
    }
    const bool lightSurface = luminance / static_cast<double>(below.size()) > 0.18;
    // A translucent colour is flattened on the first surface only, and that one opaque result is
    // then tested against all of them.
    const QColor shade = Theme::over(colour, below.front());
    const QColor toward = lightSurface ? QColor(Qt::black) : QColor(Qt::white);
    // The surface with the least contrast decides, since one failure rejects the candidate.
    const auto legible = [&below, needed](const QColor& candidate) {
        return std::all_of(below.begin(), below.end(), [&candidate, needed](const QColor& surface) {
            return contrast(candidate, surface) >= needed;
        });
    };
    // Mixed toward black or white in small steps: the first mix that is legible keeps as much
    // of the colour as it can.
    constexpr int steps = 64;
    // Step 0 tests the shade unmixed and step 64 is pure black or white. At step 16 a quarter is
    // mixed in, so a channel of 255 going toward black becomes about 191.
    for (int step = 0; step <= steps; ++step) {
        QColor mixed = toward;
        mixed.setAlphaF(static_cast<float>(step) / steps);
        const QColor candidate = themeOver(mixed, shade);
        if (legible(candidate)) {
            return candidate;
        }
    }
    // Even the extreme misses `needed`, as can happen when light and dark surfaces are passed
    // together; the result then has less contrast than asked for.
    return toward;
}

Appearance Theme::appearanceOf(const QPalette& palette) {
    // A lightness of exactly one half counts as light.
    return palette.color(QPalette::Active, QPalette::Window).lightnessF() < 0.5 ? Appearance::dark
                                                                                : Appearance::light;
}

Appearance Theme::appearance() {
    return appearanceOf(QGuiApplication::palette());
}

QColor Theme::color(ThemeColor which, Appearance appearance) {
    Shades shades = themeShades(which);
    return appearance == Appearance::dark ? shades.dark : shades.light;
}

QColor Theme::system(SystemColor which, Appearance appearance) {
    const Shades& shades = systemShades()[static_cast<std::size_t>(which)];
    return appearance == Appearance::dark ? shades.dark : shades.light;
}

QColor projectColor(ProjectColor color) {
    // Mapped by name, not by cast, because the two enums differ: `primary` has no system colour,
    // and cyan and brown have no case here.
    switch (color) {
        case ProjectColor::primary:
            return Theme::text();
        case ProjectColor::red:
            return Theme::system(SystemColor::red);
        case ProjectColor::orange:
            return Theme::system(SystemColor::orange);
        case ProjectColor::yellow:
            return Theme::system(SystemColor::yellow);
        case ProjectColor::green:
            return Theme::system(SystemColor::green);
        case ProjectColor::mint:
            return Theme::system(SystemColor::mint);
        case ProjectColor::teal:
            return Theme::system(SystemColor::teal);
        case ProjectColor::blue:
            return Theme::system(SystemColor::blue);
        case ProjectColor::indigo:
            return Theme::system(SystemColor::indigo);
        case ProjectColor::purple:
            return Theme::system(SystemColor::purple);
        case ProjectColor::pink:
            return Theme::system(SystemColor::pink);
        case ProjectColor::gray:
            return Theme::system(SystemColor::gray);
    }
    return Theme::text();
}

namespace {

/// Points that come out as `size` logical pixels on the primary screen.
qreal themePoints(qreal size) {
    // Stands in when there is no primary screen, which keeps the division below defined.
    qreal dpi = 96.0;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        dpi = screen->logicalDotsPerInchY();
    }
    // A point is 1/72 inch, so at 96 dpi a size of 12 becomes 9 points, which the font engine
    // turns back into 12 pixels.
    return size * 72.0 / dpi;
}

/// The family of a fixed-pitch font that is installed: the desktop's fixed font when its pitch is
/// really fixed (a platform theme may name a proportional one), else what "monospace" resolves
/// to, else the first fixed-pitch family there is.
QString themeMonoFamily() {
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // QFontInfo describes the font actually matched, while QFont only repeats the request; asking
    // the QFont could report a pitch the installed font lacks.
    if (QFontInfo(system).fixedPitch()) {
        return QFontInfo(system).family();
    }
    QFont generic(QStringLiteral("monospace"));
    generic.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    generic.setFixedPitch(true);
    if (QFontInfo(generic).fixedPitch()) {
        return QFontInfo(generic).family();
    }
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families) {
        if (QFontDatabase::isFixedPitch(family)) {
            return family;
        }
    }
    // No family is fixed-pitch at all, so this one may be proportional.
    return QFontInfo(generic).family();
}

}  // namespace

QFont Theme::font(qreal size, QFont::Weight weight) {
    // Starting from the desktop's font keeps its family and other traits; only size and weight are
    // replaced.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(themePoints(size));
    font.setWeight(weight);
    return font;
}

QFont Theme::monoFont(qreal size, QFont::Weight weight) {
    QFont font(themeMonoFamily());
    // The hint steers the substitution toward a monospaced font should the family not be matched.
    font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    font.setFixedPitch(true);
    font.setPointSizeF(themePoints(size));
    font.setWeight(weight);
    return font;
}

void Theme::applyControlFonts() {
    ControlFonts::instance()->apply();
}

bool Theme::eventFilter(QObject* watched, QEvent* event) {
    // A filter on the application object also sees events bound for other objects, hence the check
    // on `watched`.
    if (watched == QCoreApplication::instance() &&
        event->type() == QEvent::ApplicationPaletteChange) {
        Appearance now = appearance();
        // A palette change that stays light or stays dark, such as a new highlight, emits nothing.
        if (now != current_) {
            // Stored before the signal, so that a slot which changes the palette again is compared
            // with the new appearance.
            current_ = now;
            Q_EMIT appearanceChanged(now);
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace corvane
