/*
 * Checks two path helpers: splitting a path into its parts as plain text, and creating a single
 * directory level on disk. The splitting cases need no files, while the directory test works with
 * relative paths inside a temporary folder.
 */
#include "zr_util/path_info.h"

#include "engine_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The file name starts after the last slash of either kind, and the extension after the last dot
// of the whole path. That is why "a.b/c" has the extension "b/c" while its base name stays "c".
TEST(splitPath, Parts) {
    const struct {
        const char* path;
        PathInfo expected;
    } cases[] = {
        {"sfx/bgm/game1.ogg", {"game1.ogg", "game1", "ogg", "sfx/bgm/"}},
        {"sfx\\bgm\\game1.ogg", {"game1.ogg", "game1", "ogg", "sfx\\bgm\\"}},
        {"a/b\\c.txt", {"c.txt", "c", "txt", "a/b\\"}},
        {"archive.tar.gz", {"archive.tar.gz", "archive.tar", "gz", ""}},
        {"readme", {"readme", "readme", "", ""}},
        {"a.b/c", {"c", "c", "b/c", "a.b/"}},
        {"dir/", {"", "", "", "dir/"}},
        {"", {"", "", "", ""}},
    };
    for (const auto& c : cases) {
        const PathInfo info = splitPath(c.path);
        EXPECT_EQ(info.fileName, c.expected.fileName) << c.path;
        EXPECT_EQ(info.baseName, c.expected.baseName) << c.path;
        EXPECT_EQ(info.extension, c.expected.extension) << c.path;
        EXPECT_EQ(info.directory, c.expected.directory) << c.path;
    }
}

TEST(createDirectories, CreatesOneLevel) {
    zr_test::TempWorkingDir folder;
    namespace fs = std::filesystem;
    createDirectories("made");
    EXPECT_TRUE(fs::is_directory("made"));
    // One new level per call: this works because "made" already exists, whereas "missing/child"
    // throws and leaves no "missing" behind.
    createDirectories("made/inner/");
    EXPECT_TRUE(fs::is_directory("made/inner"));
    createDirectories("made");   // existing: nothing happens
    createDirectories("made/");

    folder.write("file", "x");
    EXPECT_NO_THROW(createDirectories("file/")); // something exists there: left alone
    EXPECT_TRUE(fs::is_regular_file("file"));
    EXPECT_THROW(createDirectories("file"), fs::filesystem_error);

    EXPECT_THROW(createDirectories("missing/child"), fs::filesystem_error);
    EXPECT_THROW(createDirectories("missing/child/"), fs::filesystem_error);
    EXPECT_FALSE(fs::exists("missing"));
}

} // namespace
