#include "corvane/settings/AccessComparison.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "corvane/kit/Card.h"
#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/SymbolView.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/access/FigureAccessibility.h"
#include "corvane/settings/OnboardingParts.h"

namespace corvane {

namespace {

/// One permission: its symbol in the accent colour, then its title over its explanation.
QWidget* accessOption(const QString& icon, const QString& title, const QString& text,
                      QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    // Sits on the first line of the title: the symbol is as tall as that line, give or take.
    auto* symbol = new SymbolView(
        icon, 16, [] { return Theme::accent(); }, row);
    symbol->setFixedSize(16, 16);
    layout->addWidget(symbol, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    column->addWidget(
        onboardingText(title, ThemeColor::text, Theme::font(12, QFont::DemiBold), row));
    column->addWidget(onboardingText(text, ThemeColor::secondary, Theme::font(11), row, true));
    layout->addLayout(column, 1);
    // Heard as one line, the permission's title beside what it allows: a title of one word ("Read")
    // is no line a screen reader reads as the sheet opens.
    figureaccess::exportFigure(row);
    return row;
}

}  // namespace

AccessComparison::AccessComparison(QWidget* parent) : QWidget(parent) {
    followAppearance(this, [this] { update(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);
    layout->addWidget(accessOption(
        QStringLiteral("eye"), QStringLiteral("Read"),
        QStringLiteral("Status, metrics, costs and alerts. Corvane can't change anything."), this));
    layout->addWidget(accessOption(QStringLiteral("power"), QStringLiteral("Read & Write"),
                                   QStringLiteral("Also start, shut down, reboot and power off "
                                                  "servers from Corvane. Each action asks you to "
                                                  "confirm."),
                                   this));
}

void AccessComparison::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Card::paintSurface(painter, QRectF(rect()));
}

}  // namespace corvane
