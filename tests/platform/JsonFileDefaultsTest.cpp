#include "corvane/platform/DefaultsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using nlohmann::ordered_json;

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

/// The files in the folder other than the defaults file itself.
QStringList filesBeside(const QTemporaryDir& dir) {
    QStringList names = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    names.removeAll(QStringLiteral("defaults.json"));
    return names;
}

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
    const ordered_json settings = ordered_json::parse(R"({"zeta":1,"alpha":{"b":[1,2],"a":null}})");
    {
        JsonFileDefaults store(path());
        EXPECT_EQ(store.value("settings"), std::nullopt);
        store.setValue("settings", settings);
        store.setValue("showsAllProjects", false);
        store.setValue("selectedProject", "6F9619FF-8B86-D011-B42D-00C04FC964FF");
        store.remove("selectedProject");
        store.remove("never-there");
    }
    // The file is one JSON object holding each document as JSON, not as text.
    const auto onDisk = ordered_json::parse(readFile(path()).toStdString());
    ASSERT_TRUE(onDisk.is_object());
    EXPECT_EQ(onDisk.dump(), R"({"settings":{"zeta":1,"alpha":{"b":[1,2],"a":null}},)"
                             R"("showsAllProjects":false})");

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
    store.setValue("settings", ordered_json::parse(R"({"a":[1,2]})"));
    store.setValue("showsAllProjects", true);
    EXPECT_EQ(readFile(path()), "marker");

    // A number written differently is a change, although it compares equal.
    store.setValue("pollInterval", 1);
    writeFile(path(), "marker");
    store.setValue("pollInterval", 1.0);
    EXPECT_EQ(JsonFileDefaults(path()).value("pollInterval")->dump(), "1.0");

    // A new key, even one holding null, is written.
    writeFile(path(), "marker");
    store.setValue("nothing", nullptr);
    EXPECT_EQ(ordered_json::parse(readFile(path()).toStdString()).dump(),
              R"({"settings":{"a":[1,2]},"showsAllProjects":true,"pollInterval":1.0,)"
              R"("nothing":null})");
}

TEST_F(JsonFileDefaultsTest, AValueWhoseWriteFailedIsWrittenWhenStoredAgain) {
    const QString folder = dir.filePath(QStringLiteral("folder"));
    writeFile(folder, "x");
    const QString file = folder + QStringLiteral("/defaults.json");
    JsonFileDefaults store(file);
    store.setValue("showsAllProjects", false);
    ASSERT_FALSE(QFile::exists(file));

    // Once the folder can be made, the same value is written after all.
    ASSERT_TRUE(QFile::remove(folder));
    store.setValue("showsAllProjects", false);
    EXPECT_EQ(JsonFileDefaults(file).value("showsAllProjects"), false);
}

TEST_F(JsonFileDefaultsTest, InvalidUtf8IsReplacedInsteadOfFailingTheWrite) {
    JsonFileDefaults store(path());
    store.setValue("good", 1);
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
    EXPECT_EQ(store.value("showsAllProjects"), false);
    EXPECT_EQ(readFile(blocker), "x");
}

}  // namespace
}  // namespace corvane
