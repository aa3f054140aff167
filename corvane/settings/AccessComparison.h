#pragma once

#include <QWidget>

namespace corvane {

/// A small card that explains the two permissions a token can have at the provider, one row
/// each: what reading allows, and what writing adds. It shows no choice: the token test finds
/// out which one a token has.
class AccessComparison final : public QWidget {
    Q_OBJECT

public:
    explicit AccessComparison(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvane
