/*
 * Builds two complete sets of widget colours and hands back the one asked for. Each builder starts
 * from QPalette's seven-colour constructor, then overrides single roles for all colour groups, and
 * last the roles that look different when disabled. Nothing is stored between calls: each call
 * returns a new palette by value.
 */
#include "corvane/kit/AppearancePalette.h"

#include <QColor>

namespace corvane {

namespace {

/// Fusion's own light palette, spelled out so that it does not depend on the style in use.
QPalette lightAppearancePalette() {
    // Serves the window, the buttons and, further down, the base of disabled fields, so changing
    // it moves them all together.
    const QColor window(0xEF, 0xEF, 0xEF);
    // Window text, window, light, dark, mid, text, base; the rest follow from these.
    QPalette palette(QColor(0x00, 0x00, 0x00), window, QColor(0xFF, 0xFF, 0xFF),
                     QColor(0x9F, 0x9F, 0x9F), QColor(0xB8, 0xB8, 0xB8), QColor(0x00, 0x00, 0x00),
                     QColor(0xFF, 0xFF, 0xFF));
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, QColor(0x00, 0x00, 0x00));
    palette.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
    palette.setColor(QPalette::AlternateBase, QColor(0xF7, 0xF7, 0xF7));
    palette.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xDC));
    palette.setColor(QPalette::ToolTipText, QColor(0x00, 0x00, 0x00));
    // Black at alpha 0x80, 128 of 255 or about half: over the white base it shows as a mid grey
    // near 0x7F.
    palette.setColor(QPalette::PlaceholderText, QColor(0x00, 0x00, 0x00, 0x80));
    palette.setColor(QPalette::Highlight, QColor(0x30, 0x8C, 0xC6));
    palette.setColor(QPalette::HighlightedText, QColor(0xFF, 0xFF, 0xFF));
    palette.setColor(QPalette::Link, QColor(0x00, 0x00, 0xFF));
    palette.setColor(QPalette::LinkVisited, QColor(0xFF, 0x00, 0xFF));
    // The disabled colours must come last: setColor without a group writes to all groups, so a
    // plain Base or Highlight set after them would overwrite them.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xBE, 0xBE, 0xBE));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0xBE, 0xBE, 0xBE));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0xBE, 0xBE, 0xBE));
    palette.setColor(QPalette::Disabled, QPalette::Base, window);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x91, 0x91, 0x91));
    return palette;
}

// Surfaces are told apart by small steps of grey: window 0x1E, base 0x28, alternate rows 0x2E,
// buttons 0x30, tooltips 0x36.
QPalette darkAppearancePalette() {
    const QColor window(0x1E, 0x1E, 0x1E);
    const QColor text(0xEE, 0xEE, 0xEE);
    const QColor button(0x30, 0x30, 0x30);
    // Window text, window, light, dark, mid, text, base; the rest follow from these.
    QPalette palette(text, window, QColor(0x4A, 0x4A, 0x4A), QColor(0x10, 0x10, 0x10),
                     QColor(0x28, 0x28, 0x28), text, QColor(0x28, 0x28, 0x28));
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(0x28, 0x28, 0x28));
    palette.setColor(QPalette::AlternateBase, QColor(0x2E, 0x2E, 0x2E));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, QColor(0x36, 0x36, 0x36));
    palette.setColor(QPalette::ToolTipText, text);
    // The channels of `text` written out again at half alpha, so a change to `text` has to be
    // repeated here.
    palette.setColor(QPalette::PlaceholderText, QColor(0xEE, 0xEE, 0xEE, 0x80));
    palette.setColor(QPalette::Highlight, QColor(0x0A, 0x84, 0xFF));
    palette.setColor(QPalette::HighlightedText, QColor(0xFF, 0xFF, 0xFF));
    palette.setColor(QPalette::Link, QColor(0x4C, 0xA2, 0xFF));
    palette.setColor(QPalette::LinkVisited, QColor(0xBF, 0x5A, 0xF2));
    const QColor disabledText(0x78, 0x78, 0x78);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    // A disabled field drops from 0x28 to the window's 0x1E and so blends into its surroundings.
    palette.setColor(QPalette::Disabled, QPalette::Base, window);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x50, 0x50, 0x50));
    return palette;
}

}  // namespace

QPalette appearancePalette(Appearance appearance) {
    // Any value other than dark gets the light palette.
    return appearance == Appearance::dark ? darkAppearancePalette() : lightAppearancePalette();
}

}  // namespace corvane
