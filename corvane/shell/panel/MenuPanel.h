#pragma once

#include <QColor>
#include <QPainter>
#include <QWidget>

#include <functional>

namespace corvane {

/// The drop-down panel: a frameless tool window that stays above other windows, with rounded
/// corners, that takes keyboard input. Where the desktop composites windows it is see-through;
/// where it does not (`Compositing`), it is filled opaque and its corners are cut by its shape,
/// and it follows a compositor that starts or stops. Its frame comes only from the placement; its
/// one content widget always fills it. Escape, and losing activation to any other window (another
/// application's or one of ours), call `onCancel`. Run through XWayland it bypasses the
/// compositor, as menus do, so that it stays where it is placed; it then holds the keyboard while
/// shown, and only Escape (or the tray item) closes it.
class MenuPanel final : public QWidget {
    Q_OBJECT

public:
    static constexpr int cornerRadius = 16;

    MenuPanel();

    std::function<void()> onCancel;

    /// Replaces the content widget (the panel takes ownership; the old one is deleted).
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    /// Makes the hidden panel's window and draws the panel once off screen, at the size it has,
    /// throwing the picture away: what a first showing would otherwise do while the user waits
    /// (the native window, styles, layouts, fonts and their glyphs, pictures drawn on first use)
    /// is then done. Changes nothing that shows: the panel lays out and paints again as it opens.
    /// Does nothing while shown.
    void prepare();

    /// The colour of the panel's background; a hook so that the theme can decide it.
    static std::function<QColor(const QPalette&)> background;

    /// Fills `band` with the panel's background made opaque (laid over the window colour), inside
    /// the rounded outline of the window the band is in, so that nothing drawn before it (rows
    /// scrolling below) shows through. For the rows that stay put: the footer, the header.
    static void paintBackground(QWidget& band, QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /// The panel's background laid over the window colour of the palette: what the panel shows
    /// where it is opaque.
    static QColor opaqueBackground(const QPalette& palette);
    /// Sets the content widget's frame to the panel's size when it differs.
    void layoutContent();
    void cancel();
    void takeKeyboard();
    /// Takes up whether windows are composited: the shape and the fill follow.
    void followCompositing();

    QWidget* content_ = nullptr;
    bool bypassing_ = false;
    bool opaque_ = false;
    int grabTries_ = 0;
};

}  // namespace corvane
