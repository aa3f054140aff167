#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "corvane/core/AgentLink.h"
#include "corvane/core/Project.h"
#include "fernhold/agent/AgentEndpoint.h"
#include "fernhold/models/Server.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace corvane {

class AgentSetupCode;
class AgentSetupModel;
class BackButton;
class LinkOpener;
class ShownRefresh;
class SymbolView;
class ThemedLabel;

/// The panel page on which the user sets up one server's agent and looks after it: where it is
/// reached, the firewall advice, the install command, the live pairing status, changing the key,
/// the update advice and removing it. Everything it shows and does goes through its model; the
/// page itself keeps only the fields being edited.
class AgentSetupView final : public QWidget {
    Q_OBJECT

public:
    struct Inputs {
        fernhold::Server server;
        Project project;
        /// The project's firewall names by number; empty when unknown.
        std::map<std::int64_t, std::string> firewalls;
        std::function<void()> back;
        /// Pause between two pairing or rotation attempts, after the previous one ended.
        std::chrono::milliseconds retry{3000};
        /// How long a copy button shows its check mark.
        std::chrono::milliseconds copyFeedback{1500};
    };

    AgentSetupView(AgentSetupModel& model, Inputs inputs, QWidget* parent = nullptr);
    ~AgentSetupView() override;

    // ---- The fields being edited ----

    AgentAddress address() const { return address_; }

    /// The command a code block copied last, while its check mark shows.
    std::optional<QString> copied() const { return copied_; }
    /// Pairing attempts made by this page.
    int tries() const { return tries_; }

    /// The clipboard format that password managers and clipboard histories read.
    static constexpr const char* secretHintFormat = "x-kde-passwordManagerHint";

Q_SIGNALS:
    /// The page's content changed (tests and screenshot runs wait for it).
    void refreshed();

private:
    /// Puts a command on the clipboard as a code block's copy button does; a command holding the
    /// server's key is marked as a secret so that clipboard histories skip it.
    void copy(const QString& text, bool secret);
    /// As if the user picked or typed it: the field changes and the link is saved.
    void setAddress(AgentAddress address);
    /// What the user typed into the port or the address field: kept and saved.
    void setPort(const QString& port);
    void setCustom(const QString& custom);
    struct PairingKey {
        std::optional<fernhold::AgentEndpoint> endpoint;
        bool paired = false;
        friend bool operator==(const PairingKey&, const PairingKey&) = default;
    };

    void build();
    QWidget* buildHeader();
    QWidget* buildFacts();
    QWidget* buildSetup();
    QWidget* buildStatus();
    QWidget* buildConnected();
    QWidget* buildRemove();
    AgentSetupCode* makeCode(const QString& what, bool secret);

    void load();
    void save();
    void refresh();
    void refreshStatus(const std::optional<AgentLink>& link,
                       const std::optional<AgentState>& state);
    /// Has the status heard once the agent has paired while the page shows.
    void tellPaired();
    void reconcileLoops();
    void restartPairing();
    void pairAttempt(std::uint64_t generation);
    void restartRotation();
    void rotationAttempt(std::uint64_t generation);
    QString host() const;
    std::int64_t portNumber() const;

    AgentSetupModel& model_;
    Inputs inputs_;

    AgentAddress address_ = AgentAddress::publicIPv4;
    QString custom_;
    QString port_ = QStringLiteral("7311");
    std::optional<QString> copied_;
    int tries_ = 0;
    bool loading_ = false;
    /// Whether the last drawing showed the agent paired; none before the first.
    std::optional<bool> drawnPaired_;

    /// Refreshes while the page is on screen; a hidden page is marked stale instead.
    ShownRefresh* shownRefresh_ = nullptr;
    QTimer pairTimer_;
    QTimer rotationTimer_;
    std::uint64_t pairGeneration_ = 0;
    std::uint64_t rotationGeneration_ = 0;
    std::optional<PairingKey> pairingKey_;
    bool rotationShown_ = false;

    std::vector<AgentSetupCode*> codes_;

    BackButton* backButton_ = nullptr;
    QWidget* setup_ = nullptr;
    QComboBox* picker_ = nullptr;
    std::vector<AgentAddress> offered_;
    QLineEdit* portField_ = nullptr;
    QWidget* customBox_ = nullptr;
    QLineEdit* customField_ = nullptr;
    ThemedLabel* firewallText_ = nullptr;
    QPushButton* consoleButton_ = nullptr;
    LinkOpener* consoleOpener_ = nullptr;
    ThemedLabel* ufwNote_ = nullptr;
    AgentSetupCode* ufwCode_ = nullptr;
    AgentSetupCode* installCode_ = nullptr;
    ThemedLabel* installNote_ = nullptr;
    ThemedLabel* noAddress_ = nullptr;

    QWidget* statusCaption_ = nullptr;
    QWidget* statusGap_ = nullptr;
    QWidget* statusSpinner_ = nullptr;
    SymbolView* statusSymbol_ = nullptr;
    ThemedLabel* statusTitle_ = nullptr;
    ThemedLabel* statusDetail_ = nullptr;
    ThemedLabel* statusProblem_ = nullptr;
    QPushButton* pairAgainButton_ = nullptr;
    ThemedLabel* statusChecks_ = nullptr;

    QWidget* connected_ = nullptr;
    QWidget* rotationBlock_ = nullptr;
    AgentSetupCode* rotationCode_ = nullptr;
    QWidget* keyPlain_ = nullptr;
    QWidget* updateBox_ = nullptr;
    AgentSetupCode* updateCode_ = nullptr;
    QPushButton* removeButton_ = nullptr;
};

}  // namespace corvane
