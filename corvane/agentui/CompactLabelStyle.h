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
/// apart. Symbol and title share one colour, asked for at paint time. The title is one line that
/// ends in "…" when the row is narrower than it; title() is the whole title. Its parts by object
/// name: "compactIcon" and "compactTitle".
class CompactLabelStyle final : public QWidget {
    Q_OBJECT

public:
    CompactLabelStyle(const QString& symbol, const QString& title, const QFont& font,
                      std::function<QColor()> color, QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    void setColor(std::function<QColor()> color);

    QLabel* titleLabel() const { return title_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QString symbol() const;
    void setSymbol(const QString& symbol);
    void restyle();

    SymbolView* icon_;
    QLabel* title_;
    std::function<QColor()> color_;
};

}  // namespace corvane
