#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QSvgRenderer;

namespace corvane {

/// The eye button's symbol: the drawing at a semibold stroke (3 instead of 2 on its grid of
/// 24), so that at this small size the strokes are dense enough for their ink to stand out from
/// the tile as much as the secondary colour does. The only control on the tile drawn by its
/// symbol alone.
class AddressEyeSymbol final : public QWidget {
    Q_OBJECT

public:
    AddressEyeSymbol(qreal side, QWidget* parent);
    ~AddressEyeSymbol() override;

    /// Draws the symbol of this name.
    void setName(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    std::unique_ptr<QSvgRenderer> renderer_;
};

}  // namespace corvane
