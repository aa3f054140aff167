#pragma once

#include <QByteArray>
#include <QObject>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

class QLocalSocket;

namespace corvane {

/// The part of each screen that sway leaves to windows: the screen less the bars that keep room
/// for themselves (waybar and the like). Through XWayland, Qt sees only the whole screen there, so
/// the panel would open under such a bar. Read over sway's IPC socket ($SWAYSOCK, the i3 IPC
/// protocol): the rectangles of the visible workspaces. Asked for without waiting; the answer is
/// kept for the next placement.
class SwayWorkArea final : public QObject {
    Q_OBJECT

public:
    /// Over the socket at `path`; asks at once.
    explicit SwayWorkArea(QString path, QObject* parent = nullptr);
    ~SwayWorkArea() override;

    /// Over $SWAYSOCK; none outside a sway session.
    static SwayWorkArea* fromEnvironment(QObject* parent = nullptr);

    /// Asks sway again (once the answer to an earlier question is in).
    void refresh();
    /// The work area inside `screen`, from the last answer; none when sway has not answered or
    /// shows no workspace there.
    std::optional<QRect> areaIn(const QRect& screen) const;

Q_SIGNALS:
    /// A new answer arrived.
    void changed();

private:
    /// A request of the protocol: the magic string, the payload's length and the type.
    static QByteArray request(quint32 type);
    void read();

    QString path_;
    QLocalSocket* socket_ = nullptr;
    QByteArray buffer_;
    bool asking_ = false;
    std::vector<QRect> areas_;
};

}  // namespace corvane
