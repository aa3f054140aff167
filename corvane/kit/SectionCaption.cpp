/*
 * Shows a section caption in upper case and keeps its colour in step with the theme, through
 * `followAppearance` and the application's palette change, both of which end in `restyle`.
 */
#include "corvane/kit/SectionCaption.h"

#include <QEvent>

#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/RowButtonStyle.h"
#include "corvane/kit/Theme.h"

namespace corvane {

SectionCaption::SectionCaption(const QString& caption, QWidget* parent, const QMargins& insets)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    QFont font = Theme::font(11, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    setFont(font);
    setContentsMargins(insets);
    setCaption(caption);
    followAppearance(this, [this] { restyle(); });
    restyle();
}

void SectionCaption::setCaption(const QString& caption) {
    setText(caption.toUpper());
}

void SectionCaption::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // Setting the label's palette in `restyle` raises PaletteChange, a different event, so this
    // does not call itself again.
    if (event->type() == QEvent::ApplicationPaletteChange) {
        restyle();
    }
}

void SectionCaption::restyle() {
    rowpaint::setLabelColor(this, Theme::secondary());
}

}  // namespace corvane
