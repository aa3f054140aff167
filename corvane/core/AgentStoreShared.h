#pragma once

// What the agent store's sources share: the account of a server's pending key, and the futures
// its operations hand out.

#include <QFuture>
#include <QPromise>
#include <QString>

#include <memory>

#include "corvane/core/Keychain.h"

namespace corvane::agentstore {

inline QString nextAccount(const QString& key) {
    return QString::fromStdString(Keychain::pendingKeyAccount(key.toStdString()));
}

inline QFuture<void> readyVoid() {
    return QtFuture::makeReadyFuture();
}

inline std::shared_ptr<QPromise<void>> startedPromise() {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    return promise;
}

}  // namespace corvane::agentstore
