#include "corvane/kit/Theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include <array>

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
    return {rgba(0, 0, 0), rgba(255, 255, 255)};
}

}  // namespace

Theme::Theme(QObject* parent) : QObject(parent), current_(appearance()) {
    if (parent != nullptr) {
        parent->installEventFilter(this);
    }
}

Theme* Theme::instance() {
    static Theme* shared = new Theme(QCoreApplication::instance());
    return shared;
}

QColor Theme::accent() {
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

Appearance Theme::appearanceOf(const QPalette& palette) {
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

QFont Theme::font(qreal size, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    qreal dpi = 96.0;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        dpi = screen->logicalDotsPerInchY();
    }
    font.setPointSizeF(size * 72.0 / dpi);
    font.setWeight(weight);
    return font;
}

bool Theme::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() &&
        event->type() == QEvent::ApplicationPaletteChange) {
        Appearance now = appearance();
        if (now != current_) {
            current_ = now;
            Q_EMIT appearanceChanged(now);
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace corvane
