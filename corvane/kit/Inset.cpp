/*
 * Wraps one widget in margins, reading its old parent first, since addWidget then moves it into
 * the box.
 */
#include "corvane/kit/Inset.h"

#include <QVBoxLayout>

namespace corvane {

Inset::Inset(QWidget* child, const QMargins& margins, QWidget* parent)
    : QWidget(parent != nullptr ? parent : child->parentWidget()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margins);
    layout->setSpacing(0);
    layout->addWidget(child);
}

}  // namespace corvane
