/*
 * Rings the current row of a settings list and remembers whether the key in flight was offered
 * while a popup was open. The event filter sets and clears that flag, and a shortcut's handler
 * reads it in between.
 */
#include "corvane/settings/SettingsKeyboard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QPainter>

#include "corvane/kit/FocusRing.h"

namespace corvane {

void SettingsRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    if (view == nullptr || !focusring::shown(view) || view->currentIndex() != index) {
        return;
    }
    // Inset by 2 on each side: a 200 by 26 row gets a 196 by 22 ring.
    const QRectF edge = QRectF(option.rect).adjusted(2, 2, -2, -2);
    if (option.state & QStyle::State_Selected) {
        // On the selection's fill: the selected text's colour, in a shade that reads on it.
        focusring::paint(*painter, edge, 3,
                         Theme::legibleShade(option.palette.color(QPalette::HighlightedText),
                                             {option.palette.color(QPalette::Highlight)},
                                             focusring::ringContrast));
    } else {
        focusring::paint(*painter, edge, 3);
    }
}

PopupKeys::PopupKeys(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
}

bool PopupKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // The same offer can go on to a widget inside the window once the popup has closed; as
        // only an offer to a window clears the flag, it stays set.
        if (QApplication::activePopupWidget() != nullptr) {
            popupsKey_ = true;
        } else if (watched->isWindowType()) {
            // A new key, which reaches its window first.
            popupsKey_ = false;
        }
    } else if (event->type() == QEvent::KeyPress) {
        popupsKey_ = false;
    }
    // The base returns false, so watching holds no key back.
    return QObject::eventFilter(watched, event);
}

}  // namespace corvane
