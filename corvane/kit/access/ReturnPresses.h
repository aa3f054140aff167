#pragma once

#include <QObject>

namespace corvane {

/// Return and Enter press the focused button (push, tool or painted) as Space does: outside a
/// dialog a Qt button answers Space only. Qt's check boxes and radio buttons keep their keys. The
/// keys that press the focused button are its own, before any shortcut of its window. Installed on
/// the application by `access::install`.
class ReturnPresses final : public QObject {
    Q_OBJECT

public:
    explicit ReturnPresses(QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace corvane
