#pragma once

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <vector>

#include "corvane/settings/SettingsForm.h"

class QPushButton;

namespace corvane {

class AboutModel;
class FormSwitch;
class LinkOpener;

/// One of the maker's links under the description: a title, a symbol name and an address.
struct AboutPageLink {
    QString title;
    QString symbol;
    QString address;
};

/// The About page of the settings window: the application's icon, name, version and description,
/// the maker's three links, and the update settings. It keeps no state of its own: it shows
/// what the update model says and reads it afresh each time it is shown.
///
/// A link opens through the model; when the desktop refuses it (no browser or handler), the
/// page says so under the links with the address as selectable text (a `LinkOpener`), until a
/// link opens or the page is shown anew.
class AboutPage final : public SettingsForm {
    Q_OBJECT

public:
    static inline const QString description =
        QStringLiteral("A tray app for Hetzner Cloud.\nNo account, no analytics, no telemetry.");
    static inline const QString welcome = QStringLiteral("Questions, bugs, and ideas are welcome.");
    static inline const QString updatesFooter =
        QStringLiteral("Corvane checks once a day and asks before it installs anything.");
    static inline const QString updatesOffText =
        QStringLiteral("Updates are off in development builds.");
    /// The side of the icon, in points.
    static constexpr int iconSide = 96;

    /// `links` defaults to the three links the build was configured with.
    explicit AboutPage(AboutModel& model, std::vector<AboutPageLink> links = configuredLinks(),
                       QWidget* parent = nullptr);

    static std::vector<AboutPageLink> configuredLinks();
    /// The application's icon, drawn at any size.
    static QIcon applicationIcon();
    // The link buttons are named "aboutLink", in the order of the links.

protected:
    void showEvent(QShowEvent* event) override;

private:
    /// The address a link opens: an https address with a host; else none (an empty URL).
    static QUrl linkUrl(const QString& address);
    void buildUpdates();
    void refresh();
    /// Opens a link's address, or says that the desktop would not.
    void openLink(const QUrl& url);

    QPointer<AboutModel> model_;
    FormSection* identity_;
    FormSection* updates_;
    FormText* version_;
    LinkOpener* linkOpener_ = nullptr;
    FormSwitch* automatic_ = nullptr;
    FormText* lastChecked_ = nullptr;
    QPushButton* check_ = nullptr;
};

}  // namespace corvane
