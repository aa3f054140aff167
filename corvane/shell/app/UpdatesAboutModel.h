#pragma once

#include "corvane/settings/AboutModel.h"

namespace corvane {

class Updates;

/// The About page's view of the application's update wrapper; addresses open through the desktop.
class UpdatesAboutModel final : public AboutModel {
    Q_OBJECT

public:
    explicit UpdatesAboutModel(Updates& updates, QObject* parent = nullptr);

    QString version() const override;
    bool updatesOn() const override;
    bool checksAutomatically() const override;
    std::optional<fernhold::Instant> lastCheck() const override;
    void setChecksAutomatically(bool on) override;
    void checkForUpdates() override;
    void refresh() override;
    QFuture<bool> openAddress(const QUrl& address) override;

private:
    Updates& updates_;
};

}  // namespace corvane
