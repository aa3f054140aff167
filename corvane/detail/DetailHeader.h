#pragma once

#include <QString>
#include <QWidget>

#include <functional>

#include "corvane/kit/Theme.h"

class QHBoxLayout;
class QVBoxLayout;

namespace corvane {

class BackButton;

/// A detail page's status dot: 8 × 8 in a theme colour.
class DetailStatusDot final : public QWidget {
public:
    explicit DetailStatusDot(QWidget* parent);
    void setColor(ThemeColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor color_ = ThemeColor::off;
};

/// The parts of a detail page's header: a row with the back button and a column whose first
/// row (`nameRow`) holds the status dot and the name; the caller fills in the rest.
struct DetailHeader {
    QWidget* widget = nullptr;
    QHBoxLayout* row = nullptr;
    BackButton* back = nullptr;
    QVBoxLayout* column = nullptr;
    QHBoxLayout* nameRow = nullptr;
    DetailStatusDot* dot = nullptr;
};

/// Builds the header "header" on `owner`: the back button labelled `backText` calls `onBack`,
/// the status dot "statusDot" starts the name row.
DetailHeader buildDetailHeader(QWidget* owner, const QString& backText,
                               std::function<void()> onBack);

}  // namespace corvane
