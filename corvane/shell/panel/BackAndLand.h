#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "corvane/core/DetailTarget.h"

class QWidget;

namespace corvane {

class PageKeeper;

/// Going back from a page to the one that opened it, the keyboard landing on the row the user
/// came from: a container's row on its server's page, a server's row on the list, a project's row
/// on the costs of all projects. Only where the keyboard is in the panel: a click while it is
/// elsewhere leaves it there.
class BackAndLand final {
public:
    /// `root` is the panel's root, `keeper` its pages; `settle` settles the panel's layouts and
    /// its height, so that a row just built has its place in the view.
    BackAndLand(QWidget& root, PageKeeper& keeper, std::function<void()> settle);

    /// Back from a container's page to its server's: `back` builds the server's page anew, then
    /// the keyboard goes to the row of `container`, which opened it, where the page shows one.
    void toRowOf(const QString& container, const std::function<void()>& back);
    /// Back from a server's page to the list: `back` builds the list anew, which gives the
    /// keyboard to the row of `server` (`landing`, then `landOn`).
    void toListRowOf(const DetailTarget& server, const std::function<void()>& back);
    /// The costs page drilled into a project or back out by the user, `hadKeyboard` when a control
    /// of it let the keyboard go: where the keyboard was in the panel, it lands on the row of the
    /// project left (`rowLeft`, null drilling in), else the page takes it (`pageTakesKeyboard`),
    /// read as it opens.
    void afterCostsDrill(bool hadKeyboard, QWidget* rowLeft,
                         const std::function<void()>& pageTakesKeyboard);
    /// The server whose row the list being built gives the keyboard to; taken once.
    std::optional<DetailTarget> landing();
    /// Brings the row `row` finds (a row of the page just built, or null) into view, shown, and
    /// gives it the keyboard; false when there is no row or it did not take the keyboard.
    bool landOn(const std::function<QWidget*()>& row);

private:
    /// The keyboard is on the panel's root or a control inside it.
    bool keyboardInPanel() const;

    QWidget& root_;
    PageKeeper& keeper_;
    std::function<void()> settle_;
    /// The server whose row the list built next gives the keyboard to.
    std::optional<DetailTarget> landOn_;
};

}  // namespace corvane
