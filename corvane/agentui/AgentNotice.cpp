#include "corvane/agentui/AgentNotice.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/Format.h"
#include "corvane/kit/RowButtonStyle.h"
#include "corvane/kit/Surface.h"
#include "corvane/kit/SymbolView.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/access/Announcement.h"
#include "corvane/kit/access/KeyboardStop.h"

namespace corvane {

namespace {

/// The opacity of the kind's colour on the notice.
constexpr float noticeTint = 0.1f;

/// A borderless text button, 12 medium, in a colour asked for at paint time: without one, the
/// accent in the shade that reads on the notice's tint, over whatever the notice stands on.
class AgentNoticeButton final : public QAbstractButton {
public:
    AgentNoticeButton(const QString& title, std::function<QColor()> color, QWidget* parent)
        : QAbstractButton(parent), color_(std::move(color)) {
        setText(title);
        setFont(Theme::font(12, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        makeKeyboardStop(this, 4);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        // Room around the title for the focus ring, which would otherwise cross its letters.
        const QFontMetrics metrics(font());
        return QSize(metrics.horizontalAdvance(text()) + 2 + 2 * ringRoom.width(),
                     metrics.height() + 2 * ringRoom.height());
    }

    /// The room on each side of the title, across and down.
    static constexpr QSize ringRoom{4, 2};

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor colour = color_ ? color_() : surface::accentText(this);
        if (isDown()) {
            colour.setAlphaF(colour.alphaF() * 0.6f);
        }
        painter.setPen(colour);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    std::function<QColor()> color_;
};

}  // namespace

AgentNotice::AgentNotice(Kind kind, const QString& text, std::optional<Action> action,
                         std::optional<QString> copy, QWidget* parent)
    : QWidget(parent), kind_(kind), command_(std::move(copy)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    surface::declare(this, [this] {
        QColor fill = noticekinds::colorOf(kind_);
        fill.setAlphaF(noticeTint);
        return std::vector<QColor>{fill};
    });
    auto* row = new QHBoxLayout(this);
    // 8 points above and below the row's content; the buttons take 2 of them as room for their
    // focus ring (`ringRoom`), so the symbol and the text keep them inside the row.
    constexpr int aroundRing = AgentNoticeButton::ringRoom.height();
    row->setContentsMargins(10, 8 - aroundRing, 10, 8 - aroundRing);
    row->setSpacing(8);
    symbol_ = new SymbolView(
        noticekinds::symbolOf(kind), 13, [this] { return noticekinds::colorOf(kind_); }, this);
    auto* symbolColumn = new QVBoxLayout;
    symbolColumn->setContentsMargins(0, aroundRing, 0, 0);
    symbolColumn->addWidget(symbol_);
    row->addLayout(symbolColumn);
    row->setAlignment(symbolColumn, Qt::AlignTop);
    text_ = new QLabel(text, this);
    text_->setObjectName(QStringLiteral("noticeText"));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setFont(Theme::font(12));
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    text_->setContentsMargins(0, aroundRing, 0, aroundRing);
    row->addWidget(text_, 1, Qt::AlignTop);
    text_->installEventFilter(this);
    if (action) {
        auto* button = new AgentNoticeButton(action->title, {}, this);
        button->setObjectName(QStringLiteral("noticeAction"));
        // "Show" or "Help" alone says little: the notice it acts on is its description.
        button->setAccessibleDescription(text);
        connect(button, &QAbstractButton::clicked, this, [run = std::move(action->run)] {
            if (run) {
                run();
            }
        });
        row->addWidget(button, 0, Qt::AlignTop);
    }
    if (command_) {
        // The accent, or green text on the notice's tint while it reads "Copied", over whatever
        // the notice stands on.
        auto* button = new AgentNoticeButton(
            QStringLiteral("Copy command"),
            [this] {
                return copied_ ? surface::statusText(ThemeColor::green, copy_)
                               : surface::accentText(copy_);
            },
            this);
        button->setObjectName(QStringLiteral("noticeCopy"));
        button->setToolTip(Format::plainToolTip(*command_));
        connect(button, &QAbstractButton::clicked, this, [this] { copyCommand(); });
        row->addWidget(button, 0, Qt::AlignTop);
        copy_ = button;
    }
    followAppearance(this, [this] { restyle(); });
    restyle();
}

bool AgentNotice::eventFilter(QObject* watched, QEvent* event) {
    // The text wraps at the width it gets and takes exactly the height of its lines there, so a
    // long notice is never cut off and a short one is not padded to the lines its text would
    // need at some other width. Measured from the font, not from the label, whose own answer
    // never drops below the height it was last given.
    if (watched == text_ && event->type() == QEvent::Resize) {
        const QRect room = text_->contentsRect();
        const int lines =
            text_->fontMetrics()
                .boundingRect(QRect(0, 0, std::max(1, room.width()), 1 << 20),
                              Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text_->text())
                .height();
        const QMargins margins = text_->contentsMargins();
        const int needed = lines + margins.top() + margins.bottom();
        if (needed > 0 && (needed != text_->minimumHeight() || needed != text_->maximumHeight())) {
            text_->setFixedHeight(needed);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AgentNotice::copyCommand() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(*command_);
    const bool wasCopied = copied_;
    setCopied(true);
    if (!wasCopied) {
        // The button's new text is not said while it has the keyboard: heard as an answer.
        announce::echo(this, copy_->text());
    }
    // One reset per click, each 1.5 s after its own click; none is cancelled by a later click.
    auto* reset = new QTimer(this);
    reset->setObjectName(QStringLiteral("copiedReset"));
    reset->setSingleShot(true);
    connect(reset, &QTimer::timeout, this, [this, reset] {
        setCopied(false);
        reset->deleteLater();
    });
    reset->start(copiedMilliseconds);
}

void AgentNotice::setCopied(bool copied) {
    copied_ = copied;
    copy_->setText(copied ? QStringLiteral("Copied") : QStringLiteral("Copy command"));
    copy_->updateGeometry();
}

void AgentNotice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor fill = noticekinds::colorOf(kind_);
    fill.setAlphaF(noticeTint);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

void AgentNotice::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange) {
        restyle();
    }
}

void AgentNotice::restyle() {
    rowpaint::setLabelColor(text_, Theme::text());
    update();
}

}  // namespace corvane
