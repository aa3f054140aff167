#pragma once

#include <QFuture>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "corvane/kit/Theme.h"

class QLabel;

namespace corvane {

/// Opens the addresses of a place's links and commands through the desktop, and says so in that
/// place when the desktop refuses one (no browser, no handler for ssh addresses): a short line in
/// red and, under it, the address or the command as selectable text to copy. The piece is that
/// note, hidden until a refusal and again once an address opens; the place puts it under what
/// the user clicks. It answers one showing of its place: hidden with the place (another page, the
/// window closed), it is hidden for good (`announce::endWithPage`), not heard again as it shows.
/// The desktop may answer late (its opener runs a while before it fails): the note then shows when
/// the answer comes, and only the answer to the latest opening counts. Inside a scroll area that
/// follows the focus, a note that shows is brought into view. Main thread only.
///
/// Its parts are named "linkFailure" (the piece), "linkFailureText" and "linkAddress".
class LinkOpener final : public QWidget {
    Q_OBJECT

public:
    /// Asks the desktop to open an address with the user's handler for it; the answer is true
    /// once the desktop took it, false (or cancelled) when it refused it, now or later. A page
    /// reaches it through its model.
    using Open = std::function<QFuture<bool>(const QUrl& address)>;

    /// Said when the desktop refused a link, above its address.
    static inline const QString refusedLinkText =
        QStringLiteral("Your desktop could not open this link. Copy its address into a browser:");
    /// Said when the desktop refused an address that starts a command, above the command.
    static inline const QString refusedCommandText =
        QStringLiteral("Your desktop could not start SSH. Run this command in a terminal:");

    /// The note's red reads at 4.5:1 on whatever it is drawn on.
    explicit LinkOpener(Open open, QWidget* parent = nullptr);

    /// Opens a link; a refusal shows `refusedLinkText` over its address.
    void openLink(const QUrl& address);
    /// Opens an address that starts `command` (an ssh address); a refusal shows
    /// `refusedCommandText` over the command.
    void openCommand(const QUrl& address, const QString& command);
    /// Hides an earlier refusal; an answer still to come for an earlier opening is dropped.
    void clear();
    /// How both lines sit in the note's width; left by default.
    void setAlignment(Qt::Alignment alignment);

Q_SIGNALS:
    /// The desktop took the latest address.
    void opened();

private:
    void open(const QUrl& address, const QString& said, const QString& shown);
    void answer(std::uint64_t opening, bool opened, const QString& said, const QString& shown);

    Open open_;
    std::uint64_t opening_ = 0;
    QLabel* message_;
    QLabel* address_;
};

}  // namespace corvane
