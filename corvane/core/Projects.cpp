/*
 * Keeps the list of projects and the view settings in memory and mirrors them to the defaults,
 * while tokens go to the keyring under the project's identity text. The constructor loads the
 * stored state; after that the setters write their key, compare, and signal only on a difference.
 * Token operations run in two steps: a keyring job that works on copies, then a callback that
 * changes the list, saves it and signals. The list has one more rule: setProjects() does not save,
 * so a caller that wants the change kept calls persist() afterwards.
 */
#include "corvane/core/Projects.h"

#include <QHashFunctions>
#include <QPromise>
#include <QString>
#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <utility>

#include "corvane/core/Blocking.h"
#include "corvane/platform/DefaultsStore.h"
#include "corvane/platform/LoginItem.h"
#include "fernhold/support/Hashing.h"
#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"
#include "fernhold/support/Parsing.h"

namespace corvane {

// ---- ProjectStore ----

namespace {

// The names under which the state is stored. A renamed key leaves the value saved under the old
// name unread at the next start.
constexpr const char* projectsKey = "projects";
constexpr const char* selectedKey = "selectedProject";
constexpr const char* showsAllKey = "showsAllProjects";
constexpr const char* collapsedKey = "collapsedProjects";

}  // namespace

ProjectStore::ProjectStore(std::shared_ptr<DefaultsStore> defaults, Keychain keychain,
                           std::shared_ptr<LoginItem> loginItem, std::shared_ptr<Clock> clock,
                           QObject* parent)
    : QObject(parent),
      defaults_(std::move(defaults)),
      keychain_(std::move(keychain)),
      loginItem_(std::move(loginItem)),
      clock_(std::move(clock)) {
    load();
}

// Defined here because destroying unreadableProjects_ needs the complete JSON type, for which the
// header includes only JsonFwd.h.
ProjectStore::~ProjectStore() = default;

// The members carry no lock, so the public operations that change them check the thread first.
// Q_ASSERT_X is compiled out of builds without assertions, so this catches mistakes during
// development only.
void ProjectStore::assertMainThread() const {
    Q_ASSERT_X(QThread::currentThread() == thread(), "ProjectStore",
               "used off the thread it lives on");
}

void ProjectStore::load() {
    // Projects are read one by one: an element that cannot be read is dropped alone, and the
    // stored document is kept aside before the first save would lose it.
    if (auto document = defaults_->value(projectsKey)) {
        // Also false when the document is no array at all; the list then stays empty and the
        // document is still kept.
        bool whole = document->is_array();
        if (whole) {
            for (const auto& element : *document) {
                if (auto project = projectFromJson(element)) {
                    projects_.push_back(std::move(*project));
                } else {
                    whole = false;
                }
            }
        }
        if (!whole) {
            qWarning(
                "Some stored projects could not be read; they are kept aside at the next save");
            // The whole document is kept, not just the bad element. With three stored projects of
            // which the second is unreadable, projects_ holds the first and third and this holds
            // all three. The move comes last because the loop above still reads the document.
            unreadableProjects_ = std::make_unique<nlohmann::ordered_json>(std::move(*document));
        }
    }

    std::optional<QUuid> saved;
    if (auto document = defaults_->value(selectedKey); document && document->is_string()) {
        saved = parseUuid(document->get<std::string>());
    }

    if (auto document = defaults_->value(showsAllKey); document && document->is_boolean()) {
        showsAll_ = document->get<bool>();
    }

    // One element that is not a string makes the whole list ignored, whereas a string that is no
    // identity is skipped alone further down.
    if (auto document = defaults_->value(collapsedKey);
        document && document->is_array() &&
        std::all_of(document->begin(), document->end(),
                    [](const auto& element) { return element.is_string(); })) {
        for (const auto& element : *document) {
            if (auto id = parseUuid(element.template get<std::string>())) {
                collapsed_.insert(*id);
            }
        }
    }

    // Must come after the projects are loaded, because a saved identity counts only if a project
    // still has it. Otherwise the first project is taken, or none when the list is empty.
    std::optional<QUuid> selection;
    if (saved && project(saved)) {
        selection = saved;
    } else if (!projects_.empty()) {
        selection = projects_.front().id;
    }
    // Goes through the setter so that the stored key is corrected too: a saved identity without a
    // project is overwritten, or removed when there are no projects.
    setSelectedID(selection);
}

void ProjectStore::setProjects(std::vector<Project> projects) {
    assertMainThread();
    if (projects == projects_) {
        return;
    }
    // Stored before the signals, so a slot that calls projects() already reads the new list.
    projects_ = std::move(projects);
    Q_EMIT projectsChanged();
    Q_EMIT changed();
}

void ProjectStore::setSelectedID(std::optional<QUuid> id) {
    assertMainThread();
    if (id) {
        defaults_->setValue(selectedKey, uuidText(*id));
    } else {
        defaults_->remove(selectedKey);
    }
    // Compared only after the write above. When load() finds no projects, both sides are absent
    // and this returns, yet the stale key has already been removed.
    if (id == selectedID_) {
        return;
    }
    selectedID_ = id;
    Q_EMIT selectedIDChanged();
    Q_EMIT changed();
}

void ProjectStore::setShowsAll(bool showsAll) {
    assertMainThread();
    defaults_->setValue(showsAllKey, showsAll);
    if (showsAll == showsAll_) {
        return;
    }
    showsAll_ = showsAll;
    Q_EMIT showsAllChanged();
    Q_EMIT changed();
}

void ProjectStore::setCollapsed(std::set<QUuid> collapsed) {
    assertMainThread();
    // The set is ordered and free of duplicates, so equal sets are stored as equal arrays.
    nlohmann::ordered_json texts = nlohmann::ordered_json::array();
    for (const auto& id : collapsed) {
        texts.push_back(uuidText(id));
    }
    defaults_->setValue(collapsedKey, std::move(texts));
    if (collapsed == collapsed_) {
        return;
    }
    collapsed_ = std::move(collapsed);
    Q_EMIT collapsedChanged();
    Q_EMIT changed();
}

std::vector<Project> ProjectStore::scope() const {
    if (showsAll_) {
        return projects_;
    }
    if (auto chosen = selected()) {
        return {*chosen};
    }
    return {};
}

// None also when the selection names a project that has left the list, as it does for a moment in
// remove().
std::optional<Project> ProjectStore::selected() const {
    return project(selectedID_);
}

std::optional<Project> ProjectStore::project(const std::optional<QUuid>& id) const {
    if (!id) {
        return std::nullopt;
    }
    auto it = std::find_if(projects_.begin(), projects_.end(),
                           [&](const Project& p) { return p.id == *id; });
    if (it == projects_.end()) {
        return std::nullopt;
    }
    return *it;
}

QFuture<Outcome<QUuid>> ProjectStore::add(const std::string& name, const std::string& token,
                                          fernhold::TokenAccess access) {
    assertMainThread();
    Project added;
    added.id = QUuid::createUuid();
    added.name = name;
    added.addedAt = clock_->now();
    added.access = access;
    const std::string account = uuidText(added.id);

    // A promise of our own rather than thenOn's result, so that the caller's cancel can be seen
    // before the project is recorded.
    auto promise = std::make_shared<QPromise<Outcome<QUuid>>>();
    // Taken before the promise moves into the callback. A QPromise cannot be copied, so the
    // callback holds it through a shared pointer; if the last holder goes before finish(), the
    // future is cancelled.
    QFuture<Outcome<QUuid>> result = promise->future();
    promise->start();
    // The job captures copies of the keychain, token and account and never touches the store,
    // because it runs on another thread.
    thenOn(
        this, runOnKeyring([keychain = keychain_, token, account] {
            keychain.save(token, account, Keychain::cloudTokenService);
        }),
        [this, promise, added = std::move(added), account](Outcome<Done> saved) {
            if (promise->isCanceled()) {
                if (saved.ok()) {
                    // Asked for after the save, so it cannot overtake it.
                    runOnKeyring([keychain = keychain_, account] {
                        keychain.remove(account, Keychain::cloudTokenService);
                    });
                }
                promise->finish();
                return;
            }
            if (!saved.ok()) {
                promise->addResult(Outcome<QUuid>(saved.error()));
                promise->finish();
                return;
            }
            // Copied now rather than when add() was called, so projects added or removed while the
            // keyring worked are kept.
            std::vector<Project> projects = projects_;
            projects.push_back(added);
            setProjects(std::move(projects));
            persist();
            // Selected only once the list holds the project, so that selected() finds it when the
            // signal fires.
            setSelectedID(added.id);

            // A size of one after the addition means the list was empty before, so this also
            // applies when a project is added after the last one was removed.
            if (projects_.size() == 1 && !qEnvironmentVariableIsSet("CORVANE_DEV") && loginItem_) {
                // A failure is ignored: the settings window offers the switch again.
                (void)loginItem_->setEnabled(true);
            }
            // Given last, so whoever waits on the future finds the project listed, saved and
            // selected.
            promise->addResult(Outcome<QUuid>(added.id));
            promise->finish();
        });
    return result;
}

QFuture<Outcome<Done>> ProjectStore::replaceToken(const QUuid& id, const std::string& token,
                                                  fernhold::TokenAccess access) {
    assertMainThread();
    // Uses the same account text as add(), so the new token goes to the entry the project already
    // reads. The store changes only in the callback, and a failed save passes through without
    // reaching recordAccess().
    return thenOn(this, runOnKeyring([keychain = keychain_, token, account = uuidText(id)] {
                      keychain.save(token, account, Keychain::cloudTokenService);
                  }),
                  [this, id, access](Outcome<Done> saved) {
                      if (saved.ok()) {
                          recordAccess(id, access);
                      }
                      return saved;
                  });
}

QFuture<Outcome<Done>> ProjectStore::remove(const QUuid& id) {
    assertMainThread();
    return thenOn(this, runOnKeyring([keychain = keychain_, account = uuidText(id)] {
                      keychain.remove(account, Keychain::cloudTokenService);
                  }),
                  [this, id](Outcome<Done> deleted) {
                      // The project goes also when its token could not be deleted; the caller
                      // learns why from the outcome.
                      std::vector<Project> projects = projects_;
                      const auto removed =
                          std::erase_if(projects, [&](const Project& p) { return p.id == id; });
                      // Slots of this signal still see the removed identity in selectedID(); the
                      // selection moves further down, once projects_ holds just the projects that
                      // are left.
                      setProjects(std::move(projects));
                      persist();

                      if (selectedID_ == id) {
                          setSelectedID(projects_.empty() ? std::nullopt
                                                          : std::optional(projects_.front().id));
                      }
                      // Emitted after the list and selection have settled, so listeners meet no
                      // trace of the project. An unknown identity removes nothing and is not
                      // announced.
                      if (removed > 0) {
                          Q_EMIT projectRemoved(id);
                      }
                      return deleted;
                  });
}

void ProjectStore::update(const QUuid& id, const std::function<void(Project&)>& change) {
    assertMainThread();
    auto it = std::find_if(projects_.begin(), projects_.end(),
                           [&](const Project& p) { return p.id == id; });
    if (it == projects_.end()) {
        return;
    }
    // Changed on a copy so that the old value remains for the comparison. The change function must
    // not alter the store's list itself, because the iterator is used again after it.
    Project changedProject = *it;
    change(changedProject);
    if (!(changedProject == *it)) {
        *it = std::move(changedProject);
        Q_EMIT projectsChanged();
        Q_EMIT changed();
    }
    persist();
}

void ProjectStore::recordAccess(const QUuid& id, fernhold::TokenAccess access) {
    auto it = std::find_if(projects_.begin(), projects_.end(),
                           [&](const Project& p) { return p.id == id; });
    const bool differs = it != projects_.end() && it->access != access;
    if (differs) {
        it->access = access;
    }
    // Saved before any signal; the iterator is not used after that, since a slot may change the
    // list and invalidate it.
    if (it != projects_.end()) {
        persist();
    }
    // The token's readers first: they read the new token for the new access once, and the
    // change of the list then finds them up to date.
    Q_EMIT tokenReplaced(id);
    if (differs) {
        Q_EMIT projectsChanged();
        Q_EMIT changed();
    }
}

void ProjectStore::persist() {
    // Runs at the first save only, as the pointer is cleared afterwards, and before the write
    // below replaces the stored value.
    if (unreadableProjects_) {
        if (!defaults_->preserve(projectsKey, *unreadableProjects_)) {
            qWarning("The unreadable stored projects could not be kept aside");
        }
        unreadableProjects_.reset();
    }
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& project : projects_) {
        list.push_back(toJson(project));
    }
    defaults_->setValue(projectsKey, std::move(list));
}

}  // namespace corvane
