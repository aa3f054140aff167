#include "corvane/kit/LinkOpener.h"

#include <QLabel>
#include <QVBoxLayout>

#include <utility>

#include "corvane/kit/Surface.h"
#include "corvane/kit/ThemedLabel.h"

namespace corvane {

LinkOpener::LinkOpener(Open open, QWidget* parent)
    : QWidget(parent),
      open_(std::move(open)),
      message_(new QLabel(this)),
      address_(new ThemedLabel(QString(), ThemeColor::text, Theme::font(12), this)) {
    setObjectName(QStringLiteral("linkFailure"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(2);

    message_->setObjectName(QStringLiteral("linkFailureText"));
    message_->setTextFormat(Qt::PlainText);
    message_->setFont(Theme::font(12));
    message_->setWordWrap(true);
    column->addWidget(message_);

    // Long addresses wrap after their slashes rather than widen the place they are shown in.
    address_->setObjectName(QStringLiteral("linkAddress"));
    address_->setWordWrap(true);
    address_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    address_->setCursor(Qt::IBeamCursor);
    column->addWidget(address_);

    surface::colourText(message_, ThemeColor::red);
    hide();
}

bool LinkOpener::openLink(const QUrl& address) {
    return open(address, refusedLinkText, address.toString());
}

bool LinkOpener::openCommand(const QUrl& address, const QString& command) {
    return open(address, refusedCommandText, command);
}

void LinkOpener::clear() {
    hide();
}

void LinkOpener::setAlignment(Qt::Alignment alignment) {
    message_->setAlignment(alignment);
    address_->setAlignment(alignment);
}

bool LinkOpener::open(const QUrl& address, const QString& said, const QString& shown) {
    const bool opened = open_ && open_(address);
    if (opened) {
        hide();
        return true;
    }
    message_->setText(said);
    address_->setText(shown);
    show();
    return false;
}

}  // namespace corvane
