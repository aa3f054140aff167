#pragma once

// The accessibility bus as a screen reader reaches it: an AT-SPI bus launcher started on the
// session bus the tests run on (its own bus daemon and registry with it), and the tree of
// elements an application exports there, read over D-Bus as a screen reader reads it.

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "support/Waiting.h"

namespace corvane::testing {

/// An AT-SPI accessibility bus for as long as it lives: `at-spi-bus-launcher` on the session bus,
/// which starts the accessibility bus and, when asked, its registry. Stopping the launcher ends
/// both. `address()` is empty when the launcher is not installed or did not come up.
class AccessibilityBus {
public:
    AccessibilityBus() {
        const QString launcher = launcherPath();
        if (launcher.isEmpty() || !QDBusConnection::sessionBus().isConnected()) {
            return;
        }
        launcher_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        launcher_.start(launcher, {QStringLiteral("--launch-immediately")});
        if (!launcher_.waitForStarted(static_cast<int>(patienceMs()))) {
            return;
        }
        spinUntil([this] {
            if (launcher_.state() == QProcess::NotRunning) {
                return true;
            }
            QDBusMessage ask = QDBusMessage::createMethodCall(
                QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
            const QDBusMessage reply = QDBusConnection::sessionBus().call(ask, QDBus::Block, 2000);
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                address_ = reply.arguments().at(0).toString().trimmed();
            }
            return !address_.isEmpty();
        });
    }
    ~AccessibilityBus() {
        if (launcher_.state() != QProcess::NotRunning) {
            launcher_.terminate();
            if (!launcher_.waitForFinished(static_cast<int>(patienceMs()))) {
                launcher_.kill();
                launcher_.waitForFinished();
            }
        }
    }
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    /// Where Debian installs the launcher; empty when it is not installed.
    static QString launcherPath() {
        for (const char* folder : {"/usr/libexec", "/usr/lib/at-spi2-core"}) {
            const QString found = QStandardPaths::findExecutable(
                QStringLiteral("at-spi-bus-launcher"), {QString::fromLatin1(folder)});
            if (!found.isEmpty()) {
                return found;
            }
        }
        return QStandardPaths::findExecutable(QStringLiteral("at-spi-bus-launcher"));
    }

    const QString& address() const { return address_; }

private:
    static qint64 patienceMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(patience).count();
    }

    QProcess launcher_;
    QString address_;
};

/// What a test over a real accessibility bus lacks on this machine, said as a reason to skip: a
/// private session bus (scripts/test-session), the bus launcher or Xvfb; empty when nothing lacks.
inline QString missingForAccessibilityBus() {
    if (!qEnvironmentVariableIsSet("CORVANE_TEST_SESSION_BUS")) {
        return QStringLiteral("no private session bus (run under scripts/test-session)");
    }
    if (AccessibilityBus::launcherPath().isEmpty()) {
        return QStringLiteral("at-spi-bus-launcher is not installed (Debian package at-spi2-core)");
    }
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        return QStringLiteral("Xvfb is not installed (scripts/install-deps)");
    }
    return {};
}

/// Starts this test program again as `inside`, on the X display `display` with Qt's accessibility
/// bridge on, to run the one (disabled) test `test` ("Suite.DISABLED_Name"), with the variable
/// `variable` set to `value`: the application side of a test that reads it over the bus.
inline void startOnDisplay(QProcess& inside, const QString& display, const QString& test,
                           const QString& variable, const QString& value) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    environment.insert(variable, value);
    inside.setProcessEnvironment(environment);
    inside.setProcessChannelMode(QProcess::SeparateChannels);
    inside.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"),
                  QStringLiteral("--gtest_filter=") + test});
}

/// One element as a screen reader hears it: its role's name as AT-SPI gives it ("push button",
/// "check box", "radio button", "combo box", "list item"...), name, description, the names of
/// the elements that label it (the "labelled by" relation) and states; for a combo box, its text,
/// which a screen reader reads as its value.
struct HeardElement {
    QString role;
    QString name;
    QString description;
    QString value;
    QStringList labels;
    std::set<int> states;

    // The states of AT-SPI's StateType that the tests read.
    static constexpr int checked = 4;
    static constexpr int enabled = 8;
    static constexpr int expanded = 10;
    static constexpr int focused = 12;
    static constexpr int selected = 23;
    static constexpr int showing = 25;

    bool has(int state) const { return states.count(state) != 0; }
};

/// Reads what applications export on an accessibility bus, one blocking call at a time: for a
/// process other than the one that exports (which answers on its own event loop).
class ScreenReader {
public:
    explicit ScreenReader(const QString& address)
        : bus_(QDBusConnection::connectToBus(address, QStringLiteral("corvane-screen-reader"))) {}
    ~ScreenReader() { QDBusConnection::disconnectFromBus(bus_.name()); }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    bool connected() const { return bus_.isConnected(); }

    /// The name of an element, as a screen reader reads it when it announces the element.
    QString name(const QString& service, const QString& path) {
        return property(service, path, QStringLiteral("Name"));
    }

    /// The element of the application registered under `name` on the bus ("Corvane"): its bus
    /// name and object path.
    std::optional<std::pair<QString, QString>> application(const QString& name) {
        const auto apps = children(QStringLiteral("org.a11y.atspi.Registry"),
                                   QStringLiteral("/org/a11y/atspi/accessible/root"));
        for (const auto& [service, path] : apps) {
            if (property(service, path, QStringLiteral("Name")) == name) {
                return std::pair{service, path};
            }
        }
        return std::nullopt;
    }

    /// The line of an element's text that holds `offset`, as a screen reader reads the line with
    /// the caret (with the caret after the last character, at the last character).
    QString lineAt(const QString& service, const QString& path, int offset) {
        constexpr uint lineStart = 5;  // AT-SPI's TEXT_BOUNDARY_LINE_START
        return call(service, path, QStringLiteral("GetTextAtOffset"),
                    QStringLiteral("org.a11y.atspi.Text"), {offset, lineStart})
            .value(0)
            .toString();
    }

    /// Every showing element under the element, depth first, at most `limit` of them.
    std::vector<HeardElement> showingTree(const QString& service, const QString& path,
                                          std::size_t limit = 3000) {
        std::vector<HeardElement> out;
        std::vector<QString> pending = {path};
        std::set<QString> seen;
        while (!pending.empty() && out.size() < limit) {
            const QString at = pending.back();
            pending.pop_back();
            if (!seen.insert(at).second) {
                continue;
            }
            HeardElement element;
            element.states = states(service, at);
            if (at != path && !element.states.count(HeardElement::showing)) {
                continue;
            }
            element.role = call(service, at, QStringLiteral("GetRoleName")).value(0).toString();
            element.name = property(service, at, QStringLiteral("Name"));
            element.description = property(service, at, QStringLiteral("Description"));
            if (element.role == QLatin1String("combo box")) {
                element.value = call(service, at, QStringLiteral("GetText"),
                                     QStringLiteral("org.a11y.atspi.Text"), {0, -1})
                                    .value(0)
                                    .toString();
            }
            for (const auto& [labelService, labelPath] : labelledBy(service, at)) {
                element.labels << property(labelService, labelPath, QStringLiteral("Name"));
            }
            out.push_back(element);
            const auto below = children(service, at);
            for (auto it = below.rbegin(); it != below.rend(); ++it) {
                pending.push_back(it->second);
            }
        }
        return out;
    }

private:
    QVariantList call(const QString& service, const QString& path, const QString& method,
                      const QString& interface = QStringLiteral("org.a11y.atspi.Accessible"),
                      const QVariantList& arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        const QDBusMessage reply = bus_.call(message, QDBus::Block, 10'000);
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments() : QVariantList();
    }

    QString property(const QString& service, const QString& path, const QString& name) {
        const QVariantList reply = call(service, path, QStringLiteral("Get"),
                                        QStringLiteral("org.freedesktop.DBus.Properties"),
                                        {QStringLiteral("org.a11y.atspi.Accessible"), name});
        return reply.isEmpty() ? QString() : reply.at(0).value<QDBusVariant>().variant().toString();
    }

    std::vector<std::pair<QString, QString>> children(const QString& service, const QString& path) {
        std::vector<std::pair<QString, QString>> out;
        const QVariantList reply = call(service, path, QStringLiteral("GetChildren"));
        if (reply.isEmpty()) {
            return out;
        }
        return references(reply.at(0).value<QDBusArgument>());
    }

    /// Reads an array of elements, each a (service, path) pair.
    static std::vector<std::pair<QString, QString>> references(const QDBusArgument& list) {
        std::vector<std::pair<QString, QString>> out;
        list.beginArray();
        while (!list.atEnd()) {
            QString service;
            QDBusObjectPath path;
            list.beginStructure();
            list >> service >> path;
            list.endStructure();
            out.emplace_back(service, path.path());
        }
        list.endArray();
        return out;
    }

    /// The elements of the relation "labelled by" (AT-SPI's RelationType 2) of the element.
    std::vector<std::pair<QString, QString>> labelledBy(const QString& service,
                                                        const QString& path) {
        constexpr uint labelledByRelation = 2;
        std::vector<std::pair<QString, QString>> out;
        const QVariantList reply = call(service, path, QStringLiteral("GetRelationSet"));
        if (reply.isEmpty()) {
            return out;
        }
        const auto relations = reply.at(0).value<QDBusArgument>();
        relations.beginArray();
        while (!relations.atEnd()) {
            uint type = 0;
            relations.beginStructure();
            relations >> type;
            const std::vector<std::pair<QString, QString>> targets = references(relations);
            relations.endStructure();
            if (type == labelledByRelation) {
                out.insert(out.end(), targets.begin(), targets.end());
            }
        }
        relations.endArray();
        return out;
    }

    std::set<int> states(const QString& service, const QString& path) {
        std::set<int> out;
        const QVariantList reply = call(service, path, QStringLiteral("GetState"));
        if (reply.isEmpty()) {
            return out;
        }
        const QList<uint> words = qdbus_cast<QList<uint>>(reply.at(0));
        for (qsizetype word = 0; word < words.size(); ++word) {
            for (int bit = 0; bit < 32; ++bit) {
                if ((words.at(word) & (1U << bit)) != 0) {
                    out.insert(static_cast<int>(word * 32 + bit));
                }
            }
        }
        return out;
    }

    QDBusConnection bus_;
};

/// One event an application sent on the accessibility bus: what happened and to which element.
struct BusEvent {
    enum class Kind { focus, caret, selection };
    Kind kind;
    QString service;
    QString path;
};

/// Listens on an accessibility bus to what applications tell a screen reader of the keyboard and
/// of text: an element taking the focus, a text's caret moving, its selection changing. Registers
/// those events with the bus's registry first, as a screen reader does (an application sends only
/// the events someone listens to): create it before the application starts.
class BusEventListener final : public QObject {
    Q_OBJECT

public:
    explicit BusEventListener(const QString& address)
        : bus_(QDBusConnection::connectToBus(address, QStringLiteral("corvane-event-listener"))) {
        const QString object = QStringLiteral("org.a11y.atspi.Event.Object");
        listening_ =
            bus_.isConnected() &&
            bus_.connect(QString(), QString(), object, QStringLiteral("StateChanged"), this,
                         SLOT(stateChanged(QDBusMessage))) &&
            bus_.connect(QString(), QString(), object, QStringLiteral("TextCaretMoved"), this,
                         SLOT(caretMoved(QDBusMessage))) &&
            bus_.connect(QString(), QString(), object, QStringLiteral("TextSelectionChanged"), this,
                         SLOT(selectionChanged(QDBusMessage)));
        for (const char* event : {"object:state-changed:focused", "object:text-caret-moved",
                                  "object:text-selection-changed"}) {
            QDBusMessage message = QDBusMessage::createMethodCall(
                QStringLiteral("org.a11y.atspi.Registry"),
                QStringLiteral("/org/a11y/atspi/registry"),
                QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
            message << QString::fromLatin1(event);
            const QDBusMessage reply = bus_.call(message, QDBus::Block, 10'000);
            listening_ = listening_ && reply.type() == QDBusMessage::ReplyMessage;
        }
    }
    ~BusEventListener() override { QDBusConnection::disconnectFromBus(bus_.name()); }
    BusEventListener(const BusEventListener&) = delete;
    BusEventListener& operator=(const BusEventListener&) = delete;

    bool listening() const { return listening_; }

    /// Every event heard so far, in the order the applications sent them.
    const std::vector<BusEvent>& events() const { return events_; }

private Q_SLOTS:
    void stateChanged(const QDBusMessage& message) {
        // A state change carries the state's name and 1 when it is set.
        const QVariantList arguments = message.arguments();
        if (arguments.size() >= 2 && arguments.at(0).toString() == QLatin1String("focused") &&
            arguments.at(1).toInt() == 1) {
            record(BusEvent::Kind::focus, message);
        }
    }
    void caretMoved(const QDBusMessage& message) { record(BusEvent::Kind::caret, message); }
    void selectionChanged(const QDBusMessage& message) {
        record(BusEvent::Kind::selection, message);
    }

private:
    void record(BusEvent::Kind kind, const QDBusMessage& message) {
        events_.push_back({kind, message.service(), message.path()});
    }

    QDBusConnection bus_;
    bool listening_ = false;
    std::vector<BusEvent> events_;
};

}  // namespace corvane::testing
