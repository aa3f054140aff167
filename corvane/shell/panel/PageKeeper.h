#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>

#include "corvane/kit/access/ClosedWindowKeeper.h"

class QVBoxLayout;

namespace corvane {

/// The page a panel shows in its page area, and how the keyboard and the page's name pass from
/// one page to the next: the page left is set aside, the page opened is named where the keyboard
/// is, and Tab goes through the page's stops as it is drawn. It chooses no page and builds none:
/// the panel (its root) does both, and the page area is the root's.
class PageKeeper final {
public:
    /// `root` is the panel's root, a pane named after the page shown; `area` the layout the page
    /// is shown in.
    PageKeeper(QWidget& root, QVBoxLayout& area);
    PageKeeper(const PageKeeper&) = delete;
    PageKeeper& operator=(const PageKeeper&) = delete;

    /// The page shown; null before the first and between setting one aside and placing the next.
    QWidget* page() const { return page_; }

    /// Sets the page shown aside: hidden, cut off from the root (no signal of it or of its parts
    /// reaches the root, and no call given by `whileShown` while it showed does anything any
    /// more), moved into a window that never shows (what still runs in it, a lock page's answer,
    /// cannot take the keyboard there), and kept until the next page leaves
    /// (`ClosedWindowKeeper`). A screen reader that lags behind may still ask the control that
    /// had the keyboard on it where it stood; deleted, Orca would drop all it had to say of the
    /// page that follows. The calls given from now on belong to the page placed next.
    void setAside();
    /// Shows `page` in the page area, at the end of it.
    void place(QWidget* page);

    /// `call`, made to do nothing once the page it is given to is set aside (or the keeper is
    /// gone): a page kept for a screen reader, or one still running something, reaches the panel
    /// no more. Given to a page as it is made, between `setAside` and `place`.
    template <typename Call>
    auto whileShown(Call call) const {
        return [link = link(), call = std::move(call)](auto&&... args) {
            if (!link.expired()) {
                call(std::forward<decltype(args)>(args)...);
            }
        };
    }

    /// Held while the page shown (or, after `setAside`, the page placed next) shows: what
    /// `whileShown` checks.
    std::weak_ptr<const int> link() const { return link_; }

    /// Gives the shown page's name to the pane that holds the keyboard: the page itself where it
    /// took the keyboard as it opened, the root otherwise (unnamed while the page is, so that the
    /// name is heard once). The root is a pane on every page. A change is announced.
    void name(const QString& name);
    /// The page opened takes the keyboard on itself, a pane named `name`. A screen reader that
    /// lags behind may skip a control that had the keyboard for a moment (the search field, typed
    /// into from the root) and still take the root for the control with the keyboard: the root
    /// taking it again is no change to it, and the page opened would go unheard. The page is a
    /// new object every time it opens.
    void takeKeyboard(const QString& name);
    /// The root takes the keyboard (the panel opening, a search ending, a click): a page that
    /// carried the name lets it go. True when the root is to be named again (`name`), before a
    /// screen reader hears of the keyboard coming to it.
    bool nameBackToRoot();

    /// The keyboard goes by Tab to `target`. Coming into the page from outside it (the footer), a
    /// page that carried the name since it took the keyboard lets it go, as `nameBackToRoot`: a
    /// screen reader reads a named pane the keyboard comes into whole, and would read the page
    /// again before the control. True when the root is to be named again (`name`).
    bool tabsInto(const QWidget& target);
    /// The keyboard is on the page shown or a control of it.
    bool holdsKeyboard() const;
    /// Gives the keyboard to the first control of the page shown that shows, takes Tab and
    /// `matches`; false when none does.
    bool giveKeyboardTo(const std::function<bool(const QWidget*)>& matches);
    /// Gives the keyboard to the row of `name` on the page shown: a row button named after it
    /// first ("web, Running, …"); false when the page shows none.
    bool giveKeyboardToRowOf(const QString& name);
    /// Brings `row` (a row of the page shown, or null) into view, shown, and gives it the
    /// keyboard; false when there is no row or it did not take the keyboard.
    bool landOn(QWidget* row);
    /// The stop Tab (`next`) or Shift+Tab goes to from the control with the keyboard: the page's
    /// stops as the page is drawn, line by line, then those of `after` (the root's own controls
    /// below the page), round again. Widgets join the window's focus chain as they are made: a
    /// page made after them, or rows that came later, would be reached out of turn. Null when the
    /// root has no stop.
    QWidget* nextStop(bool next, const QWidget& after) const;

private:
    QWidget& root_;
    QVBoxLayout& area_;
    QPointer<QWidget> page_;
    /// The page took the keyboard as it opened, and carries the page's name.
    bool named_ = false;
    /// Held while the page shown (or, after `setAside`, the one to be placed) may reach the root.
    std::shared_ptr<const int> link_;
    /// The window that holds the page left last, never shown.
    QWidget keptPages_;
    /// The page left last, until the next one leaves. Declared last: gone before the window.
    ClosedWindowKeeper pageKept_;
};

}  // namespace corvane
