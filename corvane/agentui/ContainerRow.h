#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

#include "corvane/agentui/ContainerJudging.h"
#include "corvane/kit/Theme.h"
#include "fernhold/agent/Docker.h"
#include "fernhold/support/Instant.h"

namespace corvane {

class HealthBadge;

/// A status colour in the shade that reads as text where `drawnOn` is drawn (the Docker card, under
/// a row's highlight too): the container lines' subtitles and the group headers' attention text.
QColor dockerCardInk(ThemeColor colour, const QWidget* drawnOn);

/// One container line of the Docker panel: the status-tinted tile, the name (with a health badge
/// while the health is not good), the short image and status, memory and CPU while running, and
/// a chevron. A divider lies over its top edge, past the tile. The line has no action of its own;
/// the panel hosts it in a `RowButton`. Its part by object name: "containerBadge", while the
/// health badge shows.
class ContainerRow final : public QWidget {
    Q_OBJECT

public:
    ContainerRow(const fernhold::Docker::Container& container, fernhold::Instant now,
                 QWidget* parent = nullptr);

    /// Shows another reading of the container (or another container); repaints only on change.
    void setContainer(const fernhold::Docker::Container& container, fernhold::Instant now);
    const ContainerRowLook& shown() const { return look_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Geometry {
        qreal textLeft = 0;
        qreal textRight = 0;
        qreal metricsLeft = 0;
        qreal chevronLeft = 0;
        qreal nameWidth = 0;  ///< the name's width after eliding
        qreal nameTop = 0;
        qreal subtitleTop = 0;
    };
    Geometry geometry() const;
    void placeBadge();

    ContainerRowLook look_;
    HealthBadge* badge_ = nullptr;
};

}  // namespace corvane
