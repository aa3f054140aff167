#pragma once

#include <QObject>

namespace corvane {

/// A menu opened by a key opens on its first item, so that a screen reader says the menu and
/// where the user is in it as it opens (Qt highlights nothing until the next arrow). A menu opened
/// by a mouse button is left as Qt opens it. Installed on the application by `access::install`.
class MenuOnFirstItem final : public QObject {
    Q_OBJECT

public:
    explicit MenuOnFirstItem(QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Whether the last press of the user was a key's (not a mouse button's).
    bool byKey_ = false;
};

}  // namespace corvane
