// How the agent page follows the store: it redraws from the link and state it reads, and keeps
// the pairing and key-rotation attempts going while they are due.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include "corvane/agentui/AgentSetupCode.h"
#include "corvane/agentui/AgentSetupModel.h"
#include "corvane/agentui/AgentSetupText.h"
#include "corvane/agentui/AgentSetupView.h"
#include "corvane/core/ThenOn.h"
#include "corvane/kit/LinkOpener.h"
#include "corvane/kit/PendingRefresh.h"
#include "corvane/kit/SymbolView.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/ThemedLabel.h"
#include "corvane/kit/access/Announcement.h"

namespace corvane {

// ---- Drawing ----

void AgentSetupView::refresh() {
    const QUuid& project = inputs_.project.id;
    const std::int64_t server = inputs_.server.id;
    // Link and state are read once here and handed on to refreshStatus(), so the steps and the
    // status card are drawn from the same reading.
    const std::optional<AgentLink> link = model_.link(project, server);
    const std::optional<AgentState> state = model_.state(project, server);
    const bool paired = link && link->isPaired();

    setup_->setVisible(!paired);
    connected_->setVisible(paired);
    statusCaption_->setVisible(paired);
    statusGap_->setVisible(!paired);

    if (!paired) {
        customBox_->setVisible(address_ == AgentAddress::custom);
        const auto advice = AgentSetupText::firewall(
            address_, AgentSetupText::firewallNames(inputs_.server, inputs_.firewalls),
            portNumber());
        firewallText_->setText(advice.text);
        consoleButton_->setText(advice.button);
        consoleButton_->setVisible(!advice.button.isEmpty());
        // Without a button there is nothing to open, so the opener is emptied along with it.
        if (advice.button.isEmpty()) {
            consoleOpener_->clear();
        }
        ufwNote_->setText(advice.ufwNote);
        ufwNote_->setVisible(!advice.ufwNote.isEmpty());
        ufwCode_->setText(advice.command);
        const std::optional<QString> install = model_.installCommand(project, server);
        // A command needs an address to be of use, so it shows only when the model has one and
        // host() is not empty. In every other case noAddress_ takes its place.
        const bool showInstall = install && !host().isEmpty();
        installCode_->setText(showInstall ? *install : QString());
        installCode_->setVisible(showInstall);
        installNote_->setVisible(showInstall);
        noAddress_->setVisible(!showInstall);
    } else {
        const std::optional<QString> rotation =
            link->isRotating() ? model_.rotationCommand(project, server) : std::nullopt;
        rotationCode_->setText(rotation.value_or(QString()));
        rotationBlock_->setVisible(rotation.has_value());
        keyPlain_->setVisible(!rotation.has_value());
        updateBox_->setVisible(model_.needsUpdate(project, server));
    }
    // The unpaired branch above does not touch the rotation block, so its code is emptied here.
    // Otherwise an earlier command would stay in the hidden widget and could still match copied_
    // below.
    if (!paired) {
        rotationCode_->setText(QString());
    }
    refreshStatus(link, state);
    removeButton_->setVisible(link.has_value());
    // Only the step from a drawn unpaired page to a paired one is announced. drawnPaired_ must be
    // updated after this test, or the change would never be seen; later redraws of a paired page
    // stay silent.
    if (paired && drawnPaired_ == false) {
        tellPaired();
    }
    drawnPaired_ = paired;

    for (AgentSetupCode* code : codes_) {
        // Marks go by text, not by which button was pressed, so two codes with the same text are
        // marked together. The test for empty text keeps a code that shows nothing from being
        // marked.
        code->setMarked(copied_ && !code->text().isEmpty() && *copied_ == code->text());
    }
    Q_EMIT refreshed();
}

void AgentSetupView::refreshStatus(const std::optional<AgentLink>& link,
                                   const std::optional<AgentState>& state) {
    const bool paired = link && link->isPaired();
    const std::optional<AgentProblem> problem = state ? state->problem : std::nullopt;
    const QString place = AgentSetupText::place(link, portNumber());
    statusSpinner_->setVisible(!paired);
    statusSymbol_->setVisible(paired);
    statusDetail_->setVisible(paired);
    statusChecks_->setVisible(!paired);
    if (paired) {
        statusSymbol_->setName(problem ? QStringLiteral("exclamationmark.triangle.fill")
                                       : QStringLiteral("checkmark.circle.fill"));
        // The two lambdas have different types, so each is wrapped in std::function to give the
        // conditional one common type.
        statusSymbol_->setTint(problem ? std::function<QColor()>([] { return Theme::orange(); })
                                       : std::function<QColor()>([] { return Theme::green(); }));
        statusTitle_->setText(QStringLiteral("Connected at ") + place);
        statusDetail_->setText(AgentSetupText::pairedDetail(link, state, model_.now()));
        statusDetail_->setVisible(!statusDetail_->text().isEmpty());
        statusProblem_->setColour(ThemeColor::orange);
        // Dereferencing link is sound in this branch because paired is true only when there is a
        // link.
        statusProblem_->setText(problem ? problem->text(*link) : QString());
        statusProblem_->setVisible(problem.has_value());
        // get_if gives null when the problem is of another kind, so pairing again is offered only
        // for an agent error that says the certificate changed.
        const auto* agentError =
            problem ? std::get_if<AgentProblem::Agent>(&problem->value) : nullptr;
        pairAgainButton_->setVisible(agentError != nullptr &&
                                     agentError->error ==
                                         fernhold::AgentError::Kind::certificateChanged);
    } else {
        statusTitle_->setText(QStringLiteral("Waiting for the agent at ") + place);
        // A probe's result speaks of the link's address; with the address field empty the user
        // is no longer asking about that one.
        const bool showProblem = problem && link && tries_ >= 2 && !host().isEmpty();
        statusProblem_->setColour(ThemeColor::secondary);
        statusProblem_->setText(showProblem ? problem->text(*link) : QString());
        statusProblem_->setVisible(showProblem);
        pairAgainButton_->setVisible(false);
    }
}

void AgentSetupView::tellPaired() {
    // The keyboard was in the steps that went and moves on first; then the status the card shows
    // now is heard, in its words, as an answer.
    QMetaObject::invokeMethod(
        this,
        [this] {
            QStringList words;
            for (const QLabel* line : {statusTitle_, statusDetail_, statusProblem_}) {
                // isHidden() asks about the line's own flag, not its parents', so this picks the
                // lines refreshStatus() left showing with some text.
                if (!line->isHidden() && !line->text().isEmpty()) {
                    words.append(line->text());
                }
            }
            announce::echo(statusTitle_->parentWidget(), words.join(QLatin1Char('\n')));
        },
        Qt::QueuedConnection);
}

// ---- Loops ----

void AgentSetupView::reconcileLoops() {
    const std::optional<AgentLink> link = model_.link(inputs_.project.id, inputs_.server.id);
    // With no link the key keeps its default values, so losing a link also counts as a change when
    // there was a different key before.
    PairingKey key;
    if (link) {
        key.endpoint = link->endpoint;
        key.paired = link->isPaired();
    }
    // Pairing restarts only when the endpoint or the paired flag differs from last time, or on the
    // first call. Other changes leave the running pause alone; restarting on each would keep
    // bringing the next try forward.
    if (!pairingKey_ || *pairingKey_ != key) {
        pairingKey_ = key;
        restartPairing();
    }
    const bool shown = link && link->isPaired() && link->isRotating() &&
                       model_.rotationCommand(inputs_.project.id, inputs_.server.id).has_value();
    if (shown != rotationShown_) {
        rotationShown_ = shown;
        restartRotation();
    }
}

void AgentSetupView::restartPairing() {
    // The new number outdates any attempt still under way. If it goes from 4 to 5, an attempt
    // started as 4 ends without touching the timer that now belongs to 5.
    ++pairGeneration_;
    // The first attempt runs at once, on the next turn of the event loop.
    pairTimer_.start(0);
}

void AgentSetupView::pairAttempt(std::uint64_t generation) {
    if (generation != pairGeneration_) {
        return;
    }
    const std::optional<AgentLink> link = model_.link(inputs_.project.id, inputs_.server.id);
    // Returning without starting the timer ends the loop; reconcileLoops() starts it again when
    // the key changes.
    if (!link || link->isPaired()) {
        return;
    }
    thenOn(this, model_.tryPair(inputs_.project.id, inputs_.server.id), [this, generation] {
        // Counted before the generation test, so an outdated attempt adds to tries_ as well.
        // refreshStatus() reads the count, which is why a redraw is requested below.
        ++tries_;
        if (generation != pairGeneration_) {
            return;
        }
        shownRefresh_->request();
        // The pause counts from the end of this attempt, however long it took.
        pairTimer_.start(inputs_.retry);
    });
}

void AgentSetupView::restartRotation() {
    ++rotationGeneration_;
    // Unlike pairing, this loop can be switched off, so the timer stops first and starts again
    // only while a rotation command is there to wait on.
    rotationTimer_.stop();
    if (rotationShown_) {
        rotationTimer_.start(0);
    }
}

void AgentSetupView::rotationAttempt(std::uint64_t generation) {
    if (generation != rotationGeneration_ || !rotationShown_) {
        return;
    }
    const std::optional<AgentLink> link = model_.link(inputs_.project.id, inputs_.server.id);
    // The link is read afresh because the rotation may have ended, or the link gone, since the
    // timer was started.
    if (!link || !link->isRotating()) {
        return;
    }
    thenOn(this, model_.tryRotation(inputs_.project.id, inputs_.server.id), [this, generation] {
        if (generation != rotationGeneration_) {
            return;
        }
        rotationTimer_.start(inputs_.retry);
    });
}

}  // namespace corvane
