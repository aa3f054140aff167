/*
 * Asks sway for its workspaces over a local socket and keeps the rectangles for areaIn. refresh
 * writes on an open connection or else opens one, and the connected handler then sends the
 * request. read gathers bytes until a whole message is in, has the payload parsed and emits
 * changed. asking_ allows one question at a time; an answer, an error or a disconnect clears it.
 */
#include "corvane/shell/tray/SwayWorkArea.h"

#include <QLocalSocket>
#include <QtEndian>

#include <cstring>

#include "corvane/shell/tray/SwayWorkspaces.h"

namespace corvane {

namespace {

constexpr char swayMagic[] = "i3-ipc";
// Given apart from the array, whose sizeof would count the closing zero and make it 7.
constexpr qsizetype swayMagicSize = 6;
// 6 bytes of magic, 4 of length and 4 of type: 14 in all.
constexpr qsizetype swayHeaderSize = swayMagicSize + 8;
constexpr quint32 swayGetWorkspaces = 1;
/// Larger answers are not a workspace list of any desktop; the socket is dropped.
constexpr quint32 swayLargestAnswer = 4 * 1024 * 1024;

}  // namespace

SwayWorkArea::SwayWorkArea(QString path, QObject* parent)
    : QObject(parent), path_(std::move(path)), socket_(new QLocalSocket(this)) {
    connect(socket_, &QLocalSocket::connected, this,
            [this] { socket_->write(request(swayGetWorkspaces)); });
    connect(socket_, &QLocalSocket::readyRead, this, &SwayWorkArea::read);
    connect(socket_, &QLocalSocket::errorOccurred, this, [this] {
        // The areas of the last answer stay; only the open question and a half-read message are
        // dropped.
        asking_ = false;
        buffer_.clear();
    });
    connect(socket_, &QLocalSocket::disconnected, this, [this] {
        asking_ = false;
        buffer_.clear();
    });
    refresh();
}

SwayWorkArea::~SwayWorkArea() = default;

SwayWorkArea* SwayWorkArea::fromEnvironment(QObject* parent) {
    const QString path = qEnvironmentVariable("SWAYSOCK");
    return path.isEmpty() ? nullptr : new SwayWorkArea(path, parent);
}

QByteArray SwayWorkArea::request(quint32 type) {
    QByteArray message(swayMagic, swayMagicSize);
    quint32 numbers[2] = {0, type};  // no payload; the protocol's integers are in native order
    message.append(reinterpret_cast<const char*>(numbers), sizeof(numbers));
    return message;
}

void SwayWorkArea::refresh() {
    if (asking_) {
        return;
    }
    asking_ = true;
    if (socket_->state() == QLocalSocket::ConnectedState) {
        socket_->write(request(swayGetWorkspaces));
    } else if (socket_->state() == QLocalSocket::UnconnectedState) {
        socket_->connectToServer(path_);
    }
}

void SwayWorkArea::read() {
    buffer_.append(socket_->readAll());
    while (buffer_.size() >= swayHeaderSize) {
        if (std::memcmp(buffer_.constData(), swayMagic, swayMagicSize) != 0) {
            // Out of step with the stream, there is no telling where the next message starts.
            // Aborting an open connection emits disconnected, which resets the state, and the next
            // refresh connects anew.
            socket_->abort();
            return;
        }
        quint32 length = 0;
        quint32 type = 0;
        // Copied out because offset 6 is not aligned for a 32-bit read.
        std::memcpy(&length, buffer_.constData() + swayMagicSize, sizeof(length));
        std::memcpy(&type, buffer_.constData() + swayMagicSize + 4, sizeof(type));
        if (length > swayLargestAnswer) {
            socket_->abort();
            return;
        }
        // A read may end inside a message: with a length of 100, nothing is taken until 114 bytes
        // are in.
        if (buffer_.size() < swayHeaderSize + qsizetype(length)) {
            return;
        }
        const QByteArray payload = buffer_.mid(swayHeaderSize, length);
        // Taken off whatever its type, so that the loop goes on at the next header.
        buffer_.remove(0, swayHeaderSize + length);
        if (type == swayGetWorkspaces) {
            asking_ = false;
            areas_ = swayworkspaces::parseWorkspaces(payload);
            Q_EMIT changed();
        }
    }
}

std::optional<QRect> SwayWorkArea::areaIn(const QRect& screen) const {
    for (const QRect& area : areas_) {
        // The area must lie wholly inside: on a 1920 by 1080 screen with a 30 pixel top bar, the
        // one at 0,30 of 1920 by 1050 matches.
        if (screen.contains(area)) {
            return area;
        }
    }
    return std::nullopt;
}

}  // namespace corvane
