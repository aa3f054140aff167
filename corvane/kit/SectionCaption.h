#pragma once

#include <QLabel>
#include <QMargins>
#include <QString>

namespace corvane {

/// The caption over a section of a page: the text upper-cased, small, semi-bold and slightly
/// spaced, in the theme's secondary colour. Insets are optional, so a caption inside a padded
/// layout and one on its own are the same piece.
class SectionCaption final : public QLabel {
    Q_OBJECT

public:
    explicit SectionCaption(const QString& caption = QString(), QWidget* parent = nullptr,
                            const QMargins& insets = QMargins());

    /// Shows the caption upper-cased.
    void setCaption(const QString& caption);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();
};

}  // namespace corvane
