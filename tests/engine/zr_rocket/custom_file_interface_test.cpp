/*
 * Checks the file interface that the UI library reads through: a file is opened by relative path,
 * served with seek, tell and read, then closed. Each test writes its files into a temporary
 * working folder before opening them, and a handle of 0 stands for failure.
 */
#include "zr_rocket/custom_file_interface.h"

#include "engine_test_support.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(CustomFileInterface, ServesAWholeFileFromMemory) {
    zr_test::TempWorkingDir dir;
    dir.write("ui/menu.rml", "0123456789");
    CustomFileInterface files;

    const zrui::FileHandle file = files.Open("ui/menu.rml");
    ASSERT_NE(file, 0u);
    EXPECT_EQ(files.Tell(file), 0u);
    // The last argument is the origin, as in fseek: 0 counts from the start, 1 from the current
    // position, 2 from the end.
    EXPECT_TRUE(files.Seek(file, 0, 2));
    EXPECT_EQ(files.Tell(file), 10u);
    EXPECT_EQ(files.Length(file), 10u);

    char buffer[16] = {};
    EXPECT_TRUE(files.Seek(file, 4, 0));
    EXPECT_EQ(files.Read(buffer, 4, file), 4u);
    EXPECT_EQ(std::string(buffer, 4), "4567");
    // The read of 4 bytes from offset 4 left the position at 8, so 3 back is 5.
    EXPECT_TRUE(files.Seek(file, -3, 1));
    EXPECT_EQ(files.Tell(file), 5u);
    // More than remains: only the rest; the file stays usable afterwards.
    EXPECT_EQ(files.Read(buffer, sizeof buffer, file), 5u);
    EXPECT_EQ(std::string(buffer, 5), "56789");
    EXPECT_TRUE(files.Seek(file, 0, 0));
    EXPECT_EQ(files.Read(buffer, 2, file), 2u);
    EXPECT_FALSE(files.Seek(file, -1, 0));

    files.Close(file);
    // A closed handle is refused without an exception: Read gives 0 and Tell gives -1 as a size_t.
    EXPECT_EQ(files.Read(buffer, 1, file), 0u);
    EXPECT_EQ(files.Tell(file), static_cast<std::size_t>(-1));
    files.Close(file); // a second close changes nothing
}

TEST(CustomFileInterface, MissingEmptyOrAbsoluteFilesGiveNoHandle) {
    zr_test::TempWorkingDir dir;
    dir.write("ui/empty.rml", "");
    CustomFileInterface files;
    EXPECT_EQ(files.Open("ui/missing.rml"), 0u);
    EXPECT_EQ(files.Open("ui/empty.rml"), 0u);
    EXPECT_EQ(files.Open((dir.path() / "ui/empty.rml").string()), 0u); // never throws into the library
}

TEST(CustomFileInterface, HandlesAreNonZeroAndDistinctWhileOpen) {
    zr_test::TempWorkingDir dir;
    dir.write("a.rcss", "x");
    CustomFileInterface files;
    std::set<zrui::FileHandle> open;
    for (int i = 0; i < 200; ++i) {
        const zrui::FileHandle file = files.Open("a.rcss");
        ASSERT_NE(file, 0u);
        // The second member is false when the value is already in the set, so a repeated handle
        // fails here.
        EXPECT_TRUE(open.insert(file).second);
    }
    // The default generator gives the same sequence in every run.
    CustomFileInterface again;
    EXPECT_EQ(again.Open("a.rcss"), 3499211612u);
}

} // namespace
