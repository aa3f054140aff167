#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

namespace corvane {

/// An alert's second line in the fleet headline: the project's name, when it has one, shortened
/// with "…" where the row is too narrow, right before the rest (" · Started 3:04 PM"), which
/// always shows whole. The two are laid out apart, so a right-to-left name keeps its place at the
/// start of the line. Its accessible name is the whole line.
class AlertSubtitle final : public QWidget {
public:
    AlertSubtitle(QString name, QString rest, QWidget* parent);

    /// The whole line.
    QSize sizeHint() const override;
    /// The rest, and "…" for the name.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    QString rest_;
};

}  // namespace corvane
