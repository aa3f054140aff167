#pragma once

#include <QWidget>

namespace corvane {

/// A plain surface of the agent panels: `Theme.card` in a rounded rectangle of the given corner
/// radius, drawn at paint time so that it follows light and dark. Holds whatever layout it gets.
class AgentCard : public QWidget {
    Q_OBJECT

public:
    explicit AgentCard(qreal radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal radius_;
};

}  // namespace corvane
