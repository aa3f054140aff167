#pragma once

#include <QMargins>
#include <QString>
#include <QWidget>

class QLabel;

namespace corvane {

class BackButton;

/// The bar above a drilled-down page: a back button ("backButton"; also Ctrl+[ and Escape while
/// the bar is shown), the page's title ("backTitle") and, under it, an optional note ("backNote")
/// in the secondary colour.
class BackBar final : public QWidget {
    Q_OBJECT

public:
    /// `buttonLabel` is the button's accessible name and tooltip.
    explicit BackBar(const QString& buttonLabel, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    /// The line under the title; hidden while empty.
    void setNote(const QString& note);

Q_SIGNALS:
    /// The button, Ctrl+[ or Escape.
    void back();

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    BackButton* button_;
    QLabel* title_;
    QLabel* note_;
};

}  // namespace corvane
