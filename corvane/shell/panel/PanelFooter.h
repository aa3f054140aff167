#pragma once

#include <QAbstractButton>
#include <QKeySequence>
#include <QList>
#include <QShortcut>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace corvane {

/// The panel's footer: the API budget text, the Settings and Quit buttons, and the panel's
/// keyboard shortcuts, which work only while the footer is shown. Object names: "panelFooter",
/// its API text "apiText", its buttons "settingsButton" and "quitButton".
class PanelFooter final : public QWidget {
    Q_OBJECT

public:
    explicit PanelFooter(QWidget* parent = nullptr);

    /// The API text with its hover help; none hides both.
    void setApi(const std::optional<QString>& text, const QString& help);

Q_SIGNALS:
    void refreshRequested();     ///< Ctrl+R
    void addProjectRequested();  ///< Ctrl+N
    void serversRequested();     ///< Ctrl+1
    void costsRequested();       ///< Ctrl+2
    void settingsRequested();    ///< the Settings button, Ctrl+,
    void quitRequested();        ///< the Quit button, Ctrl+Q

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// Every shortcut the footer carries.
    QList<QShortcut*> shortcuts() const { return shortcuts_; }
    template <class Signal>
    void addShortcut(const QKeySequence& keys, Signal signal);

    QLabel* api_;
    QAbstractButton* settings_;
    QAbstractButton* quit_;
    QList<QShortcut*> shortcuts_;
};

}  // namespace corvane
