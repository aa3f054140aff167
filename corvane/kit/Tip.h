#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <optional>

namespace corvane {

class TipDismisser;

/// The hover tip of a view: resting the pointer on the view for 0.4 seconds opens a small
/// popover with the text under it; leaving closes it; a click on the view opens or closes it at
/// once; a click elsewhere closes it. The text is also the view's accessible description.
class Tip final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds delay{400};
    /// Width the text is laid out in, and the inset around it, in points.
    static constexpr int textWidth = 250;
    static constexpr int inset = 12;
    /// The popover window's object name (it is built on first showing).
    static inline const QString popoverName = QStringLiteral("tipPopover");

    /// Gives `view` a tip. With no text or an empty text the view is left exactly as it was and
    /// nothing is returned. A second call gives the view's tip the new text in place, so a tip
    /// that is open while its figure changes stays open and shows the new text.
    static Tip* attach(QWidget* view, const std::optional<QString>& text);
    /// The tip attached to a view, if any.
    static Tip* of(const QWidget* view);
    /// Takes the view's tip away (closing it when open) and clears the description it gave.
    static void detach(QWidget* view);

    ~Tip() override;

    QString text() const { return text_; }
    void setText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Tip(QWidget* view, const QString& text);
    void setHovering(bool hovering);
    void setShown(bool shown);
    void place();
    bool isInside(QObject* object) const;

    QWidget* view_;
    QString text_;
    bool shown_ = false;
    bool hovering_ = false;
    QPointer<QWidget> popover_;
    QObject* dismisser_;

    friend class TipDismisser;
};

}  // namespace corvane
