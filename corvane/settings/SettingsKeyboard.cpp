#include "corvane/settings/SettingsKeyboard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QPainter>

#include "corvane/kit/FocusRing.h"

namespace corvane {

void SettingsBarButton::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
    if (focusring::shown(this)) {
        QPainter painter(this);
        focusring::paint(painter, QRectF(rect()).adjusted(1, 1, -1, -1), 4);
    }
}

void SettingsRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    if (view == nullptr || !focusring::shown(view) || view->currentIndex() != index) {
        return;
    }
    const QRectF edge = QRectF(option.rect).adjusted(2, 2, -2, -2);
    if (option.state & QStyle::State_Selected) {
        QColor ring = option.palette.color(QPalette::HighlightedText);
        ring.setAlphaF(0.85f);
        focusring::paint(*painter, edge, 3, ring);
    } else {
        focusring::paint(*painter, edge, 3);
    }
}

PopupKeys::PopupKeys(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
}

bool PopupKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        if (QApplication::activePopupWidget() != nullptr) {
            popupsKey_ = true;
        } else if (watched->isWindowType()) {
            // A new key, which reaches its window first.
            popupsKey_ = false;
        }
    } else if (event->type() == QEvent::KeyPress) {
        popupsKey_ = false;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace corvane
