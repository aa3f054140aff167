#pragma once

#include <QObject>
#include <QStyledItemDelegate>

#include <utility>

namespace corvane {

/// The settings sidebar's rows; the current row carries the ring while the keyboard is in the
/// sidebar, in the selection's text colour on the selected row, whose fill the accent would not
/// stand out on.
class SettingsRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

/// Tells whether the key being handled belongs to a popup (a combo box's list, a menu). Each key
/// is offered to the shortcuts (ShortcutOverride) before it is pressed (KeyPress); a key offered
/// while a popup is open is the popup's until its press. Under a window manager such a key comes
/// to the window below the popup first, and a combo box's list closes on the offer already, after
/// which that window's own shortcuts would match the key too.
class PopupKeys final : public QObject {
    Q_OBJECT

public:
    /// Watches every key of the application for as long as it lives.
    explicit PopupKeys(QObject* parent = nullptr);

    /// Whether the key being handled was offered while a popup was open, for the shortcut that
    /// takes the key: it is asked once, as a key a shortcut takes is never pressed.
    bool takePopupsKey() { return std::exchange(popupsKey_, false); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool popupsKey_ = false;
};

}  // namespace corvane
