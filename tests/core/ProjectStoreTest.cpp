/*
 * Drives a project store against in-memory defaults, an in-memory secret store, a fake login item
 * and a hand-moved clock, then checks the list, the selection, the stored values and the signals.
 * Stores come from the fixture's `makeStore`, so a second store built on the same fakes plays a
 * restart. Adding, replacing a token and removing return futures, because the keyring work runs
 * off the main thread; `resultOf` waits for one and throws the failure it carries. A test that
 * swaps the fakes must do so before it makes its store. The last tests close a gate in the secret
 * store to look at the store while a keyring answer is held back.
 */
#include "corvane/core/Projects.h"

#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/core/Fakes.h"

namespace corvane {
namespace {

using nlohmann::ordered_json;
using testing::FakeLoginItem;
using testing::ManualClock;
using testing::MemoryDefaults;
using testing::MemorySecretStore;
using testing::resultOf;
using testing::spinUntil;

// Taken from the keychain's own constant, so the tests look tokens up under the same service name
// that the store saves them under.
const std::string tokenService(Keychain::cloudTokenService);

// Builds the smallest document that still reads as a project: the three required keys and nothing
// else. Leaving out `addedAt`, as one test does, makes the element unreadable.
ordered_json storedProject(const QUuid& id, const std::string& name) {
    return {{"id", uuidText(id)}, {"name", name}, {"addedAt", 700000000.0}};
}

// Holds the fakes that outlive any single store. The store gets shared pointers to them, so a test
// can change a fake's behaviour or inspect its contents while the store is using it.
class ProjectStoreTest : public ::testing::Test {
protected:
    // With this variable set, adding a project asks for no login item, so a developer's own
    // environment would break the tests that count those requests. The value is kept for
    // `TearDown`.
    void SetUp() override {
        if (qEnvironmentVariableIsSet("CORVANE_DEV")) {
            devValue = qgetenv("CORVANE_DEV");
            qunsetenv("CORVANE_DEV");
        }
    }
    // Puts the environment back for the rest of the process. The else branch matters to the test
    // that sets the variable itself: without it, later tests would start in a development run.
    void TearDown() override {
        if (devValue) {
            qputenv("CORVANE_DEV", *devValue);
        } else {
            qunsetenv("CORVANE_DEV");
        }
    }

    // Wraps the same secret store in a new keychain each time. Calling this twice without
    // replacing the members gives two stores over the same saved data.
    std::unique_ptr<ProjectStore> makeStore() {
        return std::make_unique<ProjectStore>(defaults, Keychain(secrets), loginItem, clock);
    }

    /// The stored token of a project, or none.
    std::optional<std::string> token(const QUuid& id) {
        // Asks the fake directly and not through the store, so a check sees what was really saved.
        // Tests that made the keyring unavailable lift that first.
        return secrets->secret(tokenService, uuidText(id));
    }

    std::shared_ptr<MemoryDefaults> defaults = std::make_shared<MemoryDefaults>();
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<FakeLoginItem> loginItem = std::make_shared<FakeLoginItem>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // None means the variable was not set at all, which differs from being set to an empty text;
    // `qgetenv` alone would not tell the two apart.
    std::optional<QByteArray> devValue;
};

TEST_F(ProjectStoreTest, FirstStartHasNothing) {
    auto store = makeStore();
    EXPECT_TRUE(store->projects().empty());
    EXPECT_EQ(store->selectedID(), std::nullopt);
    EXPECT_TRUE(store->showsAll());
    EXPECT_TRUE(store->collapsed().empty());
    EXPECT_TRUE(store->scope().empty());
    // `value` gives none for a key that is not there. Both checks show that starting with no
    // projects writes neither an empty list nor a selection.
    EXPECT_EQ(defaults->value("selectedProject"), std::nullopt);
    EXPECT_EQ(defaults->value("projects"), std::nullopt);
}

TEST_F(ProjectStoreTest, AddSavesTheTokenSelectsAndRegistersTheLoginItemOnce) {
    auto store = makeStore();
    // The spies must exist before the first add, since a spy counts only the signals sent after it
    // was made.
    QSignalSpy projectsChanged(store.get(), &ProjectStore::projectsChanged);
    QSignalSpy selectionChanged(store.get(), &ProjectStore::selectedIDChanged);

    const QUuid first = resultOf(store->add("Shop", "token-1", fernhold::TokenAccess::readWrite));
    ASSERT_EQ(store->projects().size(), 1u);
    const Project& p = store->projects().front();
    EXPECT_EQ(p.id, first);
    EXPECT_EQ(p.name, "Shop");
    // The manual clock has not moved since the add, so the time can be compared exactly.
    EXPECT_EQ(p.addedAt, clock->now());
    EXPECT_EQ(p.access, fernhold::TokenAccess::readWrite);
    EXPECT_EQ(p.icon, "server.rack");
    EXPECT_EQ(p.sshUser, "root");
    EXPECT_EQ(token(first), "token-1");
    EXPECT_EQ(store->selectedID(), first);
    EXPECT_EQ(defaults->values.at("selectedProject"), uuidText(first));
    EXPECT_EQ(defaults->values.at("projects"), ordered_json::array({toJson(p)}));
    EXPECT_TRUE(loginItem->enabled);
    EXPECT_EQ(loginItem->requests, 1);

    // Moving the clock gives the second project a different time from the first, which the
    // comparison after the restart then covers too.
    clock->advance(std::chrono::hours(1));
    const QUuid second = resultOf(store->add("Blog", "token-2", fernhold::TokenAccess::readOnly));
    EXPECT_EQ(store->projects().size(), 2u);
    EXPECT_EQ(store->projects().back().id, second);
    EXPECT_EQ(store->selectedID(), second);
    EXPECT_EQ(token(second), "token-2");
    // Still 1: the second add makes no further request to the login item.
    EXPECT_EQ(loginItem->requests, 1);
    // Two adds give two signals of each kind, because an add both extends the list and selects the
    // new project.
    EXPECT_EQ(projectsChanged.count(), 2);
    EXPECT_EQ(selectionChanged.count(), 2);

    // Everything survives a restart.
    auto restarted = makeStore();
    EXPECT_EQ(restarted->projects(), store->projects());
    EXPECT_EQ(restarted->selectedID(), second);
}

TEST_F(ProjectStoreTest, DevelopmentRunRegistersNoLoginItem) {
    // The value is empty on purpose: the presence of the variable is enough to make a development
    // run, whatever it holds.
    qputenv("CORVANE_DEV", "");
    auto store = makeStore();
    resultOf(store->add("Shop", "token", fernhold::TokenAccess::readOnly));
    EXPECT_EQ(loginItem->requests, 0);
}

TEST_F(ProjectStoreTest, FailedLoginRegistrationStillAddsTheProject) {
    // The fake counts a request even when it refuses it, so the count below is 1 while the add
    // itself still succeeds.
    loginItem->failRegistration = true;
    auto store = makeStore();
    resultOf(store->add("Shop", "token", fernhold::TokenAccess::readOnly));
    EXPECT_EQ(store->projects().size(), 1u);
    EXPECT_EQ(loginItem->requests, 1);
}

TEST_F(ProjectStoreTest, FailedTokenSaveChangesNothing) {
    // The two ways a save can fail: the keyring cannot be reached at all, or it is reached and
    // refuses the item.
    struct Row {
        bool unavailable;
        bool failSaves;
    };
    for (const Row row : {Row{true, false}, Row{false, true}}) {
        // Fresh fakes for each row, so the tokens and write counts of the first row cannot leak
        // into the second.
        defaults = std::make_shared<MemoryDefaults>();
        secrets = std::make_shared<MemorySecretStore>();
        auto store = makeStore();
        const QUuid existing =
            resultOf(store->add("Shop", "old-token", fernhold::TokenAccess::readOnly));
        const auto projectsBefore = store->projects();
        // Copies of the stored values and of the write counts. Comparing the counts as well
        // catches a save that wrote the same content again.
        const auto storedBefore = defaults->values;
        const auto writesBefore = defaults->writes;
        // Made after the first add, whose own signals would otherwise be counted.
        QSignalSpy changed(store.get(), &ProjectStore::changed);

        secrets->unavailable = row.unavailable;
        secrets->failSaves = row.failSaves;
        try {
            resultOf(store->add("Blog", "new-token", fernhold::TokenAccess::readWrite));
            // Reached only if `resultOf` did not throw. A plain success would otherwise pass
            // unnoticed, since the check in the catch block would never run.
            ADD_FAILURE() << "add succeeded without its token";
        } catch (const Keychain::Failure& failure) {
            // A locked keyring is told apart from one that refused the item.
            EXPECT_EQ(failure.unavailable(), row.unavailable);
        }
        // The replacement asks for `readWrite` while the project is `readOnly`, so recording the
        // access before the token was saved would show up in the list comparison below.
        EXPECT_THROW(
            resultOf(store->replaceToken(existing, "new-token", fernhold::TokenAccess::readWrite)),
            Keychain::Failure);

        EXPECT_EQ(store->projects(), projectsBefore);
        EXPECT_EQ(store->selectedID(), existing);
        EXPECT_EQ(defaults->values, storedBefore);
        EXPECT_EQ(defaults->writes, writesBefore);
        EXPECT_EQ(changed.count(), 0);
        // The lock is lifted before the fake is read. The old token must still be there, and the
        // single item shows that no token was left behind for the project that was not added.
        secrets->unavailable = false;
        EXPECT_EQ(token(existing), "old-token");
        EXPECT_EQ(secrets->items.size(), 1u);
    }
}

TEST_F(ProjectStoreTest, ReplaceTokenStoresTheTokenAndRecordsItsAccess) {
    auto store = makeStore();
    const QUuid id = resultOf(store->add("Shop", "old", fernhold::TokenAccess::readOnly));
    // Made after the add, so the count of 1 below belongs to the replacement alone.
    QSignalSpy changed(store.get(), &ProjectStore::projectsChanged);

    resultOf(store->replaceToken(id, "new", fernhold::TokenAccess::readWrite));
    EXPECT_EQ(token(id), "new");
    EXPECT_EQ(store->projects().front().access, fernhold::TokenAccess::readWrite);
    EXPECT_EQ(defaults->values.at("projects")[0]["access"], "readWrite");
    EXPECT_EQ(changed.count(), 1);

    // An identity no project has: the token is stored, no project changes, nothing is saved.
    const QUuid stranger = QUuid::createUuid();
    // The count before the stray replacement. It is compared afterwards because the add and the
    // first replacement have already saved the list.
    const int writes = defaults->writes["projects"];
    resultOf(store->replaceToken(stranger, "stray", fernhold::TokenAccess::readWrite));
    EXPECT_EQ(token(stranger), "stray");
    EXPECT_EQ(store->projects().size(), 1u);
    EXPECT_EQ(defaults->writes["projects"], writes);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ProjectStoreTest, RemoveDeletesTheTokenAndKeepsASelection) {
    struct Row {
        const char* name;
        int selected;                      ///< index selected before
        int removed;                       ///< index removed
        std::optional<int> selectedAfter;  ///< index in the original list, none for no selection
    };
    // Removing the selected project moves the selection to the first one left. Of A, B and C,
    // removing A leaves B in front, which is index 1 of the original list; removing B leaves A,
    // index 0. Removing a project that is not selected keeps the selection, here C at index 2.
    const Row rows[] = {
        {"selected first", 0, 0, 1},
        {"selected middle", 1, 1, 0},
        {"unselected", 2, 0, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        defaults = std::make_shared<MemoryDefaults>();
        secrets = std::make_shared<MemorySecretStore>();
        auto store = makeStore();
        std::vector<QUuid> ids;
        for (const char* name : {"A", "B", "C"}) {
            ids.push_back(resultOf(
                store->add(name, std::string("token-") + name, fernhold::TokenAccess::readOnly)));
        }
        // Collapses the very project that will be removed, so that a store which tidied up this
        // set would be noticed at the end of the loop.
        store->setCollapsed({ids[row.removed]});
        // Needed because each add selects its project: after the loop C is selected, whatever the
        // row asks for.
        store->setSelectedID(ids[row.selected]);
        QSignalSpy projectsChanged(store.get(), &ProjectStore::projectsChanged);
        QSignalSpy removedSpy(store.get(), &ProjectStore::projectRemoved);

        EXPECT_NO_THROW(resultOf(store->remove(ids[row.removed])));
        EXPECT_EQ(token(ids[row.removed]), std::nullopt);
        // The tokens of the other two projects must survive, so the deletion is bound to one
        // identity and not to the whole service.
        EXPECT_EQ(secrets->items.size(), 2u);
        EXPECT_EQ(store->projects().size(), 2u);
        EXPECT_FALSE(store->project(ids[row.removed]));
        EXPECT_EQ(store->selectedID(), ids[*row.selectedAfter]);
        // The new selection is also saved. Without that, a restart would begin from the identity
        // of a removed project.
        EXPECT_EQ(defaults->values.at("selectedProject"), uuidText(ids[*row.selectedAfter]));
        EXPECT_EQ(defaults->values.at("projects").size(), 2u);
        EXPECT_EQ(projectsChanged.count(), 1);
        ASSERT_EQ(removedSpy.count(), 1);
        EXPECT_EQ(removedSpy.at(0).at(0).value<QUuid>(), ids[row.removed]);
        // Collapsed sections are left as they are.
        EXPECT_EQ(store->collapsed(), std::set<QUuid>{ids[row.removed]});
    }
}

TEST_F(ProjectStoreTest, RemovingTheLastProjectLeavesNoSelection) {
    auto store = makeStore();
    const QUuid id = resultOf(store->add("Shop", "token", fernhold::TokenAccess::readOnly));
    resultOf(store->remove(id));
    EXPECT_TRUE(store->projects().empty());
    EXPECT_EQ(store->selectedID(), std::nullopt);
    // The key disappears when nothing is selected, whereas the project list stays as an empty
    // array. A reader of the defaults must therefore expect a missing selection.
    EXPECT_EQ(defaults->value("selectedProject"), std::nullopt);
    EXPECT_EQ(defaults->values.at("projects"), ordered_json::array());
}

TEST_F(ProjectStoreTest, RemoveWithALockedKeyringSaysTheTokenMayRemainAndWhy) {
    auto store = makeStore();
    const QUuid id = resultOf(store->add("Shop", "token", fernhold::TokenAccess::readOnly));
    // Locked only after the add, which needs the keyring to save its token.
    secrets->unavailable = true;
    try {
        resultOf(store->remove(id));
        ADD_FAILURE() << "the removal reported its token deleted";
    } catch (const Keychain::Failure& failure) {
        EXPECT_STREQ(failure.what(), "The keyring is locked.");
        EXPECT_TRUE(failure.unavailable());
    }
    // The project is gone although the future carries a failure. A caller must not read the
    // failure as "nothing was removed": it speaks of the token only, which is still in the
    // keyring, as the last check shows.
    EXPECT_TRUE(store->projects().empty());
    secrets->unavailable = false;
    EXPECT_EQ(token(id), "token");
}

TEST_F(ProjectStoreTest, UpdateNotifiesOnlyOnARealChange) {
    auto store = makeStore();
    const QUuid id = resultOf(store->add("Shop", "token", fernhold::TokenAccess::readOnly));
    QSignalSpy changed(store.get(), &ProjectStore::projectsChanged);

    // Three fields change inside one call and give one signal, because the store compares the
    // project before and after the function ran and does not watch single fields.
    store->update(id, [](Project& p) {
        p.name = "Shop EU";
        p.budget = fernhold::Decimal(120);
        p.consoleID = "4711";
    });
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(store->projects().front().name, "Shop EU");
    EXPECT_EQ(defaults->values.at("projects")[0]["budget"], 120);
    EXPECT_EQ(defaults->values.at("projects")[0]["consoleID"], "4711");

    // Sets the name it already has. The function runs, but the project is equal afterwards, so the
    // count stays at 1.
    store->update(id, [](Project& p) { p.name = "Shop EU"; });
    EXPECT_EQ(changed.count(), 1);

    const auto stored = defaults->values;
    const auto writes = defaults->writes;
    // No project has this identity, so there is nothing to apply the function to: no signal, no
    // write and no new project.
    store->update(QUuid::createUuid(), [](Project& p) { p.name = "nobody"; });
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(defaults->values, stored);
    EXPECT_EQ(defaults->writes, writes);

    // Assigning an equal list is no change either, and assigning never saves.
    store->setProjects(store->projects());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(defaults->writes, writes);
}

// A store must come up with a selection that names a project it has. A saved text is used if it
// parses and matches, in either letter case; otherwise the first project is taken.
TEST_F(ProjectStoreTest, StartChoosesAValidSelectionAndRewritesIt) {
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    struct Row {
        const char* name;
        std::optional<ordered_json> saved;
        QUuid expected;
    };
    // `b` is the second project, so a row expecting it proves that the saved value was used. The
    // rows expecting `a` show the fallback to the first.
    const Row rows[] = {
        {"saved project", uuidText(b), b},
        {"saved in lower case", QString::fromStdString(uuidText(b)).toLower().toStdString(), b},
        {"names no project", uuidText(QUuid::createUuid()), a},
        {"not a UUID", "garbage", a},
        {"not a text", 17, a},
        {"absent", std::nullopt, a},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        defaults = std::make_shared<MemoryDefaults>();
        // A braced list of objects becomes a JSON array, which is the form the store reads.
        defaults->values["projects"] = {storedProject(a, "A"), storedProject(b, "B")};
        if (row.saved) {
            defaults->values["selectedProject"] = *row.saved;
        }
        auto store = makeStore();
        EXPECT_EQ(store->selectedID(), row.expected);
        // The selection is written back in its canonical form. The lower-case row ends as
        // upper-case text, and the absent row gains a key it did not have.
        EXPECT_EQ(defaults->values.at("selectedProject"), uuidText(row.expected));
        // Reading at start leaves the stored projects as they were.
        EXPECT_EQ(defaults->writes["projects"], 0);
    }
}

TEST_F(ProjectStoreTest, ShowsAllAndCollapsedReadTolerantlyAndWriteOnEveryAssignment) {
    const QUuid a = QUuid::createUuid();
    struct Row {
        const char* name;
        std::optional<ordered_json> showsAll;
        std::optional<ordered_json> collapsed;
        bool expectedShowsAll;
        std::set<QUuid> expectedCollapsed;
    };
    // A value of the wrong type gives the default: `showsAll` true, nothing collapsed. The array
    // has two levels of tolerance: the text "x" is dropped alone and `a` is kept, but the number 1
    // makes the whole array unreadable, so `a` is lost with it.
    const Row rows[] = {
        {"absent", std::nullopt, std::nullopt, true, {}},
        {"stored", false, ordered_json::array({uuidText(a)}), false, {a}},
        {"text instead of Boolean", "false", std::nullopt, true, {}},
        {"number instead of Boolean", 0, std::nullopt, true, {}},
        {"unparsable identities dropped", true, ordered_json::array({"x", uuidText(a)}), true, {a}},
        {"an element not a text", std::nullopt, ordered_json::array({1, uuidText(a)}), true, {}},
        {"not an array", std::nullopt, uuidText(a), true, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        defaults = std::make_shared<MemoryDefaults>();
        // An absent value must leave the key out; storing a JSON null would be a different case.
        if (row.showsAll) {
            defaults->values["showsAllProjects"] = *row.showsAll;
        }
        if (row.collapsed) {
            defaults->values["collapsedProjects"] = *row.collapsed;
        }
        auto store = makeStore();
        EXPECT_EQ(store->showsAll(), row.expectedShowsAll);
        EXPECT_EQ(store->collapsed(), row.expectedCollapsed);
    }

    auto store = makeStore();
    QSignalSpy showsAllChanged(store.get(), &ProjectStore::showsAllChanged);
    QSignalSpy collapsedChanged(store.get(), &ProjectStore::collapsedChanged);
    // Baselines, so the checks below count just the two assignments that follow and not anything
    // written at start.
    const int showsAllWrites = defaults->writes["showsAllProjects"];
    const int collapsedWrites = defaults->writes["collapsedProjects"];
    // Assigning the value already held sends no signal but still writes once. Both halves are
    // checked, so skipping the write for equal values would fail here.
    store->setShowsAll(store->showsAll());
    store->setCollapsed(store->collapsed());
    EXPECT_EQ(showsAllChanged.count(), 0);
    EXPECT_EQ(collapsedChanged.count(), 0);
    EXPECT_EQ(defaults->writes["showsAllProjects"], showsAllWrites + 1);
    EXPECT_EQ(defaults->writes["collapsedProjects"], collapsedWrites + 1);

    // Now the values differ from what is held, so each setter sends its signal exactly once.
    store->setShowsAll(!store->showsAll());
    store->setCollapsed({a});
    EXPECT_EQ(showsAllChanged.count(), 1);
    EXPECT_EQ(collapsedChanged.count(), 1);
    EXPECT_EQ(defaults->values.at("collapsedProjects"), ordered_json::array({uuidText(a)}));
}

TEST_F(ProjectStoreTest, ScopeFollowsShowsAllAndTheSelection) {
    auto store = makeStore();
    const QUuid a = resultOf(store->add("A", "t", fernhold::TokenAccess::readOnly));
    const QUuid b = resultOf(store->add("B", "t", fernhold::TokenAccess::readOnly));
    // Reduces projects to their identities, so the comparisons test membership and order without
    // depending on the other fields.
    auto ids = [](const std::vector<Project>& projects) {
        std::vector<QUuid> out;
        for (const auto& p : projects) {
            out.push_back(p.id);
        }
        return out;
    };
    store->setShowsAll(true);
    // The projects come in the order they were added, not with the selected one first.
    EXPECT_EQ(ids(store->scope()), (std::vector<QUuid>{a, b}));
    store->setShowsAll(false);
    store->setSelectedID(a);
    EXPECT_EQ(ids(store->scope()), (std::vector<QUuid>{a}));
    EXPECT_EQ(store->selected()->name, "A");
    // The setter accepts an identity that no project has, unlike the choice made at start. Scope
    // is then empty and nothing is selected; the store does not fall back to the first project.
    store->setSelectedID(QUuid::createUuid());
    EXPECT_TRUE(store->scope().empty());
    EXPECT_EQ(store->selected(), std::nullopt);
    EXPECT_EQ(store->project(std::nullopt), std::nullopt);
}

TEST_F(ProjectStoreTest, AnUnreadableElementIsDroppedAloneAndKeptAsideBeforeTheFirstSave) {
    const QUuid a = QUuid::createUuid();
    const QUuid c = QUuid::createUuid();
    // Sits between two good elements, so the test shows that reading goes on after it and keeps
    // the order of the rest.
    ordered_json broken = storedProject(QUuid::createUuid(), "lacks addedAt");
    broken.erase("addedAt");
    const ordered_json stored = {storedProject(a, "A"), broken, storedProject(c, "C")};
    defaults->values["projects"] = stored;

    auto store = makeStore();
    ASSERT_EQ(store->projects().size(), 2u);
    EXPECT_EQ(store->projects()[0].id, a);
    EXPECT_EQ(store->projects()[1].id, c);
    // Loading alone neither rewrites the list nor puts a copy aside, so the broken element is
    // still in the defaults at this point.
    EXPECT_EQ(defaults->values.at("projects"), stored);
    EXPECT_TRUE(defaults->preserved.empty());

    // The first save would overwrite the broken element for good. The whole original document, not
    // just the bad element, must be put aside before that happens.
    store->update(a, [](Project& p) { p.name = "A2"; });
    ASSERT_EQ(defaults->preserved["projects"].size(), 1u);
    EXPECT_EQ(defaults->preserved["projects"][0], stored);
    // The saved list now holds only the two readable projects; the third survives in the preserved
    // copy alone.
    EXPECT_EQ(defaults->values.at("projects").size(), 2u);

    // Kept once: later saves replace only what this store wrote.
    store->update(c, [](Project& p) { p.name = "C2"; });
    EXPECT_EQ(defaults->preserved["projects"].size(), 1u);
}

TEST_F(ProjectStoreTest, DocumentsOfTheWrongTypeReadAsNoProjectsAndAreKeptAside) {
    // An object, a text that merely contains JSON, a number, and an array whose element is no
    // object. The text is not parsed a second time, even though its content looks like a list.
    const ordered_json documents[] = {
        ordered_json::object({{"id", "x"}}),
        "[{\"id\":\"6F9619FF-8B86-D011-B42D-00C04FC964FF\"}]",
        42,
        ordered_json::array({17}),
    };
    for (const auto& document : documents) {
        SCOPED_TRACE(document.dump());
        defaults = std::make_shared<MemoryDefaults>();
        defaults->values["projects"] = document;
        auto store = makeStore();
        EXPECT_TRUE(store->projects().empty());
        EXPECT_EQ(store->selectedID(), std::nullopt);
        // An add works on top of the unreadable document and is the save that triggers the copy.
        // Afterwards the list holds just the new project.
        resultOf(store->add("New", "token", fernhold::TokenAccess::readOnly));
        ASSERT_EQ(defaults->preserved["projects"].size(), 1u);
        EXPECT_EQ(defaults->preserved["projects"][0], document);
        EXPECT_EQ(defaults->values.at("projects").size(), 1u);
    }
}

TEST_F(ProjectStoreTest, AReadableListIsNeverKeptAside) {
    auto store = makeStore();
    resultOf(store->add("A", "token", fernhold::TokenAccess::readOnly));
    // The second store reads what the first one wrote. Its save replaces a list that was fully
    // readable, so no copy is due.
    auto restarted = makeStore();
    resultOf(restarted->add("B", "token", fernhold::TokenAccess::readOnly));
    EXPECT_TRUE(defaults->preserved.empty());
}

TEST_F(ProjectStoreTest, KeyringWorkWaitsOffTheMainThreadAndChangesTheStoreOnlyAfterwards) {
    auto store = makeStore();
    const QUuid shop = resultOf(store->add("Shop", "old", fernhold::TokenAccess::readOnly));
    const auto before = store->projects();
    QSignalSpy changed(store.get(), &ProjectStore::changed);

    // Closed before the three calls, so that none of them can get its answer early. The first add
    // ran with the gate open.
    secrets->gate.close();
    QFuture<Outcome<QUuid>> added = store->add("Blog", "blog", fernhold::TokenAccess::readOnly);
    QFuture<Outcome<Done>> replaced =
        store->replaceToken(shop, "new", fernhold::TokenAccess::readWrite);
    QFuture<Outcome<Done>> removed = store->remove(shop);
    // Waits until a keyring call has reached the gate. Without this, the checks below could pass
    // merely because no work had started yet.
    ASSERT_TRUE(spinUntil([&] { return secrets->gate.waiting() == 1; }));

    // The main thread runs on while the keyring holds its answer, and nothing has changed yet.
    bool fired = false;
    // A zero timer fires only from the event loop, so its firing proves that the main thread is
    // not blocked by the held call.
    QTimer::singleShot(0, [&fired] { fired = true; });
    ASSERT_TRUE(spinUntil([&] { return fired; }));
    EXPECT_EQ(store->projects(), before);
    EXPECT_EQ(store->selectedID(), shop);
    EXPECT_EQ(changed.count(), 0);

    // Once answered, the three apply in the order they were asked for.
    secrets->gate.open();
    const QUuid blog = resultOf(added);
    EXPECT_NO_THROW(resultOf(replaced));
    EXPECT_NO_THROW(resultOf(removed));
    ASSERT_EQ(store->projects().size(), 1u);
    // The add selected the new project, and the removal took the old one away, so one project is
    // left and it is also the selection.
    EXPECT_EQ(store->projects().front().id, blog);
    EXPECT_EQ(store->selectedID(), blog);
    EXPECT_EQ(token(shop), std::nullopt);  // the removal came after the replacement
    EXPECT_EQ(token(blog), "blog");
}

TEST_F(ProjectStoreTest, AFailedSaveCarriesTheKeyringsReason) {
    // No project exists here, so the failure below can come only from saving the new token. The
    // text and the flag are the counterpart of the locked keyring case.
    auto store = makeStore();
    secrets->failSaves = true;
    try {
        resultOf(store->add("Shop", "token", fernhold::TokenAccess::readOnly));
        ADD_FAILURE() << "added without its token";
    } catch (const Keychain::Failure& failure) {
        EXPECT_STREQ(failure.what(), "The keyring refused the item.");
        EXPECT_FALSE(failure.unavailable());
    }
    EXPECT_TRUE(store->projects().empty());
}

TEST_F(ProjectStoreTest, AnAddCancelledBeforeTheKeyringAnsweredAddsNothingAndDeletesTheToken) {
    auto store = makeStore();
    QSignalSpy changed(store.get(), &ProjectStore::changed);
    secrets->gate.close();
    QFuture<Outcome<QUuid>> added = store->add("Shop", "token", fernhold::TokenAccess::readOnly);
    ASSERT_TRUE(spinUntil([&] { return secrets->gate.waiting() == 1; }));
    // Must come while the gate is still shut. Once the answer is out, the add could finish before
    // the cancel arrives.
    added.cancel();
    secrets->gate.open();

    // The store saw the cancel when the save came back and queued the deletion behind it.
    ASSERT_TRUE(spinUntil([&] { return added.isFinished(); }));
    EXPECT_TRUE(added.isCanceled());
    // The future finishes before the queued deletion has run, so without this wait the check for
    // an empty keyring would race with the pool.
    keyringPool().waitForDone();
    EXPECT_TRUE(secrets->items.empty());
    EXPECT_TRUE(store->projects().empty());
    EXPECT_EQ(store->selectedID(), std::nullopt);
    EXPECT_EQ(changed.count(), 0);
    // The login item is asked for only once a project is really added, so a cancelled add makes no
    // request.
    EXPECT_EQ(loginItem->requests, 0);
}

TEST_F(ProjectStoreTest, AStoreGoneBeforeTheKeyringAnsweredCancelsItsOperations) {
    auto store = makeStore();
    secrets->gate.close();
    QFuture<Outcome<QUuid>> added = store->add("Shop", "token", fernhold::TokenAccess::readOnly);
    // Queued behind the held add, so both an operation that has started and one that is still
    // waiting are covered.
    QFuture<Outcome<Done>> removed = store->remove(QUuid::createUuid());
    ASSERT_TRUE(spinUntil([&] { return secrets->gate.waiting() == 1; }));
    // The gate is opened only after this returns, so the destructor must not wait for the keyring:
    // it would block the thread that is to open the gate. The futures must still finish, as
    // cancelled, or their holders would wait forever.
    store.reset();
    secrets->gate.open();
    ASSERT_TRUE(spinUntil([&] { return added.isFinished() && removed.isFinished(); }));
    EXPECT_TRUE(added.isCanceled());
    EXPECT_TRUE(removed.isCanceled());
}

}  // namespace
}  // namespace corvane
