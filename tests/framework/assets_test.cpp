/*
 * Tests reading asset files, the configuration path, and the stored prefix and arguments. File
 * tests run inside a temporary working directory, since readAsset takes relative paths. Unreadable
 * input is reported through the stream's fail state, but an absolute path throws.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>

#include "vexl/app.h"
#include "vexl/assets.h"

namespace fs = std::filesystem;

namespace {

// Runs each test in a fresh temporary working directory.
class InTempDir : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        // The process id keeps test programs running at the same time out of each other's folder.
        dir_ = fs::temp_directory_path() / ("vexl-assets-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    void TearDown() override {
        // The working directory is restored first, so that the folder is no longer in use when it
        // is removed.
        fs::current_path(previous_);
        fs::remove_all(dir_);
    }
    static void write(const std::string& name, const std::string& bytes) {
        // A bare file name has an empty parent path, which create_directories cannot take, so "."
        // stands in for it.
        fs::create_directories(fs::path(name).parent_path().empty() ? "." : fs::path(name).parent_path());
        std::ofstream(name, std::ios::binary) << bytes;
    }
    fs::path previous_;
    fs::path dir_;
};

} // namespace

TEST_F(InTempDir, ReadAssetReturnsTheBytesExactly) {
    const std::string bytes("a\0\xff", 3);
    write("data/a.xml", bytes);
    auto stream = vexl::readAsset("data/a.xml");
    ASSERT_TRUE(stream.good());
    EXPECT_EQ(stream.str(), bytes);
    std::string first;
    // None of the three bytes is whitespace, so a single extraction takes them all, NUL included.
    stream >> first;
    EXPECT_EQ(first, std::string("a\0\xff", 3)) << "the stream is positioned at its start";
}

// An empty file fails just like a missing one. "D:/a.xml" is no absolute path on POSIX, so it is
// flagged as missing instead of throwing.
TEST_F(InTempDir, ReadAssetFlagsMissingEmptyAndDirectories) {
    write("empty.txt", "");
    fs::create_directories("folder");
    for (const char* name : {"missing.xml", "empty.txt", "folder", "D:/a.xml"}) {
        auto stream = vexl::readAsset(name);
        EXPECT_TRUE(stream.fail()) << name;
        EXPECT_TRUE(stream.str().empty()) << name;
    }
}

TEST_F(InTempDir, ReadAssetFlagsANamedPipeWithoutWaitingForAWriter) {
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    // Opening a pipe for reading normally blocks until a writer appears. The read runs on its own
    // thread so the test can time out, and a stuck one must be released because the future's
    // destructor waits for it.
    auto reading = std::async(std::launch::async, [] { return vexl::readAsset("pipe").fail(); });
    if (reading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // Let the stuck open return so that the test can end.
        const int writer = ::open("pipe", O_WRONLY | O_NONBLOCK);
        ADD_FAILURE() << "readAsset waited for a writer";
        reading.wait();
        ::close(writer);
        return;
    }
    EXPECT_TRUE(reading.get());
}

TEST_F(InTempDir, ReadAssetRefusesAbsolutePaths) {
    try {
        vexl::readAsset("/data/a.xml");
        FAIL() << "expected an exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Do not pass absolute paths to vexl::readAsset.");
    }
}

// The path is fixed by the first successful call, so changing the variable later has no effect.
// setConfigPath still replaces it, and stores the text as given, without adding a slash.
TEST_F(InTempDir, ConfigPathIsBuiltOnceUnderXdgDataHome) {
    EXPECT_THROW(vexl::getConfigPath(), std::runtime_error) << "no App yet";
    const fs::path xdg = dir_ / "xdg";
    ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    vexl::App app("Game");
    EXPECT_EQ(vexl::getConfigPath(), xdg.string() + "/Game/");
    EXPECT_TRUE(fs::is_directory(xdg)) << "the application-data folder is created";
    ::setenv("XDG_DATA_HOME", (dir_ / "elsewhere").c_str(), 1);
    EXPECT_EQ(vexl::getConfigPath(), xdg.string() + "/Game/") << "computed once";
    vexl::setConfigPath("cfg");
    EXPECT_EQ(vexl::getConfigPath(), "cfg");
}

TEST(Assets, PrefixAndArguments) {
    EXPECT_EQ(vexl::getPrefix(), "");
    vexl::setPrefix("media/");
    EXPECT_EQ(vexl::getPrefix(), "media/");
    // Put back to empty because the prefix is shared by the whole process.
    vexl::setPrefix("");
    vexl::setArgs({"--one", "two"});
    EXPECT_EQ(vexl::getArgs(), (std::vector<std::string>{"--one", "two"}));
}
