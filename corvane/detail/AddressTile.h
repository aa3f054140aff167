#pragma once

#include <QString>
#include <QWidget>

class QAbstractButton;
class QLabel;

namespace corvane {

class AddressEyeSymbol;

/// The IPv4 tile: the address, selectable, masked until the eye button shows it, with the
/// button beside it; "None" and no button without a public IPv4. A masked address is heard as
/// "hidden".
class AddressTile final : public QWidget {
    Q_OBJECT

public:
    explicit AddressTile(QWidget* parent = nullptr);

    /// The eye button ("addressEye", its symbol "addressEyeSymbol") shows or hides the address
    /// ("addressValue"); the button's tooltip and accessible name say which. The address shown by
    /// the button is heard as it shows, the keyboard staying on the button.
    void set(const QString& value, bool hasAddress, bool shown);

Q_SIGNALS:
    void toggled();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* value_;
    QAbstractButton* eye_;
    AddressEyeSymbol* eyeSymbol_;
    bool shown_ = false;
};

}  // namespace corvane
