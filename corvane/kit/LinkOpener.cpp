#include "corvane/kit/LinkOpener.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

#include "corvane/kit/FollowFocus.h"
#include "corvane/kit/Surface.h"
#include "corvane/kit/ThemedLabel.h"
#include "corvane/kit/access/Announcement.h"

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
    // The refusal is heard as the note shows, with the address under it; the address is there
    // to select or tab to.
    announce::markAnswer(message_);
    // A refusal answers one press on one showing of its page: the page shown again, it is gone.
    announce::endWithPage(this);
    hide();
}

void LinkOpener::openLink(const QUrl& address) {
    open(address, refusedLinkText, address.toString());
}

void LinkOpener::openCommand(const QUrl& address, const QString& command) {
    open(address, refusedCommandText, command);
}

void LinkOpener::clear() {
    ++opening_;
    hide();
}

void LinkOpener::setAlignment(Qt::Alignment alignment) {
    message_->setAlignment(alignment);
    address_->setAlignment(alignment);
}

namespace {

/// What a finished answer of the desktop says; a cancelled one is a refusal.
bool desktopTook(const QFuture<bool>& answered) {
    return !answered.isCanceled() && answered.resultCount() > 0 && answered.result();
}

}  // namespace

void LinkOpener::open(const QUrl& address, const QString& said, const QString& shown) {
    const std::uint64_t opening = ++opening_;
    const QFuture<bool> answered = open_ ? open_(address) : QFuture<bool>();
    // A desktop that answers at once is heard at once.
    if (answered.isFinished()) {
        answer(opening, desktopTook(answered), said, shown);
        return;
    }
    // A late answer is heard on the main thread while the piece lives: the watcher goes with it.
    auto* watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, opening, said, shown] {
        watcher->deleteLater();
        answer(opening, desktopTook(watcher->future()), said, shown);
    });
    watcher->setFuture(answered);
}

void LinkOpener::answer(std::uint64_t opening, bool opened, const QString& said,
                        const QString& shown) {
    // An answer to an earlier opening, or one from before a clear, is no longer news.
    if (opening != opening_) {
        return;
    }
    if (opened) {
        hide();
        Q_EMIT this->opened();
        return;
    }
    message_->setText(said);
    address_->setText(shown);
    // The refusal ends on a colon: it is heard with the address or the command it introduces.
    message_->setAccessibleName(said + QLatin1Char(' ') + shown);
    show();
    // A second refusal while the note shows is news again.
    announce::tell(message_);
    // The note comes below what the user pressed, maybe below what the view shows: it is
    // brought into view once it has its place.
    followfocus::revealWhenPlaced(this);
}

}  // namespace corvane
