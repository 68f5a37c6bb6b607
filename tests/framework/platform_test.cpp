/*
 * Checks the platform helpers against the machine the tests run on: font lookup, UTF-8 and UTF-16
 * conversion, paths, error notices and the video start-up. Tests that touch files work in
 * temporary folders named after the process id, and the lookup of the data folder is steered
 * through environment variables. Video start-up is tried in child processes that report back by
 * exit code and standard error.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "notice_queue.h"
#include "vexl/platform.h"
#include "vexl/window.h"

namespace fs = std::filesystem;

TEST(FontLookup, GenericFamiliesFindInstalledFiles) {
    // Arial need not be installed, so the lookup has to settle on some existing file for it as
    // well.
    for (const char* family : {"sans", "serif", "mono", "Arial"}) {
        const std::string path = vexl::getFontFileByName(family);
        EXPECT_TRUE(vexl::fileExists(path)) << family << " -> " << path;
    }
}

TEST(FontLookup, UnknownFamilyNeverThrowsAndIsCached) {
    std::string first;
    EXPECT_NO_THROW(first = vexl::getFontFileByName("No Such Family Zq"));
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(vexl::getFontFileByName("No Such Family Zq"), first);
}

TEST(Utf, RoundTripsTheBasicPlaneAndSurrogatePairs) {
    // The length is given because the text holds a NUL: 2 bytes for "Gr", 2 each for the two
    // umlaut-range letters, 2 for "e ", 3 for the euro sign, 1 for NUL and 1 for "x" make 13. The
    // literal is split before "e", which would otherwise be read as another hex digit of \x9F.
    const std::string text("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\0x", 13);
    const std::u16string wide = vexl::utf8ToUtf16(text);
    EXPECT_EQ(wide, (std::u16string{u'G', u'r', u'\u00FC', u'\u00DF', u'e', u' ', u'\u20AC', u'\0', u'x'}));
    EXPECT_EQ(vexl::utf16ToUtf8(wide), text);
    // Surrogate pairs convert in this direction only; the same four bytes are the first input that
    // the next test expects to be refused.
    EXPECT_EQ(vexl::utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(Utf, InvalidInputThrowsRangeErrors) {
    const std::string badUtf8[] = {
        "\xF0\x9F\x98\x80",  // above U+FFFF
        "\xC3",              // truncated
        "\x80",              // stray continuation
        "\xC0\xAF",          // overlong
        "\xED\xA0\x80",      // encoded surrogate
    };
    for (const auto& bytes : badUtf8) {
        try {
            vexl::utf8ToUtf16(bytes);
            // Reached only when nothing was thrown. ADD_FAILURE records the failure without
            // throwing, so the loop goes on to the remaining inputs.
            ADD_FAILURE() << "accepted " << testing::PrintToString(bytes);
        } catch (const std::range_error& e) {
            EXPECT_STREQ(e.what(), "wstring_convert::from_bytes");
        }
    }
    const std::u16string badUtf16[] = {std::u16string(1, u'\xD800'), std::u16string(1, u'\xDC00'),
                                       std::u16string{u'\xD800', u'a'}};
    for (const auto& units : badUtf16) {
        try {
            vexl::utf16ToUtf8(units);
            ADD_FAILURE() << "accepted an unpaired surrogate";
        } catch (const std::range_error& e) {
            EXPECT_STREQ(e.what(), "wstring_convert::to_bytes");
        }
    }
}

TEST(Paths, FileExistsOnlyForReadableRegularFiles) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("vexl-platform-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "f.txt") << "x";
    EXPECT_TRUE(vexl::fileExists((dir / "f.txt").string()));
    EXPECT_FALSE(vexl::fileExists(dir.string()));
    EXPECT_FALSE(vexl::fileExists((dir / "nope").string()));
    fs::remove_all(dir);
}

TEST(Paths, BinaryPathIsTheTestsFolder) {
    const std::string folder = vexl::getBinaryPath();
    ASSERT_FALSE(folder.empty());
    // The trailing slash lets a file name be appended directly.
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST(Paths, AppDataFollowsXdgThenHome) {
    const fs::path dir = fs::temp_directory_path() / ("vexl-appdata-" + std::to_string(::getpid()));
    ::setenv("XDG_DATA_HOME", (dir / "xdg/").c_str(), 1);
    // The variable was set with a trailing slash, which the result drops. The call also creates
    // the folder, along with dir above it, which nothing else has made so far.
    EXPECT_EQ(vexl::getAppDataPath(), (dir / "xdg").string());
    EXPECT_TRUE(fs::is_directory(dir / "xdg"));
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    ::setenv("HOME", (dir / "home").c_str(), 1);
    // A relative XDG_DATA_HOME is ignored, as the XDG rules ask, so the path is built from HOME.
    EXPECT_EQ(vexl::getAppDataPath(), (dir / "home/.local/share").string());
    EXPECT_TRUE(fs::is_directory(dir / "home/.local/share"));

    // A relative HOME counts as unset: the account's home folder serves.
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    const std::string previous = fs::current_path();
    // Relies on the calls above having created dir. From inside it, a HOME wrongly taken as
    // relative would leave "relative-home" there, which the check below would find.
    fs::current_path(dir);
    ::setenv("HOME", "relative-home", 1);
    EXPECT_EQ(vexl::getAppDataPath(), std::string(account->pw_dir) + "/.local/share");
    EXPECT_FALSE(fs::exists(dir / "relative-home"));
    // Steps out of dir again before remove_all deletes it.
    fs::current_path(previous);

    // A file where the folder belongs: the message names the folder and the reason.
    std::ofstream(dir / "file") << "x";
    ::setenv("XDG_DATA_HOME", (dir / "file").c_str(), 1);
    try {
        vexl::getAppDataPath();
        ADD_FAILURE() << "expected an error";
    } catch (const std::runtime_error& error) {
        const std::string prefix = "Couldn't make the per-user data folder " + (dir / "file").string() + ": ";
        EXPECT_EQ(std::string(error.what()).substr(0, prefix.size()), prefix);
        EXPECT_GT(std::string(error.what()).size(), prefix.size() + 3) << "the system's reason follows";
    }
    fs::remove_all(dir);
}

TEST(Dialog, ErrorMessageWritesToStandardErrorWithoutADialog) {
    ::setenv("ZANDRELO_NO_DIALOG", "1", 1);
    testing::internal::CaptureStderr();
    vexl::errorMessage("Couldn't load x.png");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Couldn't load x.png"), std::string::npos);
}

// The one box of errorNotice: repeats of a text shown or waiting add nothing,
// and what came while a box was up is shown whole in the next, in order.
TEST(Dialog, NoticesWaitForTheShownBoxAndRepeatsAddNothing) {
    vexl::NoticeQueue queue;
    EXPECT_TRUE(queue.add("Couldn't load the map a."));
    EXPECT_FALSE(queue.add("Couldn't load the map a.")) << "waiting already";
    // show() turns what is waiting into the shown text, which leaves the queue empty while the box
    // is up.
    EXPECT_EQ(queue.show(), "Couldn't load the map a.");
    EXPECT_FALSE(queue.waiting());
    for (int click = 0; click < 10; ++click) {
        EXPECT_FALSE(queue.add("Couldn't load the map a.")) << "shown";
    }
    EXPECT_FALSE(queue.waiting());
    EXPECT_TRUE(queue.add("Couldn't save to b."));
    EXPECT_TRUE(queue.add("Couldn't load the map c."));
    EXPECT_FALSE(queue.add("Couldn't save to b."));
    // Closing forgets only the shown text; the notices for b and c go on waiting. The text about
    // map a is thus new again and lines up behind them.
    queue.closed();
    EXPECT_TRUE(queue.add("Couldn't load the map a.")) << "its box was closed";
    EXPECT_EQ(queue.show(), "Couldn't save to b.\n\nCouldn't load the map c.\n\nCouldn't load the map a.");
    EXPECT_FALSE(queue.add("Couldn't load the map c.")) << "shown in the new box";
    EXPECT_FALSE(queue.waiting());
}

// In a process of its own (SDL starts once per process): the video start-up
// under the given environment, ending with 0 when a driver was taken, else with
// 1 and the refusal's text.
[[noreturn]] void startVideoWith(const std::vector<std::pair<const char*, const char*>>& environment) {
    for (const auto& [name, value] : environment) {
        // A null value removes the variable, which is not the same as setting it to an empty
        // string.
        if (value == nullptr) {
            unsetenv(name);
        } else {
            setenv(name, value, 1);
        }
    }
    try {
        vexl::initSdl();
    } catch (const vexl::NoDisplay& error) {
        std::fprintf(stderr, "%s\n", error.what());
        // _Exit ends the child without running static destructors or exit handlers, so they can't
        // alter the status.
        std::_Exit(1);
    }
    std::_Exit(0);
}

// Without a display SDL falls back to drivers that show nothing; the start-up
// refuses them, naming the cause, unless SDL_VIDEODRIVER asks for one by name.
TEST(NoDisplay, VideoWithoutADisplayIsRefusedUnlessADriverThatShowsNothingWasAskedFor) {
    // The threadsafe style starts the test program afresh for each EXPECT_EXIT, so no child
    // inherits threads or an SDL already started.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string advice = "; set DISPLAY or start the game from a desktop session.";
    EXPECT_EXIT(startVideoWith({{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", nullptr}}),
                ::testing::ExitedWithCode(1), "No display: set DISPLAY or start the game from a desktop session.");
    EXPECT_EXIT(startVideoWith({{"DISPLAY", ":4093"}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", nullptr}}),
                ::testing::ExitedWithCode(1), "No display: the X display \":4093\" cannot be opened" + advice);
    EXPECT_EXIT(startVideoWith({{"DISPLAY", nullptr}, {"SDL_VIDEODRIVER", "x11"}}), ::testing::ExitedWithCode(1),
                "No display: x11 not available" + advice);
    // With no display x11 fails, so "x11,offscreen" gets its driver from the second entry of the
    // list. The upper-case name shows that case doesn't matter.
    for (const char* asked : {"offscreen", "x11,offscreen", "OFFSCREEN"}) {
        EXPECT_EXIT(startVideoWith({{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", asked}}),
                    ::testing::ExitedWithCode(0), "")
            << asked;
    }
}
