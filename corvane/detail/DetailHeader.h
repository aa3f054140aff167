#pragma once

#include <QString>

#include <functional>

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace corvane {

class BackButton;

/// The parts of a detail page's header: a row with the back button and a column whose first
/// row (`nameRow`) holds the status dot and the name; the caller fills in the rest.
struct DetailHeader {
    QWidget* widget = nullptr;
    QHBoxLayout* row = nullptr;
    BackButton* back = nullptr;
    QVBoxLayout* column = nullptr;
    QHBoxLayout* nameRow = nullptr;
};

/// Builds the header "header" on `owner`: the back button labelled `backText` calls `onBack`,
/// `dot` (made with the header as its parent) starts the name row.
DetailHeader buildDetailHeader(QWidget* owner, const QString& backText,
                               std::function<void()> onBack,
                               const std::function<QWidget*(QWidget* header)>& makeDot);

}  // namespace corvane
