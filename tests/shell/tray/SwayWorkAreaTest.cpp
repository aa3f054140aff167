// The work area sway keeps for windows, read over its IPC socket: a stand-in sway answers on a
// local socket the way sway does.

#include "corvane/shell/tray/SwayWorkArea.h"
#include "corvane/shell/tray/SwayWorkspaces.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstring>

#include <gtest/gtest.h>

#include "support/core/Fakes.h"

namespace corvane {
namespace {

using testing::spinUntil;

// Builds a message as sway frames it: six magic bytes, payload length, type, then the payload.
// Without a payload that is 6 + 4 + 4 = 14 bytes, the size the tests wait for. `magic` must hold
// at least six characters.
QByteArray swayAnswer(quint32 type, const QByteArray& payload, const char* magic = "i3-ipc") {
    QByteArray message(magic, 6);
    const quint32 numbers[2] = {quint32(payload.size()), type};
    message.append(reinterpret_cast<const char*>(numbers), sizeof(numbers));
    return message + payload;
}

// Workspace 1 gives up its top 32 pixels (800 - 32 = 768). Workspace 2 covers the same output in
// full but is hidden, so its rect must not turn up as an area.
const QByteArray twoOutputs = R"([
  {"num": 1, "name": "1", "visible": true, "focused": true, "output": "HEADLESS-1",
   "rect": {"x": 0, "y": 32, "width": 1280, "height": 768}},
  {"num": 2, "name": "2", "visible": false, "focused": false, "output": "HEADLESS-1",
   "rect": {"x": 0, "y": 0, "width": 1280, "height": 800}},
  {"num": 3, "name": "3", "visible": true, "focused": false, "output": "HEADLESS-2",
   "rect": {"x": 1280, "y": 0, "width": 1920, "height": 1050}}
])";

TEST(SwayWorkAreaTest, TheVisibleWorkspacesAreTheWorkAreas) {
    struct Case {
        const char* name;
        QByteArray json;
        std::vector<QRect> areas;
    };
    const Case cases[] = {
        {"two outputs, one hidden workspace",
         twoOutputs,
         {QRect(0, 32, 1280, 768), QRect(1280, 0, 1920, 1050)}},
        {"no workspace", "[]", {}},
        {"an answer of another kind", R"({"success": true})", {}},
        {"not JSON", "i3-ipc garbage", {}},
        {"a workspace without a size", R"([{"visible": true, "rect": {"x": 0, "y": 0}}])", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(swayworkspaces::parseWorkspaces(c.json), c.areas) << c.name;
    }
}

class SwayWorkAreaServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("sway-ipc.sock"));
        ASSERT_TRUE(server.listen(path));
        // The server must listen before a test builds its SwayWorkArea, which is handed only the
        // path. Requests pile up in `received`, since one may arrive in several reads.
        QObject::connect(&server, &QLocalServer::newConnection, [this] {
            peer = server.nextPendingConnection();
            QObject::connect(peer, &QLocalSocket::readyRead,
                             [this] { received.append(peer->readAll()); });
        });
    }

    // Declared before the server, so it is destroyed after it: the socket's directory outlives the
    // listening.
    QTemporaryDir dir;
    QString path;
    QLocalServer server;
    QLocalSocket* peer = nullptr;
    QByteArray received;
};

TEST_F(SwayWorkAreaServer, AsksForTheWorkspacesAndKeepsTheAnswer) {
    SwayWorkArea sway(path);
    QSignalSpy changed(&sway, &SwayWorkArea::changed);
    ASSERT_TRUE(spinUntil([&] { return received.size() >= 14; }));
    EXPECT_EQ(received, swayAnswer(1, {}));  // GET_WORKSPACES, no payload
    EXPECT_EQ(sway.areaIn(QRect(0, 0, 1280, 800)), std::nullopt) << "before the answer";

    // The answer in two pieces, as a socket may deliver it.
    const QByteArray answer = swayAnswer(1, twoOutputs);
    // Nine bytes end inside the header, three bytes into the length field, so the reader has to
    // keep a partial header until the rest comes.
    peer->write(answer.left(9));
    peer->flush();
    // Lets the first piece leave before the second is written; otherwise both could go out as one.
    ASSERT_TRUE(spinUntil([&] { return peer->bytesToWrite() == 0; }));
    peer->write(answer.mid(9));
    ASSERT_TRUE(spinUntil([&] { return changed.count() == 1; }));
    EXPECT_EQ(sway.areaIn(QRect(0, 0, 1280, 800)), QRect(0, 32, 1280, 768));
    EXPECT_EQ(sway.areaIn(QRect(1280, 0, 1920, 1080)), QRect(1280, 0, 1920, 1050));
    EXPECT_EQ(sway.areaIn(QRect(5000, 0, 800, 600)), std::nullopt) << "a screen sway did not name";

    // Asked again, it asks once more over the same connection.
    received.clear();
    // Two calls in a row are expected to send one request: `received`, emptied above, must equal a
    // single 14-byte message, not 28 bytes.
    sway.refresh();
    sway.refresh();
    ASSERT_TRUE(spinUntil([&] { return received.size() >= 14; }));
    EXPECT_EQ(received, swayAnswer(1, {}));
}

TEST_F(SwayWorkAreaServer, AnAnswerThatIsNotSwaysIsDropped) {
    SwayWorkArea sway(path);
    QSignalSpy changed(&sway, &SwayWorkArea::changed);
    ASSERT_TRUE(spinUntil([&] { return peer != nullptr && received.size() >= 14; }));
    // Only the magic differs from a good answer; length, type and payload are the ones accepted in
    // the test above.
    peer->write(swayAnswer(1, twoOutputs, "xx-ipc"));
    // The client hanging up shows that it has dealt with the answer, so the checks that nothing
    // changed don't run too early.
    ASSERT_TRUE(spinUntil([&] { return peer->state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(sway.areaIn(QRect(0, 0, 1280, 800)), std::nullopt);
}

TEST(SwayWorkAreaTest, WithoutSwayThereIsNone) {
    // Holds for the rest of the process; the fixture's tests pass their socket path directly and
    // don't depend on the variable.
    qunsetenv("SWAYSOCK");
    EXPECT_EQ(SwayWorkArea::fromEnvironment(), nullptr);
}

}  // namespace
}  // namespace corvane
