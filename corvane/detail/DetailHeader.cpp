#include "corvane/detail/DetailHeader.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

#include <utility>

#include "corvane/kit/BackButton.h"

namespace corvane {

DetailHeader buildDetailHeader(QWidget* owner, const QString& backText,
                               std::function<void()> onBack,
                               const std::function<QWidget*(QWidget* header)>& makeDot) {
    DetailHeader parts;
    parts.widget = new QWidget(owner);
    parts.widget->setObjectName(QStringLiteral("header"));
    parts.row = new QHBoxLayout(parts.widget);
    parts.row->setContentsMargins(0, 0, 0, 0);
    parts.row->setSpacing(10);

    parts.back = new BackButton(backText, parts.widget);
    QObject::connect(parts.back, &BackButton::back, owner, std::move(onBack));
    parts.row->addWidget(parts.back, 0, Qt::AlignVCenter);

    parts.column = new QVBoxLayout;
    parts.column->setContentsMargins(0, 0, 0, 0);
    parts.column->setSpacing(1);
    parts.nameRow = new QHBoxLayout;
    parts.nameRow->setContentsMargins(0, 0, 0, 0);
    parts.nameRow->setSpacing(6);
    parts.nameRow->addWidget(makeDot(parts.widget), 0, Qt::AlignVCenter);
    return parts;
}

}  // namespace corvane
