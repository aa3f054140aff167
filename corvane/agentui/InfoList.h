#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace corvane {

class ElidedLabel;
class IconTile;

/// One row of an `InfoList`: a 24-point icon tile, the title (13 medium, one line, shortened in
/// the middle, selectable) over an optional detail (11, secondary; no line when empty), and the
/// value on the right (13, secondary). A divider over its top edge starts after the tile. Its
/// parts by object name: "infoTile", "infoTitle", "infoDetail" (hidden while the row has no
/// detail) and "infoValue".
class InfoRow final : public QWidget {
    Q_OBJECT

public:
    InfoRow(const QString& symbol, std::function<QColor()> tint, const QString& title,
            const QString& value, const std::optional<QString>& detail, bool monospaced,
            QWidget* parent = nullptr);

    /// The divider leaves this much free on the leading side.
    static constexpr int dividerIndent = 44;

    /// Whether the divider over the top edge shows (the list hides it over its first row).
    bool showsDivider() const { return divider_; }
    void setDividerShown(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setTitle(const QString& title);
    void setDetail(const std::optional<QString>& detail);
    void restyle();

    IconTile* tile_;
    ElidedLabel* titleLabel_;
    ElidedLabel* detailLabel_;
    QLabel* valueLabel_;
    bool divider_ = true;
};

/// A card that stacks rows with no spacing, on a rounded `Theme.card` background with 16 points
/// of margin at the sides. The divider over the first shown row is left out, so only the lines
/// between rows show. Its part by object name: "infoCard", the card inside the side margins,
/// whose layout holds the rows.
class InfoList final : public QWidget {
    Q_OBJECT

public:
    explicit InfoList(QWidget* parent = nullptr);

    void addRow(QWidget* row);
    /// The caption shown above the card: heard with the card's facts, not on its own.
    void setCaption(QWidget* caption);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateDividers();

    QWidget* card_;
    QVBoxLayout* rows_;
};

}  // namespace corvane
