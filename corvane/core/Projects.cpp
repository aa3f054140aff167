#include "corvane/core/Projects.h"

#include <QHashFunctions>
#include <QPromise>
#include <QString>
#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <utility>

#include "fernhold/support/Hashing.h"
#include "fernhold/support/JsonReader.h"
#include "fernhold/support/JsonWriter.h"
#include "fernhold/support/Parsing.h"

namespace corvane {

namespace {

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHex(char c) {
    return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

const nlohmann::ordered_json* storedMember(const nlohmann::ordered_json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> stringMember(const nlohmann::ordered_json& object, const char* key) {
    const auto* value = storedMember(object, key);
    if (value == nullptr || !value->is_string()) {
        return std::nullopt;
    }
    return value->get<std::string>();
}

}  // namespace

std::string uuidText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper().toStdString();
}

std::optional<QUuid> parseUuid(std::string_view text) {
    if (text.size() != 36) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !isHex(text[i])) {
            return std::nullopt;
        }
    }
    return QUuid::fromString(QLatin1StringView(text.data(), static_cast<qsizetype>(text.size())));
}

std::string serverKey(const QUuid& project, std::int64_t serverID) {
    return uuidText(project) + ":" + std::to_string(serverID);
}

std::optional<std::int64_t> serverNumber(std::string_view key, const QUuid& project) {
    const std::string prefix = uuidText(project) + ":";
    if (!key.starts_with(prefix)) {
        return std::nullopt;
    }
    return fernhold::parseInt64(key.substr(prefix.size()));
}

std::optional<std::string> Project::consoleIDFrom(std::string_view input) {
    // Trims white space and line breaks of any script; only the digits 0-9 count as a number,
    // since the result goes into a console address.
    const std::string trimmed =
        QString::fromUtf8(input.data(), static_cast<qsizetype>(input.size()))
            .trimmed()
            .toStdString();
    if (!trimmed.empty() && std::all_of(trimmed.begin(), trimmed.end(), isAsciiDigit)) {
        return trimmed;
    }
    constexpr std::string_view marker = "projects/";
    for (std::size_t at = trimmed.find(marker); at != std::string::npos;
         at = trimmed.find(marker, at + 1)) {
        const std::size_t start = at + marker.size();
        std::size_t end = start;
        while (end < trimmed.size() && isAsciiDigit(trimmed[end])) {
            ++end;
        }
        if (end > start) {
            return trimmed.substr(start, end - start);
        }
    }
    return std::nullopt;
}

nlohmann::ordered_json toJson(const Project& project) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["id"] = uuidText(project.id);
    out["name"] = project.name;
    out["addedAt"] = fernhold::referenceSeconds(project.addedAt);
    out["environment"] = std::string(rawValue(project.environment));
    out["color"] = std::string(rawValue(project.color));
    out["icon"] = project.icon;
    if (project.budget) {
        out["budget"] = fernhold::decimalNumber(*project.budget);
    }
    out["sshUser"] = project.sshUser;
    out["access"] = std::string(fernhold::rawValue(project.access));
    if (project.consoleID) {
        out["consoleID"] = *project.consoleID;
    }
    return out;
}

std::optional<Project> projectFromJson(const nlohmann::ordered_json& document) {
    if (!document.is_object()) {
        return std::nullopt;
    }
    Project project;
    auto idText = stringMember(document, "id");
    auto id = idText ? parseUuid(*idText) : std::nullopt;
    auto name = stringMember(document, "name");
    const auto* addedAt = storedMember(document, "addedAt");
    if (!id || !name || addedAt == nullptr || !addedAt->is_number()) {
        return std::nullopt;
    }
    auto instant = fernhold::checkedInstantFromReferenceSeconds(addedAt->get<double>());
    if (!instant) {
        return std::nullopt;
    }
    project.id = *id;
    project.name = std::move(*name);
    project.addedAt = *instant;
    if (auto text = stringMember(document, "environment")) {
        project.environment = parseServerEnvironment(*text).value_or(ServerEnvironment::none);
    }
    if (auto text = stringMember(document, "color")) {
        project.color = parseProjectColor(*text).value_or(ProjectColor::primary);
    }
    if (auto text = stringMember(document, "icon")) {
        project.icon = std::move(*text);
    }
    if (const auto* budget = storedMember(document, "budget")) {
        try {
            // A budget is above 0; no number, one out of range or none above 0 is no budget.
            if (auto amount = fernhold::JsonReader(*budget).numberAsDecimal();
                amount > fernhold::Decimal(0)) {
                project.budget = amount;
            }
        } catch (const fernhold::DecodingError&) {
            // Not a number, or beyond the range of an exact amount.
        }
    }
    if (auto text = stringMember(document, "sshUser")) {
        project.sshUser = std::move(*text);
    }
    if (auto text = stringMember(document, "access")) {
        project.access =
            fernhold::parseTokenAccess(*text).value_or(fernhold::TokenAccess::readOnly);
    }
    // The number goes into console addresses: as on input, ASCII digits only.
    if (auto text = stringMember(document, "consoleID");
        text && !text->empty() && std::all_of(text->begin(), text->end(), isAsciiDigit)) {
        project.consoleID = std::move(*text);
    }
    return project;
}

// ---- ProjectStore ----

namespace {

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

void ProjectStore::assertMainThread() const {
    Q_ASSERT_X(QThread::currentThread() == thread(), "ProjectStore",
               "used off the thread it lives on");
}

void ProjectStore::load() {
    // Projects are read one by one: an element that cannot be read is dropped alone, and the
    // stored document is kept aside before the first save would lose it.
    if (auto document = defaults_->value(projectsKey)) {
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
            unreadableProjects_ = std::move(*document);
        }
    }

    std::optional<QUuid> saved;
    if (auto document = defaults_->value(selectedKey); document && document->is_string()) {
        saved = parseUuid(document->get<std::string>());
    }

    if (auto document = defaults_->value(showsAllKey); document && document->is_boolean()) {
        showsAll_ = document->get<bool>();
    }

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

    std::optional<QUuid> selection;
    if (saved && project(saved)) {
        selection = saved;
    } else if (!projects_.empty()) {
        selection = projects_.front().id;
    }
    setSelectedID(selection);
}

void ProjectStore::setProjects(std::vector<Project> projects) {
    assertMainThread();
    if (projects == projects_) {
        return;
    }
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
    QFuture<Outcome<QUuid>> result = promise->future();
    promise->start();
    thenOn(
        this, runOnKeyring([keychain = keychain_, token, account] {
            keychain.save(token, account, Keychain::cloudTokenService);
        }),
        [this, promise, added = std::move(added), account](Outcome<Done> saved) {
            if (promise->isCanceled()) {
                if (saved.ok()) {
                    // Asked for after the save, so it cannot overtake it.
                    runOnKeyring([keychain = keychain_, account] {
                        return keychain.remove(account, Keychain::cloudTokenService);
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
            std::vector<Project> projects = projects_;
            projects.push_back(added);
            setProjects(std::move(projects));
            persist();
            setSelectedID(added.id);

            if (projects_.size() == 1 && !qEnvironmentVariableIsSet("CORVANE_DEV") && loginItem_) {
                // A failure is ignored: the settings window offers the switch again.
                (void)loginItem_->setEnabled(true);
            }
            promise->addResult(Outcome<QUuid>(added.id));
            promise->finish();
        });
    return result;
}

QFuture<Outcome<Done>> ProjectStore::replaceToken(const QUuid& id, const std::string& token,
                                                  fernhold::TokenAccess access) {
    assertMainThread();
    return thenOn(this, runOnKeyring([keychain = keychain_, token, account = uuidText(id)] {
                      keychain.save(token, account, Keychain::cloudTokenService);
                  }),
                  [this, id, access](Outcome<Done> saved) {
                      if (saved.ok()) {
                          update(id, [access](Project& project) { project.access = access; });
                      }
                      return saved;
                  });
}

QFuture<bool> ProjectStore::remove(const QUuid& id) {
    assertMainThread();
    return thenOn(this, runOnKeyring([keychain = keychain_, account = uuidText(id)] {
                      return keychain.remove(account, Keychain::cloudTokenService);
                  }),
                  [this, id](Outcome<bool> deleted) {
                      const bool tokenDeleted = deleted.ok() && deleted.value();
                      if (!tokenDeleted) {
                          qWarning(
                              "The keyring could not be asked to delete the token of a removed "
                              "project");
                      }

                      std::vector<Project> projects = projects_;
                      const auto removed =
                          std::erase_if(projects, [&](const Project& p) { return p.id == id; });
                      setProjects(std::move(projects));
                      persist();

                      if (selectedID_ == id) {
                          setSelectedID(projects_.empty() ? std::nullopt
                                                          : std::optional(projects_.front().id));
                      }
                      if (removed > 0) {
                          Q_EMIT projectRemoved(id);
                      }
                      return tokenDeleted;
                  });
}

void ProjectStore::update(const QUuid& id, const std::function<void(Project&)>& change) {
    assertMainThread();
    auto it = std::find_if(projects_.begin(), projects_.end(),
                           [&](const Project& p) { return p.id == id; });
    if (it == projects_.end()) {
        return;
    }
    Project changedProject = *it;
    change(changedProject);
    if (!(changedProject == *it)) {
        *it = std::move(changedProject);
        Q_EMIT projectsChanged();
        Q_EMIT changed();
    }
    persist();
}

void ProjectStore::persist() {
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

std::size_t std::hash<corvane::Project>::operator()(const corvane::Project& project) const {
    using fernhold::hashing::combine;
    using fernhold::hashing::hashFields;
    std::size_t seed = qHash(project.id);
    combine(seed, hashFields(project.name, project.addedAt, project.environment, project.color,
                             project.icon, project.budget, project.sshUser, project.access,
                             project.consoleID));
    return seed;
}
