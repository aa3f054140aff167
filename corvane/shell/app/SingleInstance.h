#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace corvane {

class SingleInstance;

/// What the running Corvane offers on the session bus: open the panel, toggle it, and whether it
/// is open. Exported by SingleInstance at its object path.
class SingleInstanceAdaptor final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.corvane.Corvane")
    Q_PROPERTY(bool PanelOpen READ panelOpen)

public:
    explicit SingleInstanceAdaptor(SingleInstance& instance);

    bool panelOpen() const;

public Q_SLOTS:
    Q_SCRIPTABLE void Open();
    Q_SCRIPTABLE void Toggle();

private:
    SingleInstance& instance_;
};

/// One Corvane per session. The first process owns a well-known name on the session bus; a later
/// one hands its request (open the panel, or toggle it) to the owner and ends, so there is one
/// tray item, one poll loop and one writer of the settings file. The bus gives a name to exactly
/// one of several processes that ask at once. Without a session bus every process runs alone.
/// Main thread only.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* serviceName = "app.corvane.Corvane";
    static constexpr const char* objectPath = "/app/corvane/Corvane";
    static constexpr const char* interfaceName = "app.corvane.Corvane";

    enum class Request { open, toggle };

    enum class Role {
        owner,       ///< this process owns the name and runs
        handedOver,  ///< the running process took the request; this one ends
        failed,      ///< another process owns the name but did not take the request
        alone,       ///< no session bus (or it refused the name): runs without the name
    };

    struct Outcome {
        Role role = Role::alone;
        QString error;  ///< why, for `failed` and a refused name
    };

    explicit SingleInstance(QDBusConnection bus = QDBusConnection::sessionBus(),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    /// Takes the name, or hands `request` over to the process that has it and waits for its
    /// answer. An owner that quits meanwhile frees the name, which is then taken again.
    Outcome start(Request request);

    /// `handOver` on a connection of its own to the session bus, made before the application
    /// object exists (under a short-lived core application of its own, which it ends): a start
    /// that finds Corvane running ends without the cost of starting a graphical interface.
    static std::optional<Outcome> handOverBeforeStart(int& argc, char** argv, Request request);

    /// Whether another process owns the name now. False without a bus.
    bool otherRunning() const;

    /// What the owner does on a request, once its panel exists. Requests that came before wait
    /// for it.
    void setPanel(std::function<void()> open, std::function<void()> toggle,
                  std::function<bool()> isOpen);

    /// Carries out a request that came over the bus.
    void handle(Request request);
    bool panelOpen() const { return isOpen_ ? isOpen_() : false; }

private:
    /// Hands `request` to the process that owns the name on `bus`, without taking the name: how a
    /// later start passes its request on before it builds anything of its interface. None when no
    /// process owns the name (or there is no bus): this process then starts as usual.
    static std::optional<Outcome> handOver(const QDBusConnection& bus, Request request);

    QDBusConnection bus_;
    SingleInstanceAdaptor adaptor_;
    bool objectRegistered_ = false;
    bool owned_ = false;
    std::function<void()> open_;
    std::function<void()> toggle_;
    std::function<bool()> isOpen_;
    std::vector<Request> pending_;
};

}  // namespace corvane
