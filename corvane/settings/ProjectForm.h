#pragma once

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "corvane/core/Project.h"
#include "corvane/kit/SliceSize.h"
#include "corvane/kit/access/ClosedWindowKeeper.h"
#include "corvane/settings/SettingsForm.h"
#include "corvane/settings/SettingsModel.h"
#include "fernhold/models/Server.h"

class QAbstractButton;
class QLineEdit;
class QPushButton;

namespace corvane {

class DecimalField;
class ReplaceTokenView;
class ServerAlertsSection;
class ServerEnvironmentsSection;
class ServerPriceRow;
class SettingsStore;
class SymbolView;

/// The settings page of one watched project: its name, colour and icon; its budget and the
/// monthly price of each server; each server's environment and alert overrides; the console link
/// and SSH user; its token; and its removal. There is no Save button: every control writes the
/// moment it changes, project fields through the settings model's single-project update,
/// per-server values through the settings store under the server's key.
///
/// The page follows the model's projects, the settings and the servers of each poll in place: lines
/// are keyed by server number, a field the user is typing in is never rewritten, and a poll that
/// changes nothing changes no widget. It keeps only the text of its name field and the open token
/// sheet.
///
/// Its parts by object name, besides the sections and fields named where they are built:
/// "colorChoice" for each colour button (its accessible name the colour's name), "iconGrid" with
/// one "iconChoice" per icon in the order of `Project::icons`, and in "costsSection" one price
/// line per server, "priceRow" followed by the server's number ("priceRow11"), in their order.
/// The token sheet, a window of its own, is "tokenSheet" while it is open; it is hidden as it
/// closes and kept until the next one closes (`ClosedWindowKeeper`).
class ProjectForm final : public SettingsForm {
    Q_OBJECT

public:
    using Action = std::function<void()>;

    static inline const QString costsFooter = QStringLiteral(
        "Corvane shows the budget on the Costs tab and alerts you when the month's forecast goes "
        "above it. For a server on an older price, enter the monthly price you pay. Leave it empty "
        "to use the list price, shown in grey. Amounts are in the currency of your Hetzner prices, "
        "without VAT.");
    static inline const QString costsOffText =
        QStringLiteral("Cost estimates are off. Turn them on in General.");
    static inline const QString quickFooter = QStringLiteral(
        "The Console link lets the Console button open each server directly; the API doesn't "
        "share the project's Console number. The SSH button opens a terminal with ssh "
        "user@address.");
    static inline const QString readOnlyFooter = QStringLiteral(
        "Read only: Corvane shows status, metrics, costs and alerts. To start, stop or reboot "
        "servers from Corvane, replace it with a Read & Write token.");
    static inline const QString readWriteFooter = QStringLiteral(
        "Read & write: Corvane can also start, shut down, reboot and power off servers. Each "
        "action asks you to confirm. Replace it with a Read token to turn controls off.");
    static inline const QString removalFooter = QStringLiteral(
        "Corvane stops watching this project and deletes its token from your keyring. The project "
        "on Hetzner is not changed.");

    /// `remove` asks the settings window to confirm and remove the project. A replacement token
    /// is tested through the model.
    ProjectForm(SettingsModel& model, SettingsStore& settings, Project project,
                std::vector<fernhold::Server> servers, Action remove, QWidget* parent = nullptr);
    ~ProjectForm() override;

    /// The servers of a newer poll; the settings window hands them in.
    void setServers(std::vector<fernhold::Server> servers);
    /// Whether every server has its lines on the page: those of the first `linesAtOnce` servers
    /// are built with the page, the rest in slices, one a turn of the event loop.
    bool linesBuilt() const { return linesShown_ == servers_.size(); }

    /// The servers whose lines the page builds at once.
    static constexpr std::size_t linesAtOnce = 12;
    /// About how long one slice of the other servers' lines holds the main thread, in ms.
    static constexpr int sliceMs = 10;
    /// The project as last read from the model.
    const Project& project() const { return project_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Opens the token sheet (or raises the open one).
    void replaceToken();
    /// The text the console field shows for a stored console number; empty for none.
    static QString consoleText(const std::optional<std::string>& consoleID);
    void buildIdentity();
    void buildCosts();
    void buildQuickAccess();
    void buildToken();
    void buildRemoval();

    /// Shows the lines of the first `count` servers, in every section.
    void showLines(std::size_t count);
    /// Shows the lines of the servers from the last shown to `count`, after those shown.
    void appendLines(std::size_t count);
    /// Asks for the next slice of lines while some are not built.
    void askForSlice();
    /// Builds the next slice of the servers' lines and asks for the one after it.
    void buildSlice();
    /// The price lines of `servers`, in their order.
    void followPrices(const std::vector<fernhold::Server>& servers);
    /// Price lines for more servers, after those there.
    void appendPrices(std::span<const fernhold::Server> servers);

    /// The model changed: the project's record may be new.
    void followModel();
    /// Shows the project's fields; fields the user is typing in are left alone.
    void showProject();
    /// Shows or hides the costs' lines as the settings say.
    void showCosts();
    /// Writes one change of the project through the model.
    void write(const std::function<void(Project&)>& change);
    void saveName();

    QPointer<SettingsModel> model_;
    QPointer<SettingsStore> settings_;
    Project project_;
    std::vector<fernhold::Server> servers_;
    Action remove_action_;

    FormSection* identity_ = nullptr;
    FormSection* costs_ = nullptr;
    ServerEnvironmentsSection* environments_ = nullptr;
    ServerAlertsSection* alerts_ = nullptr;
    FormSection* quick_ = nullptr;
    FormSection* token_ = nullptr;
    FormSection* removal_ = nullptr;

    QLabel* headerName_ = nullptr;
    SymbolView* headerIcon_ = nullptr;
    QLineEdit* name_ = nullptr;
    std::vector<QAbstractButton*> colors_;
    std::vector<QAbstractButton*> icons_;
    FormRow* budgetRow_ = nullptr;
    DecimalField* budget_ = nullptr;
    FormText* costsOff_ = nullptr;
    /// The servers, from the first, whose lines the page shows; the servers' lines that follow
    /// are built in slices of about `sliceMs`, `slice_` servers each (learnt as they go).
    std::size_t linesShown_ = 0;
    SliceSize slice_{4, sliceMs};
    bool sliceDue_ = false;
    std::map<std::int64_t, ServerPriceRow*> prices_;
    std::vector<std::int64_t> priceOrder_;
    QLineEdit* console_ = nullptr;
    QLineEdit* ssh_ = nullptr;
    QLabel* access_ = nullptr;
    QLabel* added_ = nullptr;
    QLabel* storedIn_ = nullptr;
    QPushButton* replace_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPointer<ReplaceTokenView> sheet_;
    /// The token sheet that closed last, kept for a screen reader catching up.
    ClosedWindowKeeper closed_;
};

}  // namespace corvane
