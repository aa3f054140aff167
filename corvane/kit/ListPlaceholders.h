#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>
#include <utility>

class QLabel;
class QVariantAnimation;

namespace corvane {

class LinkOpener;

/// The provider console's page that lists the user's projects.
QUrl consoleProjectsAddress();

/// A one-line grey message where a section or page has nothing to list, with an optional link
/// after it that opens in the default browser; when the desktop refuses the link, the line says
/// so under it with the address to copy (a `LinkOpener`).
class EmptyLine : public QWidget {
    Q_OBJECT

public:
    using Link = std::pair<QString, QUrl>;

    explicit EmptyLine(const QString& text, std::optional<Link> link = std::nullopt,
                       QWidget* parent = nullptr);

    QString text() const;
    const std::optional<Link>& link() const { return link_; }
    void setContent(const QString& text, std::optional<Link> link);

    // The parts: the text "emptyText" and the link "emptyLink", hidden without a link, and under
    // them the note of a refused link, "linkFailure".

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColors();
    void showLink();
    void openLink();

    QLabel* text_;
    QLabel* linkLabel_;
    LinkOpener* opener_;
    std::optional<Link> link_;
};

/// A loading skeleton that pulses between full and half opacity every 0.9 seconds while it is on
/// screen and animations are on, and is drawn at full opacity again once hidden. Subclasses draw
/// the skeleton's shapes with `opacity()`.
class PulsingPlaceholder : public QWidget {
    Q_OBJECT

public:
    ~PulsingPlaceholder() override;

    /// The opacity the skeleton is drawn with now.
    qreal opacity() const { return opacity_; }
    bool isPulsing() const;

protected:
    /// `stillOpacity` is the opacity shown with animations off.
    PulsingPlaceholder(qreal stillOpacity, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    qreal stillOpacity_;
    qreal opacity_ = 1.0;
    QVariantAnimation* pulse_;
};

/// The grey skeleton in the shape of a server row that a section shows while its project's first
/// poll runs. On screen it pulses between full and half opacity every 0.9 seconds; with
/// animations off it rests at half opacity.
class ServerRowPlaceholder : public PulsingPlaceholder {
    Q_OBJECT

public:
    explicit ServerRowPlaceholder(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvane
