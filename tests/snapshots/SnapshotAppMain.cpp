// The application as it ships, on the system's services, except that its provider clients talk
// to a loopback stand-in and no desktop service (notifications, sleep, password check) is
// reached. For end-to-end runs of screenshot mode and the screen-reader run.
// Usage: corvane_snapshot_app --api=http://127.0.0.1:<port>/v1 [--painted-texts=<file>]
//                             [--logind-sleep]
// With --painted-texts, the text of every label, button and field that is drawn while the process
// runs (on screen or into a picture) is written to the file when it quits, one per line.
// With --logind-sleep, sleep and wake are logind's on the system bus, as the shipped application
// hears them (the screen-reader run points the system bus at a private one with a stand-in
// logind); the password check stays a stand-in that takes "secret".

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <cstring>
#include <memory>
#include <string>

#include "corvane/core/AgentConnector.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/TokenChecker.h"
#include "corvane/platform/SleepWatcher.h"
#include "corvane/shell/app/CorvaneApp.h"
#include "fernhold/client/CurlTransport.h"
#include "support/LoopbackProvider.h"
#include "support/core/FakeDesktopNotifications.h"
#include "support/core/FakeOwnerAuth.h"
#include "support/core/FakeSleepWatcher.h"

namespace {

/// Notes the text of each label, button and line edit as it is painted.
class PaintedTexts final : public QObject {
public:
    explicit PaintedTexts(QString file, QObject* parent) : QObject(parent), file_(std::move(file)) {
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                         [this] { write(); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            if (auto* label = qobject_cast<QLabel*>(watched)) {
                note(label->text());
            } else if (auto* button = qobject_cast<QAbstractButton*>(watched)) {
                note(button->text());
            } else if (auto* field = qobject_cast<QLineEdit*>(watched)) {
                note(field->text());
            }
        }
        return false;
    }

private:
    void note(const QString& text) {
        if (!text.isEmpty() && !seen_.contains(text)) {
            seen_.insert(text);
            texts_.append(text);
        }
    }

    void write() const {
        QFile out(file_);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            out.write(texts_.join(QLatin1Char('\n')).toUtf8());
        }
    }

    QString file_;
    QSet<QString> seen_;
    QStringList texts_;
};

}  // namespace

int main(int argc, char** argv) {
    std::string base;
    QString paintedTexts;
    bool logindSleep = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--api=", 6) == 0) {
            base = argv[i] + 6;
        } else if (std::strncmp(argv[i], "--painted-texts=", 16) == 0) {
            paintedTexts = QString::fromLocal8Bit(argv[i] + 16);
        } else if (std::strcmp(argv[i], "--logind-sleep") == 0) {
            logindSleep = true;
        }
    }
    return corvane::CorvaneApp::main(argc, argv, [base, paintedTexts, logindSleep] {
        if (!paintedTexts.isEmpty()) {
            QCoreApplication* app = QCoreApplication::instance();
            app->installEventFilter(new PaintedTexts(paintedTexts, app));
        }
        corvane::CorvaneApp::Platform platform = corvane::CorvaneApp::Platform::system();
        platform.notificationSettings = nullptr;
        // A token is checked with the stand-in, which knows the stored project's token only.
        platform.checkToken = [checker = corvane::TokenChecker([base] {
                                   return std::make_shared<fernhold::testing::RedirectedTransport>(
                                       base, std::make_shared<fernhold::CurlTransport>());
                               })](const std::string& token) { return checker.check(token); };
        platform.monitorServices = [base, logindSleep] {
            corvane::Monitor::Services services;
            services.notifications = std::make_shared<corvane::testing::FakeDesktopNotifications>();
            if (logindSleep) {
                services.sleepWatcher = std::make_shared<corvane::LogindSleepWatcher>();
            } else {
                services.sleepWatcher = std::make_shared<corvane::testing::FakeSleepWatcher>();
            }
            services.ownerAuth = std::make_shared<corvane::testing::FakeOwnerAuth>();
            services.agentConnector = std::make_shared<corvane::FernholdAgentConnector>();
            auto transport = std::make_shared<fernhold::CurlTransport>();
            services.makePoller = [base, transport](const QUuid& project, const std::string& token,
                                                    fernhold::TokenAccess access) {
                // As the shipped poller has them: reads through a read-only client, power actions
                // through a second one for a read-and-write token.
                auto client = std::make_shared<fernhold::testing::RedirectedClient>(
                    base, token, transport, fernhold::TokenAccess::readOnly);
                std::shared_ptr<fernhold::HetznerClient> control;
                if (access == fernhold::TokenAccess::readWrite) {
                    control = std::make_shared<fernhold::testing::RedirectedClient>(
                        base, token, transport, access);
                }
                return std::make_shared<corvane::ProjectPoller>(project, access, client, control);
            };
            return services;
        };
        return platform;
    });
}
