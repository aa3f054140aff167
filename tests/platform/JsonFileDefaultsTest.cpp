/*
 * Checks JsonFileDefaults, which keeps JSON documents under string keys in one file, by changing
 * values and then comparing the raw file with what another store opened on the same path reads.
 * The tests start with round trips, go on to writes that are skipped or fail, and then to damaged
 * content, which is copied aside before the first change replaces it. Content to be loaded is put
 * on disk before the store is constructed, because an open store works from memory. The last tests
 * cover stale temporary copies and permission bits.
 */
#include "corvane/platform/DefaultsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/time.h>

#include <ctime>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using nlohmann::ordered_json;

// A missing file and an empty one both give an empty array here, so a test that needs the
// difference must ask QFile::exists.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs that. Opening with WriteOnly cuts off old content, and
// the bytes reach the disk when the file closes on return.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

/// The files in the folder other than the defaults file itself.
QStringList filesBeside(const QTemporaryDir& dir) {
    // Subfolders are left out, and the names come sorted, so a caller can compare the result with
    // a sorted list.
    QStringList names = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    names.removeAll(QStringLiteral("defaults.json"));
    return names;
}

// Each test gets a fresh fixture and so an empty folder of its own, which is deleted with
// everything in it when the test ends.
class JsonFileDefaultsTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("defaults.json")); }
    QTemporaryDir dir;
};

TEST_F(JsonFileDefaultsTest, DefaultPathIsTheApplicationsConfigFolder) {
    EXPECT_TRUE(JsonFileDefaults::defaultPath().endsWith(QStringLiteral("/Corvane/defaults.json")))
        << JsonFileDefaults::defaultPath().toStdString();
}

TEST_F(JsonFileDefaultsTest, WritesNestedDocumentsThroughAndReadsThemBackInOrder) {
    // The keys are deliberately out of alphabetical order, "zeta" before "alpha" and "b" before
    // "a", so a store that sorted them would fail the comparisons of dumps.
    const ordered_json settings = ordered_json::parse(R"({"zeta":1,"alpha":{"b":[1,2],"a":null}})");
    {
        JsonFileDefaults store(path());
        EXPECT_EQ(store.value("settings"), std::nullopt);
        store.setValue("settings", settings);
        store.setValue("showsAllProjects", false);
        store.setValue("selectedProject", "6F9619FF-8B86-D011-B42D-00C04FC964FF");
        store.remove("selectedProject");
        // Removing a key that was never stored must do no harm and leave no trace in the file.
        store.remove("never-there");
    }
    // The file is one JSON object holding each document as JSON, not as text.
    const auto onDisk = ordered_json::parse(readFile(path()).toStdString());
    ASSERT_TRUE(onDisk.is_object());
    EXPECT_EQ(onDisk.dump(), R"({"settings":{"zeta":1,"alpha":{"b":[1,2],"a":null}},)"
                             R"("showsAllProjects":false})");

    // This store shares no memory with the first, so its values can only come from the file.
    JsonFileDefaults reopened(path());
    EXPECT_EQ(reopened.value("settings")->dump(), settings.dump());
    EXPECT_EQ(reopened.value("showsAllProjects"), false);
    EXPECT_EQ(reopened.value("selectedProject"), std::nullopt);
    EXPECT_TRUE(filesBeside(dir).isEmpty());
}

TEST_F(JsonFileDefaultsTest, StoringTheDocumentAlreadyWrittenLeavesTheFileAlone) {
    JsonFileDefaults store(path());
    store.setValue("settings", ordered_json::parse(R"({"a":[1,2]})"));
    store.setValue("showsAllProjects", true);
    // A marker in place of the file shows whether the store replaced it.
    writeFile(path(), "marker");
    // The store compares with what it wrote earlier and not with the file, so it does not notice
    // the marker and writes nothing.
    store.setValue("settings", ordered_json::parse(R"({"a":[1,2]})"));
    store.setValue("showsAllProjects", true);
    EXPECT_EQ(readFile(path()), "marker");

    // A number written differently is a change, although it compares equal.
    store.setValue("pollInterval", 1);
    writeFile(path(), "marker");
    // The JSON library's == treats 1 and 1.0 as equal, so the store has to tell them apart by
    // their written form. The marker is gone afterwards because a change rewrites the whole file.
    store.setValue("pollInterval", 1.0);
    EXPECT_EQ(JsonFileDefaults(path()).value("pollInterval")->dump(), "1.0");

    // A new key, even one holding null, is written.
    writeFile(path(), "marker");
    // A lookup that gives null for an absent key would make this look already stored, so the key's
    // presence has to count too. The keys the marker wiped out come back as well, since they are
    // written from memory.
    store.setValue("nothing", nullptr);
    EXPECT_EQ(ordered_json::parse(readFile(path()).toStdString()).dump(),
              R"({"settings":{"a":[1,2]},"showsAllProjects":true,"pollInterval":1.0,)"
              R"("nothing":null})");
}

TEST_F(JsonFileDefaultsTest, AValueWhoseWriteFailedIsWrittenWhenStoredAgain) {
    const QString folder = dir.filePath(QStringLiteral("folder"));
    // A plain file takes the folder's place, so the first write must fail.
    writeFile(folder, "x");
    const QString file = folder + QStringLiteral("/defaults.json");
    JsonFileDefaults store(file);
    store.setValue("showsAllProjects", false);
    ASSERT_FALSE(QFile::exists(file));

    // Once the folder can be made, the same value is written after all.
    ASSERT_TRUE(QFile::remove(folder));
    // The value equals the one in memory, so skipping on that alone would keep it off the disk for
    // good. What counts is what last reached the file.
    store.setValue("showsAllProjects", false);
    EXPECT_EQ(JsonFileDefaults(file).value("showsAllProjects"), false);
}

TEST_F(JsonFileDefaultsTest, InvalidUtf8IsReplacedInsteadOfFailingTheWrite) {
    JsonFileDefaults store(path());
    store.setValue("good", 1);
    // The byte \xc3 opens a two-byte UTF-8 sequence that the string ends too early. The JSON
    // library's dump throws on such text by default, which would stop the whole write.
    store.setValue("name", std::string("caf\xc3"));
    JsonFileDefaults reopened(path());
    EXPECT_EQ(reopened.value("good"), 1);
    ASSERT_TRUE(reopened.value("name"));
    EXPECT_TRUE(reopened.value("name")->is_string());
}

TEST_F(JsonFileDefaultsTest, AnUnreadableFileIsCopiedAsideBeforeItIsReplaced) {
    // The last one is nested 100,000 levels deep and followed by another member, which overflows
    // the stack of a recursive parser.
    const QByteArray deep = "{\"alerts\": " + QByteArray(100'000, '[') + QByteArray(100'000, ']') +
                            ", \"showsCosts\": true}";
    // The first is cut off; the array and the string are valid JSON but not an object, so they
    // hold no keys; the fourth is an empty file. The deep one is well formed, and its depth is the
    // only trouble.
    const QByteArray contents[] = {"{\"projects\": [", "[1, 2, 3]", "\"text\"", "", deep};
    for (const auto& content : contents) {
        SCOPED_TRACE(content.left(40).toStdString());
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("defaults.json"));
        writeFile(file, content);

        JsonFileDefaults store(file);
        EXPECT_EQ(store.value("projects"), std::nullopt);
        // Reading alone changes nothing on disk.
        EXPECT_EQ(readFile(file), content);

        // Two changes must leave one copy: the first sets the damaged file aside, and the second
        // replaces a file the store wrote itself.
        store.setValue("showsAllProjects", true);
        store.setValue("collapsedProjects", ordered_json::array());
        QStringList copies = QDir(folder.path()).entryList(QDir::Files);
        copies.removeAll(QStringLiteral("defaults.json"));
        ASSERT_EQ(copies.size(), 1) << copies.join(u',').toStdString();
        EXPECT_TRUE(copies[0].startsWith(QStringLiteral("defaults.json.unreadable-")));
        EXPECT_EQ(readFile(folder.filePath(copies[0])), content);
        EXPECT_EQ(JsonFileDefaults(file).value("showsAllProjects"), true);
    }
}

TEST_F(JsonFileDefaultsTest, PreserveKeepsADocumentInItsOwnFileBeside) {
    JsonFileDefaults store(path());
    const ordered_json document = ordered_json::parse(R"([{"id":"x"},{"name":"kept"}])");
    ASSERT_TRUE(store.preserve("projects", document));
    // The same document is preserved again at once, and both copies must survive, so the second
    // must not take the first one's name.
    ASSERT_TRUE(store.preserve("projects", document));
    const QStringList copies = filesBeside(dir);
    ASSERT_EQ(copies.size(), 2);
    for (const auto& name : copies) {
        EXPECT_TRUE(name.startsWith(QStringLiteral("defaults.projects.unreadable-")));
        EXPECT_EQ(ordered_json::parse(readFile(dir.filePath(name)).toStdString()), document);
    }
}

TEST_F(JsonFileDefaultsTest, AFailedWriteKeepsTheValueInMemory) {
    // The folder of the file is a plain file, so nothing can be written there.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    writeFile(blocker, "x");
    JsonFileDefaults store(blocker + QStringLiteral("/defaults.json"));
    store.setValue("showsAllProjects", false);
    // The failed write is not reported to the caller; the value simply stays readable from this
    // store.
    EXPECT_EQ(store.value("showsAllProjects"), false);
    EXPECT_EQ(readFile(blocker), "x");
}

TEST_F(JsonFileDefaultsTest, AnOutOfRangeNumberCostsOnlyItsOwnValue) {
    // A double ends near 1.8e308, so 1e400 and -1E+999 do not fit, and an ordinary parse would
    // reject the whole file for them. Here each becomes null and its neighbours survive: 12.5e-3
    // still reads as 0.0125.
    const QByteArray content = R"({"showsAllProjects": false,
        "settings": {"pollInterval": 1e400, "showsCosts": false},
        "projects": [{"name": "a", "addedAt": -1E+999}, {"name": "b", "budget": 12.5e-3}],
        "big": 123456789012345678901234567890})";
    writeFile(path(), content);
    JsonFileDefaults store(path());
    EXPECT_EQ(store.value("showsAllProjects"), false);
    EXPECT_EQ(store.value("settings"), ordered_json::parse(R"({"pollInterval": null,
        "showsCosts": false})"));
    EXPECT_EQ(store.value("projects"), ordered_json::parse(R"([{"name": "a", "addedAt": null},
        {"name": "b", "budget": 0.0125}])"));
    // Thirty digits are too many for a 64-bit integer but well within a double's range, so the
    // number is kept, rounded, instead of becoming null.
    EXPECT_EQ(store.value("big"), 1.2345678901234568e29);
    EXPECT_EQ(readFile(path()), content);

    // The file as it was is kept beside before the first change replaces it.
    store.setValue("showsAllProjects", true);
    const QStringList copies = filesBeside(dir);
    ASSERT_EQ(copies.size(), 1) << copies.join(u',').toStdString();
    EXPECT_TRUE(copies[0].startsWith(QStringLiteral("defaults.json.unreadable-")));
    EXPECT_EQ(readFile(dir.filePath(copies[0])), content);
    // The file on disk is now the store's own, so a second change makes no further copy.
    store.setValue("showsAllProjects", false);
    EXPECT_EQ(filesBeside(dir).size(), 1);
}

TEST_F(JsonFileDefaultsTest, TextThatIsNotUtf8CostsOnlyItsCharacters) {
    // A name saved by an editor in Latin-1, and a byte that starts no character at all.
    const QByteArray content =
        "{\"projects\": [{\"name\": \"Caf\xe9\"}, {\"name\": \"ok\"}],"
        " \"sshUser\": \"r\x80t\", \"showsAllProjects\": false}";
    writeFile(path(), content);
    JsonFileDefaults store(path());
    // Each bad byte becomes one U+FFFD and nothing more. In UTF-8 \xe9 announces two further
    // bytes, but the next one here is the closing quote; swallowing it would run the string on
    // into the following text.
    EXPECT_EQ(store.value("projects"),
              ordered_json::parse(R"([{"name": "Caf\ufffd"}, {"name": "ok"}])"));
    EXPECT_EQ(store.value("sshUser"), ordered_json("r\ufffdt"));
    EXPECT_EQ(store.value("showsAllProjects"), false);

    store.setValue("showsAllProjects", true);
    const QStringList copies = filesBeside(dir);
    ASSERT_EQ(copies.size(), 1) << copies.join(u',').toStdString();
    // The store now writes the replaced characters, so the original bytes survive only in this
    // copy.
    EXPECT_EQ(readFile(dir.filePath(copies[0])), content);
}

TEST_F(JsonFileDefaultsTest, StaleTemporaryCopiesOfTheFileAreRemovedAtStart) {
    writeFile(path(), R"({"showsAllProjects": false})");
    // Sets access and modification time to the given number of seconds ago; the files below are
    // made an hour old.
    const auto age = [&](const QString& name, time_t seconds) {
        const struct timeval then = {::time(nullptr) - seconds, 0};
        const struct timeval times[2] = {then, then};
        ASSERT_EQ(::utimes(QFile::encodeName(dir.filePath(name)).constData(), times), 0);
    };
    const QString stale[] = {QStringLiteral("defaults.json.aBcDeF"),
                             QStringLiteral("defaults.json.QwertY")};
    // These are made as old as the stale ones, so nothing but the name can spare them.
    const QString others[] = {
        QStringLiteral("defaults.json.backup"),   // a word: someone's own copy
        QStringLiteral("defaults.json.BACKUP"),   // the same
        QStringLiteral("defaults.json.aBcDeF1"),  // not the pattern
        QStringLiteral("defaults.json.aBc9eF"),   // not the pattern
        QStringLiteral("defaults.json.unreadable-20260101T000000Z"),
        QStringLiteral("uptime.json.aBcDeF"),     // not this store's file
        QStringLiteral("xdefaults.json.aBcDeF"),  // not this store's file
    };
    for (const QString& name : stale) {
        writeFile(dir.filePath(name), R"({"showsAllProjects": true})");
        age(name, 3600);
    }
    for (const QString& name : others) {
        writeFile(dir.filePath(name), "{}");
        age(name, 3600);
    }
    // One being written right now, by another process, say; and a folder of that name.
    writeFile(dir.filePath(QStringLiteral("defaults.json.NowNow")), "{");
    // The folder has both the name and the age of a stale copy, so only being a folder saves it.
    // NowNow, in contrast, is saved only by being fresh.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("defaults.json.FoLder")));
    age(QStringLiteral("defaults.json.FoLder"), 3600);

    // Constructing the store does the cleaning. The stale copies hold true and the real file
    // false, so the next check also shows that no copy was loaded in its place.
    JsonFileDefaults store(path());
    EXPECT_EQ(store.value("showsAllProjects"), false);
    QStringList expected{QStringLiteral("defaults.json.NowNow")};
    for (const QString& name : others) {
        expected << name;
    }
    // filesBeside gives sorted names, so the expected list is sorted too. It lists files only,
    // hence the separate check of the folder.
    expected.sort();
    EXPECT_EQ(filesBeside(dir), expected);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("defaults.json.FoLder"))).isDir());
}

// Gives the permission bits together with setuid, setgid and sticky, without the file type, so a
// test can compare the exact mode.
mode_t fileMode(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

TEST_F(JsonFileDefaultsTest, NewFilesAndFoldersAreTheUsersAloneAndAChosenModeStays) {
    // With umask 022 pinned, default modes would be 0755 and 0644, so the stricter ones below
    // cannot come from the environment.
    const mode_t previous = ::umask(022);
    const QString nested = dir.filePath(QStringLiteral("config/corvane/defaults.json"));
    {
        JsonFileDefaults store(nested);
        store.setValue("showsAllProjects", true);
        ASSERT_TRUE(store.preserve("projects", ordered_json::array()));
    }
    EXPECT_EQ(fileMode(dir.filePath(QStringLiteral("config"))), 0700u);
    EXPECT_EQ(fileMode(dir.filePath(QStringLiteral("config/corvane"))), 0700u);
    EXPECT_EQ(fileMode(nested), 0600u);
    const QStringList kept = QDir(dir.filePath(QStringLiteral("config/corvane")))
                                 .entryList({QStringLiteral("defaults.projects.*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    // A preserved document may hold the same data as the main file, so it gets the same private
    // mode.
    EXPECT_EQ(fileMode(dir.filePath(QStringLiteral("config/corvane/")) + kept[0]), 0600u);

    // Modes the user chose for the file and a folder stay as they are.
    ASSERT_EQ(::chmod(QFile::encodeName(nested).constData(), 0640), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath(QStringLiteral("config"))).constData(), 0755),
              0);
    // A new store has no memory of the modes and must find them on disk.
    JsonFileDefaults store(nested);
    // The value has to differ from the stored true; otherwise the write would be skipped and the
    // mode checks would prove nothing.
    store.setValue("showsAllProjects", false);
    EXPECT_EQ(JsonFileDefaults(nested).value("showsAllProjects"), false);
    EXPECT_EQ(fileMode(nested), 0640u);
    EXPECT_EQ(fileMode(dir.filePath(QStringLiteral("config"))), 0755u);
    ::umask(previous);
}

}  // namespace
}  // namespace corvane
