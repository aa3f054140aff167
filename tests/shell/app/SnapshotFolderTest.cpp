// Where a screenshot run writes: the value of CORVANE_SNAPSHOTS as one folder inside Downloads.

#include <gtest/gtest.h>

#include <optional>

#include "corvane/shell/app/SnapshotFolder.h"

namespace corvane {
namespace {

TEST(SnapshotFolderTest, StaysInsideDownloads) {
    struct Case {
        // Text of the setting as the run would give it; it also labels a failing case.
        const char* value;
        std::optional<QString> folder;
    };
    // An empty value means Downloads itself. Dots are refused only when they are the whole value,
    // "." or "..", so "shots..old" and "..." stay ordinary names. Each value with a slash is
    // refused, even the trailing one in "shots/".
    const Case cases[] = {
        {"", QStringLiteral("/home/u/Downloads")},
        {"shots", QStringLiteral("/home/u/Downloads/shots")},
        {"shots..old", QStringLiteral("/home/u/Downloads/shots..old")},
        {"..shots", QStringLiteral("/home/u/Downloads/..shots")},
        {"...", QStringLiteral("/home/u/Downloads/...")},
        {".", std::nullopt},
        {"..", std::nullopt},
        {"../..", std::nullopt},
        {"a/b", std::nullopt},
        {"shots/", std::nullopt},
        {"/tmp", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(snapshotfolder::folder(QStringLiteral("/home/u/Downloads"),
                                         QString::fromLatin1(c.value)),
                  c.folder)
            << c.value;
    }
}

}  // namespace
}  // namespace corvane
