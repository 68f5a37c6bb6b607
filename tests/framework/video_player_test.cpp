#include "ogg_files.h"
#include "test_clip.h"
#include "video_player_probe.h"

#include "vexl/app.h"
#include "vexl/assets.h"
#include "vexl/drawing_state.h"
#include "vexl/finally.h"
#include "vexl/opengl.h"
#include "vexl/video_player.h"
#include "vexl/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using vexl::VideoPlayer;
using zrvideo::test::TestClip;
using zrvideo::test::ycbcrFromRgb;
using Probe = vexl::detail::VideoPlayerProbe;

namespace {

// Polls until the condition holds; false after the limit.
bool waitUntil(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

constexpr int windowWidth = 320;
constexpr int windowHeight = 180;

using Rgb = std::array<int, 3>;

class VideoPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vexl::showWindow("video", windowWidth, windowHeight, false, {16, 9}, {16, 9}); }
    static void TearDownTestSuite() { vexl::destroyWindow(); }

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vexl-video-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        oldPrefix_ = vexl::getPrefix();
        vexl::setPrefix(dir_.string() + "/");
        vexl::setScaleFactor(1.0);
        vexl::resetMatrixState();
    }
    void TearDown() override {
        vexl::setPrefix(oldPrefix_);
        vexl::setScaleFactor(1.0);
        fs::remove_all(dir_);
    }

    void make(const std::string& name, const TestClip& clip) { zrvideo::test::writeTestClip(dir_ / name, clip); }
    std::function<double()> clock() {
        return [this] { return now_; };
    }

    // Clears, draws the player at the current clock time and reads the pixel
    // (x, y) pixels from the canvas centre, y down.
    Rgb drawAndRead(VideoPlayer& player, double now, int x = 0, int y = 0) {
        now_ = now;
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        player.draw();
        return read(x, y);
    }
    static Rgb read(int x, int y) {
        std::array<unsigned char, 4> pixel{};
        glReadPixels(windowWidth / 2 + x, windowHeight / 2 - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        return {pixel[0], pixel[1], pixel[2]};
    }
    // Index of a picture of the default test clip (grey levels 7 apart) from its shown red.
    static int pictureShown(const Rgb& rgb) { return int(std::lround(rgb[0] / (1.1643 * 7))); }

    double now_ = 0;
    fs::path dir_;
    std::string oldPrefix_;
};

void expectColour(const Rgb& got, const Rgb& want, const std::string& where) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(got[std::size_t(i)], want[std::size_t(i)], 14) << where << ", channel " << i;
    }
}

TEST_F(VideoPlayerTest, SlowDecoderShowsTheFirstPictureAndStartsAfterTwoAndAHalfSeconds) {
    TestClip clip;
    clip.seconds = 10.0; // sound beyond the pictures makes the file long enough
    make("clip.ogv", clip);
    std::vector<char> bytes(fs::file_size(dir_ / "clip.ogv"));
    std::ifstream(dir_ / "clip.ogv", std::ios::binary).read(bytes.data(), std::streamsize(bytes.size()));
    ASSERT_GT(bytes.size(), 3u * 8192u);

    // A pipe stands in for a slow disk: the decoder gets the first part, then
    // waits until the test lets the rest through.
    ASSERT_EQ(mkfifo((dir_ / "slow.ogv").c_str(), 0600), 0);
    std::promise<void> release;
    std::thread writer([&, released = release.get_future()]() mutable {
        std::ofstream pipe(dir_ / "slow.ogv", std::ios::binary);
        std::size_t first = bytes.size() - 8192;
        pipe.write(bytes.data(), std::streamsize(first)).flush();
        // Bounded, so that a failing player, whose decoder is blocked on this
        // pipe, still gets to the end of its file.
        released.wait_for(std::chrono::seconds(20));
        pipe.write(bytes.data() + first, std::streamsize(bytes.size() - first));
    });
    bool released = false;
    auto letThrough = [&] {
        if (!released) {
            released = true;
            release.set_value();
            writer.join();
        }
    };
    vexl::Finally finishWriting(letThrough);

    {
        VideoPlayer player("slow.ogv", clock());
        EXPECT_EQ(player.getWidth(), 64);
        EXPECT_EQ(player.getHeight(), 48);
        EXPECT_EQ(pictureShown(drawAndRead(player, 0.0)), 0);
        EXPECT_EQ(pictureShown(drawAndRead(player, 1.0)), 0) << "started early";
        EXPECT_EQ(pictureShown(drawAndRead(player, 2.5)), 0) << "started early";
        EXPECT_EQ(pictureShown(drawAndRead(player, 2.6)), 0) << "starts here, at its first picture";
        EXPECT_EQ(pictureShown(drawAndRead(player, 3.15)), 5);
        EXPECT_FALSE(player.finished());

        letThrough();
        // The decoder finishes once the sound beyond what waits on the source has been taken,
        // which takes as long as it plays.
        double t = 3.15;
        EXPECT_TRUE(waitUntil([&] {
            t += 0.01;
            drawAndRead(player, t);
            return player.finished();
        }));
        EXPECT_EQ(pictureShown(drawAndRead(player, t + 1.0)), 29) << "the last picture stays";
    }
}

TEST_F(VideoPlayerTest, StartsAtOnceWhenTheDecoderHasFinished) {
    TestClip clip;
    clip.frames = 5;
    clip.seconds = 0.5;
    make("short.ogv", clip);
    VideoPlayer player("short.ogv", clock());
    ASSERT_TRUE(waitUntil([&] { return Probe::decoderDone(player); }));
    EXPECT_EQ(pictureShown(drawAndRead(player, 0.0)), 0);
    EXPECT_EQ(pictureShown(drawAndRead(player, 0.35)), 3);
}

TEST_F(VideoPlayerTest, StartsWithAFullQueueAndDropsLatePicturesAfterAStall) {
    TestClip clip;
    clip.width = 16;
    clip.height = 16;
    clip.frames = 200;
    clip.seconds = 20.0;
    clip.channels = 1;
    make("long.ogv", clip);
    VideoPlayer player("long.ogv", clock());
    ASSERT_TRUE(waitUntil([&] { return Probe::queuedFrames(player) == 150; }));
    EXPECT_EQ(pictureShown(drawAndRead(player, 0.0)), 0);
    EXPECT_EQ(pictureShown(drawAndRead(player, 0.0)), 0);
    // Stalled for a second: pictures 1 to 9 are late by a frame time or more.
    EXPECT_EQ(pictureShown(drawAndRead(player, 1.05)), 10);
    EXPECT_EQ(pictureShown(drawAndRead(player, 1.12)), 11);
    EXPECT_EQ(pictureShown(drawAndRead(player, 1.17)), 11) << "picture 12 is not due";
}

TEST_F(VideoPlayerTest, ColoursAndSizeComeOutRightForAnyWidth) {
    struct Case {
        int width, height;
        double scale;
    };
    const Rgb red{220, 40, 40};
    const Rgb blue{40, 60, 200};
    for (Case c : {Case{64, 48, 1.0}, Case{66, 50, 1.0}, Case{35, 21, 1.0}, Case{64, 48, 2.0}}) {
        std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.scale);
        SCOPED_TRACE(name);
        TestClip clip;
        clip.width = c.width;
        clip.height = c.height;
        clip.frames = 2;
        clip.channels = 0;
        clip.colour = [&](int) { return ycbcrFromRgb(red[0], red[1], red[2]); };
        clip.rightColour = [&](int) { return ycbcrFromRgb(blue[0], blue[1], blue[2]); };
        make("colours.ogv", clip);
        vexl::setScaleFactor(c.scale);
        VideoPlayer player("colours.ogv", clock());
        drawAndRead(player, 0.0);

        // Quarter columns at the top, middle and bottom rows: rows that are
        // packed wrongly would shear the halves.
        const int quarter = int(c.width * c.scale / 4);
        const int halfHeight = int(c.height * c.scale / 2);
        for (int y : {-halfHeight + 1, 0, halfHeight - 2}) {
            expectColour(read(-quarter, y), red, "left, row " + std::to_string(y));
            expectColour(read(quarter, y), blue, "right, row " + std::to_string(y));
        }
        // The quad covers exactly the picture's pixels times the scale factor
        // (checked where its edges fall between pixels).
        const int scaledWidth = int(std::lround(c.width * c.scale));
        const int scaledHeight = int(std::lround(c.height * c.scale));
        if (scaledWidth % 2 == 0 && scaledHeight % 2 == 0) {
            const Rgb white{255, 255, 255};
            EXPECT_EQ(read(-scaledWidth / 2 - 1, 0), white);
            EXPECT_EQ(read(scaledWidth / 2, 0), white);
            EXPECT_EQ(read(0, -scaledHeight / 2 - 1), white);
            EXPECT_EQ(read(0, scaledHeight / 2), white);
            EXPECT_NE(read(-scaledWidth / 2, 0), white);
            EXPECT_NE(read(scaledWidth / 2 - 1, 0), white);
            EXPECT_NE(read(0, -scaledHeight / 2), white);
            EXPECT_NE(read(0, scaledHeight / 2 - 1), white);
        }
    }
}

TEST_F(VideoPlayerTest, ClipWithoutSoundPlaysToTheEnd) {
    TestClip clip;
    clip.frames = 10;
    clip.channels = 0;
    make("silent.ogv", clip);
    VideoPlayer player("silent.ogv", clock());
    double t = 0;
    for (int i = 0; i < 1000 && !player.finished(); ++i) {
        drawAndRead(player, t);
        t += 0.05;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(player.finished());
    EXPECT_EQ(pictureShown(drawAndRead(player, t + 1.0)), 9);
}

TEST_F(VideoPlayerTest, ClipWithoutSoundWaitsForNoMorePicturesThanTheFirst) {
    TestClip clip;
    clip.frames = 400;
    clip.channels = 0;
    clip.pagePerPicture = true;
    make("silent.ogv", clip);
    std::vector<char> bytes(fs::file_size(dir_ / "silent.ogv"));
    std::ifstream(dir_ / "silent.ogv", std::ios::binary).read(bytes.data(), std::streamsize(bytes.size()));
    ASSERT_GT(bytes.size(), 20000u);

    // About a hundred pictures arrive (fewer than fill the queue), the rest only
    // once the player exists, or after a bound, so that a player that waits
    // for them still gets them.
    ASSERT_EQ(mkfifo((dir_ / "slow.ogv").c_str(), 0600), 0);
    std::promise<void> constructed;
    bool waited = false;
    std::thread writer([&, made = constructed.get_future()] {
        std::ofstream pipe(dir_ / "slow.ogv", std::ios::binary);
        const std::size_t first = 10000;
        pipe.write(bytes.data(), std::streamsize(first)).flush();
        waited = made.wait_for(std::chrono::seconds(20)) != std::future_status::ready;
        pipe.write(bytes.data() + first, std::streamsize(bytes.size() - first));
    });
    bool released = false;
    auto letThrough = [&] {
        if (!released) {
            released = true;
            constructed.set_value();
            writer.join();
        }
    };
    vexl::Finally finishWriting(letThrough);

    VideoPlayer player("slow.ogv", clock());
    letThrough();
    EXPECT_FALSE(waited) << "the constructor waited for sound that cannot come";
    EXPECT_EQ(player.getWidth(), 64);
}

// Surround sound plays, mixed to stereo by the decoder.
TEST_F(VideoPlayerTest, SurroundSoundPlaysToTheEnd) {
    TestClip surround;
    surround.channels = 6;
    surround.frames = 5;
    surround.seconds = 0.5;
    make("surround.ogv", surround);
    VideoPlayer player("surround.ogv", clock());
    double t = 0;
    EXPECT_TRUE(waitUntil([&] {
        t += 0.01;
        drawAndRead(player, t);
        return player.finished();
    }));
    EXPECT_EQ(pictureShown(drawAndRead(player, t + 1.0)), 4);
}

TEST_F(VideoPlayerTest, ClipsThatCannotPlayThrowTheirMessages) {
    auto message = [&](const std::string& name) -> std::string {
        try {
            VideoPlayer player(name, clock());
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "no error";
    };
    EXPECT_EQ(message("missing.ogv"), "Failed to start decoding missing.ogv!");

    std::ofstream(dir_ / "noise.ogv") << std::string(5000, 'z');
    EXPECT_EQ(message("noise.ogv"), "Failed to start decoding noise.ogv!");

    TestClip soundOnly;
    soundOnly.frames = 0;
    make("sound.ogg", soundOnly);
    EXPECT_EQ(message("sound.ogg"), "Failed to start decoding sound.ogg!");
    // Longer than the decoder holds ahead: the wait for a picture ends all the same.
    soundOnly.seconds = 30.0;
    soundOnly.level = 0.0f;
    make("long_sound.ogg", soundOnly);
    EXPECT_EQ(message("long_sound.ogg"), "Failed to start decoding long_sound.ogg!");

    // Vorbis orders up to 8 channels; beyond, there is nothing to mix them by.
    TestClip surround;
    surround.channels = 9;
    make("surround.ogv", surround);
    EXPECT_EQ(message("surround.ogv"), "Unsupported number of channels (surround.ogv).");
    // A rate its header may claim but OpenAL cannot play.
    make("rate.ogv", TestClip{});
    testsounds::setVorbisRate((dir_ / "rate.ogv").string(), 0x80000000u);
    EXPECT_EQ(message("rate.ogv"), "Unsupported sample rate (rate.ogv).");

    // An endless stream with no page in it: the reader gives up after a bounded length.
    fs::create_symlink("/dev/zero", dir_ / "endless.ogv");
    EXPECT_EQ(message("endless.ogv"), "Failed to start decoding endless.ogv!");

    // A picture larger than the decoder takes: refused from its header.
    zrvideo::test::writeDeclaredSizeClip(dir_ / "huge.ogv", 8192, 8192, 150);
    EXPECT_EQ(message("huge.ogv"), "Failed to start decoding huge.ogv!");
}

// A stream that trickles in without a picture holds the constructor's wait; a
// quit signal or a close of the window ends it, and the player, with nothing
// to show, is finished. The close is left for the window to read.
TEST_F(VideoPlayerTest, AQuitSignalOrAWindowCloseEndsTheWaitForTheFirstPicture) {
    ASSERT_EQ(mkfifo((dir_ / "slow.ogv").c_str(), 0600), 0);
    std::atomic<bool> done{false};
    // The writer's last write meets a closed pipe.
    const auto previousHandler = std::signal(SIGPIPE, SIG_IGN);
    std::thread writer([&] {
        // Opened anew for each player: a player's end closes the pipe.
        while (!done) {
            std::ofstream pipe(dir_ / "slow.ogv", std::ios::binary);
            const std::string zeros(1024, '\0');
            while (!done && pipe.write(zeros.data(), std::streamsize(zeros.size())).flush()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
    });
    const vexl::Finally stopWriting([&] {
        done = true;
        // A writer waiting for a reader gets one that ends at once.
        const int reader = open((dir_ / "slow.ogv").c_str(), O_RDONLY | O_NONBLOCK);
        writer.join();
        close(reader);
        std::signal(SIGPIPE, previousHandler);
    });

    const auto closeWindow = [] {
        SDL_Event close{};
        close.type = SDL_QUIT;
        SDL_PushEvent(&close);
    };
    const auto signal = [] { kill(getpid(), SIGTERM); };
    // The signal first: the close stays queued.
    for (const auto& [name, ask] : {std::pair{"signal", std::function<void()>(signal)},
                                    std::pair{"window close", std::function<void()>(closeWindow)}}) {
        SCOPED_TRACE(name);
        const std::function<void()>& askToQuit = ask;
        vexl::App app("video quit test"); // takes the signal, and forgets it when gone
        std::promise<std::chrono::steady_clock::time_point> asked;
        std::thread asker([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            asked.set_value(std::chrono::steady_clock::now());
            askToQuit();
        });
        std::optional<VideoPlayer> player;
        EXPECT_NO_THROW(player.emplace("slow.ogv", clock())) << "the stream ended before the quit";
        const auto returned = std::chrono::steady_clock::now();
        asker.join();
        ASSERT_TRUE(player.has_value());
        const auto took = std::chrono::duration<double>(returned - asked.get_future().get()).count();
        std::cout << name << ": the wait ended " << took * 1e3 << " ms after it\n";
        // Room for a busy machine; a wait the quit did not end lasts until
        // the stream's limit or forever.
        EXPECT_LT(took, 5.0);
        EXPECT_TRUE(player->finished());
        EXPECT_EQ(player->getWidth(), 0);
        EXPECT_EQ(drawAndRead(*player, 1.0), (Rgb{255, 255, 255})) << "drew with nothing to show";
        player.reset(); // stops the decoder and closes the pipe
    }
    SDL_PumpEvents();
    EXPECT_EQ(SDL_HasEvent(SDL_QUIT), SDL_TRUE) << "the close was taken from the window";
    SDL_FlushEvent(SDL_QUIT);
}

} // namespace
