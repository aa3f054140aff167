#include "corvane/shell/panel/BackAndLand.h"

#include <QApplication>
#include <QWidget>

#include <utility>

#include "corvane/shell/panel/PageKeeper.h"

namespace corvane {

BackAndLand::BackAndLand(QWidget& root, PageKeeper& keeper, std::function<void()> settle)
    : root_(root), keeper_(keeper), settle_(std::move(settle)) {}

bool BackAndLand::keyboardInPanel() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && (focus == &root_ || root_.isAncestorOf(focus));
}

void BackAndLand::toRowOf(const QString& container, const std::function<void()>& back) {
    // Taken by value: going back builds the server's page anew, which may free the function
    // that called this.
    const QString name = container;
    back();
    // Only where the keyboard is in the panel (the page built anew gave it to the root).
    if (keeper_.page() == nullptr || !keyboardInPanel()) {
        return;
    }
    keeper_.giveKeyboardToRowOf(name);
}

void BackAndLand::toListRowOf(const DetailTarget& server, const std::function<void()>& back) {
    if (keyboardInPanel()) {
        landOn_ = server;
    }
    back();
    landOn_.reset();
}

void BackAndLand::afterCostsDrill(bool hadKeyboard, QWidget* rowLeft,
                                  const std::function<void()>& pageTakesKeyboard) {
    if (!hadKeyboard && !keyboardInPanel()) {
        return;
    }
    if (rowLeft == nullptr || !landOn([rowLeft] { return rowLeft; })) {
        pageTakesKeyboard();
    }
}

std::optional<DetailTarget> BackAndLand::landing() {
    return std::exchange(landOn_, std::nullopt);
}

bool BackAndLand::landOn(const std::function<QWidget*()>& row) {
    // The list just built takes its place in the page, and the page area its height, now: the
    // row's place in the view is known before the view is brought to it.
    settle_();
    return keeper_.landOn(row());
}

}  // namespace corvane
