#include "corvane/shell/app/SingleInstance.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include <utility>

namespace corvane {

namespace {

/// How often a process tries to take the name or hand over to its owner: an owner that quits
/// between the two steps frees the name for the next try.
constexpr int handOverAttempts = 5;
/// How long the owner has to answer; it may still be building its panel.
constexpr int handOverTimeoutMs = 25'000;

/// The unique name of the process that owns the instance's name; empty when none does.
QString nameOwner(const QDBusConnection& bus) {
    const QDBusReply<QString> owner =
        bus.interface()->serviceOwner(QString::fromLatin1(SingleInstance::serviceName));
    return owner.isValid() ? owner.value() : QString();
}

enum class Handing { taken, refused, noOwner };

/// Carries `request` to the process that owns the name. It calls that very process (its unique
/// name), so that a failure can be told apart from an owner that quit or was replaced meanwhile;
/// `error` says what went wrong when it was refused.
Handing handToOwner(const QDBusConnection& bus, SingleInstance::Request request, QString& error) {
    const QString owner = nameOwner(bus);
    if (owner.isEmpty()) {
        return Handing::noOwner;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        owner, QString::fromLatin1(SingleInstance::objectPath),
        QString::fromLatin1(SingleInstance::interfaceName),
        request == SingleInstance::Request::open ? QStringLiteral("Open")
                                                 : QStringLiteral("Toggle"));
    const QDBusMessage answer = bus.call(call, QDBus::Block, handOverTimeoutMs);
    if (answer.type() == QDBusMessage::ReplyMessage) {
        return Handing::taken;
    }
    error = answer.errorMessage().isEmpty() ? answer.errorName() : answer.errorMessage();
    // An owner still there does not take requests; one that quit freed the name.
    return nameOwner(bus) == owner ? Handing::refused : Handing::noOwner;
}

}  // namespace

SingleInstanceAdaptor::SingleInstanceAdaptor(SingleInstance& instance) : instance_(instance) {}

bool SingleInstanceAdaptor::panelOpen() const {
    return instance_.panelOpen();
}

void SingleInstanceAdaptor::Open() {
    instance_.handle(SingleInstance::Request::open);
}

void SingleInstanceAdaptor::Toggle() {
    instance_.handle(SingleInstance::Request::toggle);
}

SingleInstance::SingleInstance(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), adaptor_(*this) {}

SingleInstance::~SingleInstance() {
    if (owned_) {
        bus_.unregisterService(QString::fromLatin1(serviceName));
    }
    if (objectRegistered_) {
        bus_.unregisterObject(QString::fromLatin1(objectPath));
    }
}

SingleInstance::Outcome SingleInstance::start(Request request) {
    if (!bus_.isConnected() || bus_.interface() == nullptr) {
        return {Role::alone, {}};
    }
    const QString name = QString::fromLatin1(serviceName);
    const QString path = QString::fromLatin1(objectPath);
    // The object is there before the name: a process that finds the name owned calls it at once.
    if (!objectRegistered_) {
        objectRegistered_ = bus_.registerObject(
            path, &adaptor_,
            QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableProperties);
    }
    QDBusConnectionInterface* daemon = bus_.interface();
    QString lastError;
    for (int attempt = 0; attempt < handOverAttempts; ++attempt) {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> claim =
            daemon->registerService(name, QDBusConnectionInterface::DontQueueService,
                                    QDBusConnectionInterface::DontAllowReplacement);
        if (!claim.isValid()) {
            // A bus that gives no names at all: run as without one.
            return {Role::alone, claim.error().message()};
        }
        if (claim.value() == QDBusConnectionInterface::ServiceRegistered) {
            owned_ = true;
            return {Role::owner, {}};
        }
        // Someone else has it; if it quit meanwhile the name is free for the next try.
        switch (handToOwner(bus_, request, lastError)) {
            case Handing::taken:
                return {Role::handedOver, {}};
            case Handing::refused:
                return {Role::failed, lastError};
            case Handing::noOwner:
                break;
        }
    }
    return {Role::failed, lastError};
}

std::optional<SingleInstance::Outcome> SingleInstance::handOver(const QDBusConnection& bus,
                                                                Request request) {
    if (!bus.isConnected() || bus.interface() == nullptr) {
        return std::nullopt;
    }
    QString error;
    switch (handToOwner(bus, request, error)) {
        case Handing::taken:
            return Outcome{Role::handedOver, {}};
        case Handing::refused:
            return Outcome{Role::failed, error};
        case Handing::noOwner:
            break;
    }
    return std::nullopt;
}

std::optional<SingleInstance::Outcome> SingleInstance::handOverBeforeStart(int& argc, char** argv,
                                                                           Request request) {
    const QString connectionName = QStringLiteral("corvane-hand-over");
    std::optional<Outcome> outcome;
    {
        const QCoreApplication early(argc, argv);
        {
            const QDBusConnection bus =
                QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
            outcome = handOver(bus, request);
        }
        QDBusConnection::disconnectFromBus(connectionName);
    }
    return outcome;
}

bool SingleInstance::otherRunning() const {
    if (!bus_.isConnected() || bus_.interface() == nullptr) {
        return false;
    }
    const QDBusReply<QString> owner =
        bus_.interface()->serviceOwner(QString::fromLatin1(serviceName));
    return owner.isValid() && !owner.value().isEmpty() && owner.value() != bus_.baseService();
}

void SingleInstance::setPanel(std::function<void()> open, std::function<void()> toggle,
                              std::function<bool()> isOpen) {
    open_ = std::move(open);
    toggle_ = std::move(toggle);
    isOpen_ = std::move(isOpen);
    std::vector<Request> waiting;
    waiting.swap(pending_);
    for (Request request : waiting) {
        handle(request);
    }
}

void SingleInstance::handle(Request request) {
    const std::function<void()>& act = request == Request::open ? open_ : toggle_;
    if (!act) {
        pending_.push_back(request);
        return;
    }
    act();
}

}  // namespace corvane
