#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "corvane/kit/Theme.h"

class QHBoxLayout;

namespace corvane {

class FactLine;
class SymbolView;

/// One fact tile on a rounded card: the title with its symbol (in the accent, semibold, when it
/// has one; else secondary and regular) over the value (13 semibold, one line). Its help shows
/// as the hover tip. A clickable tile reports a click anywhere on it.
class FactTile final : public QWidget {
    Q_OBJECT

public:
    explicit FactTile(QWidget* parent = nullptr);

    /// Changes only what differs, so an open tip stays open across polls.
    void set(const QString& title, const QString& value, const QString& symbol,
             std::optional<ThemeColor> accent, const std::optional<QString>& help);
    void setClickable(bool clickable);

    QString title() const;
    QString value() const;
    std::optional<ThemeColor> accent() const { return accent_; }

    /// Paints the rounded card a fact tile stands on; the address tile stands on the same.
    static void paintCard(QWidget* tile);
    /// The label row of a tile: the symbol in a frame 12 points wide, 4 points, the title.
    static QHBoxLayout* labelRow(SymbolView* symbol, QWidget* title);

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    /// The tip's text; empty without help.
    QString help() const;

    SymbolView* symbol_;
    FactLine* title_;
    FactLine* value_;
    std::optional<ThemeColor> accent_;
    bool clickable_ = false;
    bool pressed_ = false;
};

}  // namespace corvane
