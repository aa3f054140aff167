#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace corvane {

class SymbolView;

/// A compact label: its icon followed by its title in one row, vertically centred, 4 points
/// apart. The icon can sit in a frame of fixed width so that titles of stacked labels line up.
/// Symbol and title share one colour, asked for at paint time.
class CompactLabelStyle final : public QWidget {
    Q_OBJECT

public:
    CompactLabelStyle(const QString& symbol, const QString& title, const QFont& font,
                      std::function<QColor()> color, QWidget* parent = nullptr);

    QString symbol() const;
    QString title() const;
    void setSymbol(const QString& symbol);
    void setTitle(const QString& title);
    void setColor(std::function<QColor()> color);
    void setTitleFont(const QFont& font);
    /// Puts the icon in a frame `width` points wide (centred); 0 gives the icon its own width.
    void setIconFrameWidth(int width);

    QLabel* titleLabel() const { return title_; }
    SymbolView* icon() const { return icon_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    SymbolView* icon_;
    QLabel* title_;
    std::function<QColor()> color_;
};

}  // namespace corvane
