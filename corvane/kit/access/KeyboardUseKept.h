#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;

namespace corvane {

/// A window in which the keyboard was used (Tab, a shortcut) shows where the keyboard is again
/// when it is shown again after being hidden, as it did before. Qt forgets it at each showing: the
/// settings window reopened by its shortcut had the keyboard on its add button with no ring, and
/// kept none after a sheet over it closed. A window the keyboard was never used in stays as Qt
/// has it. Installed on the application by `access::install`.
class KeyboardUseKept final : public QObject {
    Q_OBJECT

public:
    explicit KeyboardUseKept(QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Windows hidden while the keyboard's use showed in them.
    std::vector<QPointer<QWidget>> hidden_;
};

}  // namespace corvane
