// How the monitor keeps a poller per project: it reads each project's token from the keyring off
// the main thread, makes the pollers from the answers, and asks again for tokens the keyring could
// not give.

#include <QString>

#include <utility>

#include "corvane/core/Monitor.h"
#include "corvane/core/Notifier.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/Projects.h"

namespace corvane {

namespace {

/// The identities of the stored projects.
std::set<QUuid> storedProjectIDs(const ProjectStore& store) {
    std::set<QUuid> ids;
    for (const auto& project : store.projects()) {
        ids.insert(project.id);
    }
    return ids;
}

/// What the pollers are made from: each stored project's identity and access.
std::map<QUuid, fernhold::TokenAccess> pollerInputs(const ProjectStore& store) {
    std::map<QUuid, fernhold::TokenAccess> inputs;
    for (const auto& project : store.projects()) {
        inputs.emplace(project.id, project.access);
    }
    return inputs;
}

}  // namespace

/// One token read of projectChanged(): the project, the access it was read for and the answer.
struct Monitor::TokenRead {
    QUuid project;
    // The access as it was when the read began; the poller is made with this one.
    fernhold::TokenAccess access = fernhold::TokenAccess::readOnly;
    SecretRead answer;
};

// ---- Pollers ----

void Monitor::followProjects() {
    // Only identities and access are compared, in maps sorted by identity, so renaming or
    // reordering projects leaves pollers and loop alone.
    if (pollerInputs(store_) != followedProjects_) {
        projectChanged();
    }
}

void Monitor::projectChanged() {
    followedProjects_ = pollerInputs(store_);
    const std::set<QUuid> ids = storedProjectIDs(store_);
    // Pollers of removed projects go at once, without waiting for the keyring. A project with a
    // new access keeps its old poller until the new one is made.
    auto kept = pollers_;
    std::erase_if(kept, [&](const auto& entry) { return !ids.contains(entry.first); });
    setPollers(std::move(kept));
    std::erase_if(unreadableTokens_, [&](const auto& entry) { return !ids.contains(entry.first); });
    // Forgotten too, so that a project returning under the same identity counts as loading again.
    std::erase_if(tokenAnswered_, [&](const QUuid& id) { return !ids.contains(id); });

    std::vector<TokenRead> reads;
    for (const auto& project : store_.projects()) {
        auto* existing = poller(project.id);
        if (existing && existing->access() == project.access && !reloads_.contains(project.id)) {
            continue;
        }
        reads.push_back({project.id, project.access, {}});
    }

    // Bumped even when nothing has to be read, so an earlier read still under way is dropped: its
    // answer carries 4, the counter stands at 5, and applyTokens() ignores it.
    const std::uint64_t generation = ++tokenGeneration_;
    // A copy, as the requests stay in reloads_ until the answers are applied. If this read is
    // overtaken, the later call still finds them.
    std::set<QUuid> reloadsAsked = reloads_;
    if (reads.empty()) {
        // With no token to read, applyTokens() still has to clear readingTokens_ and restart the
        // loop.
        applyTokens(generation, std::move(reloadsAsked), {});
        return;
    }
    readingTokens_ = true;
    // The reads move into the task, so the identities are kept apart for the case that it fails.
    std::vector<QUuid> asked;
    asked.reserve(reads.size());
    for (const auto& entry : reads) {
        asked.push_back(entry.project);
    }
    // The task works on its own copies of the keychain and the reads and touches no member of the
    // monitor.
    auto read = runBlocking([keychain = keychain_, reads = std::move(reads)]() mutable {
        for (auto& entry : reads) {
            entry.answer = keychain.read(uuidText(entry.project), Keychain::cloudTokenService);
        }
        return reads;
    });
    thenOn(this, read,
           [this, generation, reloadsAsked = std::move(reloadsAsked),
            asked](Outcome<std::vector<TokenRead>> outcome) mutable {
               std::vector<TokenRead> answers;
               if (outcome.ok()) {
                   answers = std::move(outcome).take();
               } else if (generation == tokenGeneration_) {
                   // The read itself failed: there is no token to show, so these projects are
                   // no longer loading.
                   tokenAnswered_.insert(asked.begin(), asked.end());
               }
               // Also called with no answers after a failure, so that readingTokens_ is cleared
               // and the loop restarts with the pollers there are.
               applyTokens(generation, std::move(reloadsAsked), std::move(answers));
           });
}

void Monitor::applyTokens(std::uint64_t generation, std::set<QUuid> reloadsAsked,
                          std::vector<TokenRead> reads) {
    if (generation != tokenGeneration_) {
        return;  // a later projectChanged() reads again what it needs
    }
    readingTokens_ = false;
    const std::set<QUuid> ids = storedProjectIDs(store_);
    // Starting from the current pollers, only projects with a newly made poller are replaced; the
    // others keep theirs with its data.
    auto next = pollers_;
    std::erase_if(next, [&](const auto& entry) { return !ids.contains(entry.first); });
    for (auto& read : reads) {
        if (!ids.contains(read.project)) {
            continue;
        }
        tokenAnswered_.insert(read.project);
        switch (read.answer.status) {
            case SecretRead::Status::found: {
                // If the factory throws or returns null, the project keeps the poller it had, if
                // any, and the remaining answers are still applied.
                std::shared_ptr<ProjectPoller> made;
                try {
                    made = services_.makePoller(read.project, read.answer.secret, read.access);
                } catch (...) {
                }
                if (made) {
                    next[read.project] = std::move(made);
                    unreadableTokens_.erase(read.project);
                }
                break;
            }
            case SecretRead::Status::absent:
                // The keyring did answer, so the project leaves the retries. A poller made earlier
                // stays in place.
                unreadableTokens_.erase(read.project);
                break;
            case SecretRead::Status::unavailable:
                // A keyring that cannot be asked says nothing about the token: a poller made
                // earlier keeps polling, and a project without one is asked for again at the next
                // pass.
                if (!next.contains(read.project)) {
                    unreadableTokens_[read.project] = QString::fromStdString(read.answer.error);
                }
                break;
        }
        read.answer.secret.clear();
    }
    setPollers(std::move(next));
    // Only the requests this read took along are settled, whether or not they led to a new poller.
    for (const auto& id : reloadsAsked) {
        reloads_.erase(id);
    }
    if (!store_.projects().empty() && !notifier_->requested()) {
        notifier_->requestAuthorization();
    }
    // Last, so that the pass it starts already runs on the new pollers.
    restart();
}

void Monitor::setPollers(std::map<QUuid, std::shared_ptr<ProjectPoller>> pollers) {
    for (const auto& [id, old] : pollers_) {
        auto found = pollers.find(id);
        // Pollers are compared by pointer. A replaced one may live on in a poll still running,
        // which holds a shared pointer, and its signals would otherwise still be passed on for the
        // project.
        if (found == pollers.end() || found->second != old) {
            disconnect(old.get(), nullptr, this, nullptr);
        }
    }
    for (const auto& [id, fresh] : pollers) {
        auto found = pollers_.find(id);
        // A poller that stays keeps its connections; connecting it again would announce each
        // change twice.
        if (found == pollers_.end() || found->second != fresh) {
            const QUuid project = id;
            connect(fresh.get(), &ProjectPoller::changed, this,
                    [this, project] { Q_EMIT pollerChanged(project); });
            connect(fresh.get(), &ProjectPoller::loadingChanged, this, &Monitor::pollingChanged);
        }
    }
    // Both loops compare the old map with the new one, so the swap comes after them and before the
    // signal, whose receivers read the new map.
    pollers_ = std::move(pollers);
    Q_EMIT pollersChanged();
}

void Monitor::reload(const QUuid& project) {
    // The mark has to be set first: it keeps projectChanged() from skipping a poller whose access
    // still fits.
    reloads_.insert(project);
    projectChanged();
}

void Monitor::retryUnreadableTokens() {
    // A keyring waiting for its unlock prompt can outlast several passes; the flag keeps a second
    // round of reads from starting meanwhile.
    if (unreadableTokens_.empty() || retryingTokens_) {
        return;
    }
    retryingTokens_ = true;
    std::vector<QUuid> projects;
    for (const auto& [id, reason] : unreadableTokens_) {
        projects.push_back(id);
    }
    auto read = runBlocking([keychain = keychain_, projects] {
        std::vector<std::pair<QUuid, SecretRead>> answers;
        for (const auto& id : projects) {
            auto answer = keychain.read(uuidText(id), Keychain::cloudTokenService);
            answer.secret.clear();  // only whether it can be read now matters here
            answers.emplace_back(id, std::move(answer));
        }
        return answers;
    });
    thenOn(this, read, [this](Outcome<std::vector<std::pair<QUuid, SecretRead>>> outcome) {
        // Cleared before anything else, also after a failure, or no later pass could retry.
        retryingTokens_ = false;
        if (!outcome.ok()) {
            return;
        }
        bool readable = false;
        bool reasonChanged = false;
        for (const auto& [id, answer] : outcome.value()) {
            auto found = unreadableTokens_.find(id);
            // A projectChanged() in the meantime may have settled this project.
            if (found == unreadableTokens_.end()) {
                continue;
            }
            // An absent token counts as well: projectChanged() then takes the project off the
            // list.
            if (answer.status != SecretRead::Status::unavailable) {
                readable = true;
            } else if (found->second != QString::fromStdString(answer.error)) {
                found->second = QString::fromStdString(answer.error);
                reasonChanged = true;
            }
        }
        if (readable) {
            // One answer is enough, since projectChanged() reads the tokens of all projects
            // without a fitting poller and restarts the loop. With only a new reason the loop runs
            // on, and the signal lets the views read problem() again.
            projectChanged();
        } else if (reasonChanged) {
            Q_EMIT pollersChanged();
        }
    });
}

}  // namespace corvane
