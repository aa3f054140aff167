#pragma once

class QLabel;

namespace corvane::inviewaccess {

/// Exports a plain-text label as showing only while part of it lies in the view of the scroll
/// areas around it. Qt tells a label that scrolled out of view as showing: a screen reader that
/// reads a page's loose lines as the page opens (Orca does) then reads lines far below the part in
/// view, such as an empty project's line under a long list, as if they were on screen. Its name is
/// its accessible name, else its text; its role static text. Set before the label is first shown.
void exportInViewOnly(QLabel* label);

}  // namespace corvane::inviewaccess
