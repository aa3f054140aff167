#include "corvane/shell/panel/SearchBar.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <utility>

#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/PlainButton.h"
#include "corvane/kit/SymbolView.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/ThemedLabel.h"
#include "corvane/kit/access/Announcement.h"
#include "corvane/kit/access/KeyboardStop.h"
#include "corvane/shell/panel/SearchCount.h"

namespace corvane {

namespace {

/// The ring's band (one point in, two wide) and a point of the card between it and the symbol.
constexpr int clearRingRoom = 4;

}  // namespace

SearchBar::SearchBar(QWidget* parent)
    : QWidget(parent),
      field_(new QLineEdit(this)),
      count_(new ThemedLabel(QString(), ThemeColor::secondary, Theme::font(11), this)) {
    setObjectName(QStringLiteral("searchBar"));
    count_->setObjectName(QStringLiteral("searchCount"));
    setFixedHeight(30);
    auto* row = new QHBoxLayout(this);
    // The clear button's room for its ring takes from the right margin: its symbol stays put.
    row->setContentsMargins(10, 0, 10 - clearRingRoom, 0);
    row->setSpacing(8);
    row->addWidget(
        new SymbolView(
            QStringLiteral("magnifyingglass"), 13, [] { return Theme::secondary(); }, this),
        0, Qt::AlignVCenter);

    field_->setFrame(false);
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    field_->setPlaceholderText(QStringLiteral("Find a server"));
    field_->setAccessibleName(field_->placeholderText());
    field_->setFont(Theme::font(13, QFont::Medium));
    QPalette p = field_->palette();
    p.setColor(QPalette::Base, Qt::transparent);
    field_->setPalette(p);
    field_->installEventFilter(this);
    row->addWidget(field_, 1, Qt::AlignVCenter);

    count_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The count is heard as the bar shows and as it changes, the keyboard staying in the field.
    announce::markAnswer(count_);
    row->addWidget(count_, 0, Qt::AlignVCenter);

    auto* clear = new PlainButton(this);
    // The grey disc fills its symbol: room around it keeps the focus ring, drawn along the
    // button's edge, on the bar's card, a point clear of the disc.
    clear->row().setContentsMargins(clearRingRoom, clearRingRoom, clearRingRoom, clearRingRoom);
    clear->addContent(new SymbolView(
        QStringLiteral("xmark.circle.fill"), 13, [] { return Theme::secondary(); }, clear));
    clear->setToolTip(QStringLiteral("Clear (Esc)"));
    // The symbol reads as its help; the key stays in the description.
    clear->setAccessibleName(QStringLiteral("Clear"));
    clear->setObjectName(QStringLiteral("clearButton"));
    makeKeyboardStop(clear);
    clear->installEventFilter(this);
    clear_ = clear;
    row->addWidget(clear_, 0, Qt::AlignVCenter);

    connect(field_, &QLineEdit::textEdited, this, &SearchBar::queryEdited);
    connect(clear_, &QAbstractButton::clicked, this, &SearchBar::cleared);
    followAppearance(this, [this] { update(); });
}

void SearchBar::setQuery(const QString& query) {
    if (field_->text() != query) {
        field_->setText(query);
    }
}

QString SearchBar::query() const {
    return field_->text();
}

void SearchBar::setCount(std::optional<std::size_t> matches) {
    const bool newQuery = std::exchange(counted_, field_->text()) != field_->text();
    if (!matches) {
        // Hidden with its words: a screen reader that reads it late still finds them.
        count_->hide();
        return;
    }
    const QString words = searchcount::countText(*matches);
    const bool same = count_->text() == words;
    announce::showText(count_, words);
    if (same && newQuery) {
        // The same count for another query: heard again, as the answer to that query.
        announce::tell(count_);
    }
}

bool SearchBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A popup or another window takes the keyboard for a while only.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!isAncestorOf(QApplication::focusWidget())) {
                        Q_EMIT left();
                    }
                },
                Qt::QueuedConnection);
        }
        return false;
    }
    if (watched == field_ &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (!plain) {
            return false;
        }
        switch (key->key()) {
            case Qt::Key_Down:
            case Qt::Key_Up:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Escape:
                break;
            default:
                return false;
        }
        if (event->type() == QEvent::ShortcutOverride) {
            // Ours: no window shortcut takes these keys from the field.
            event->accept();
            return true;
        }
        switch (key->key()) {
            case Qt::Key_Down:
                Q_EMIT down();
                break;
            case Qt::Key_Up:
                Q_EMIT up();
                break;
            case Qt::Key_Escape:
                Q_EMIT cleared();
                break;
            default:
                Q_EMIT accepted();
                break;
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SearchBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, Theme::card());
}

}  // namespace corvane
