#include "test_clip.h"

#include <zrvideo/decoder.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using zrvideo::AudioPacket;
using zrvideo::Decoder;
using zrvideo::FrameFormat;
using zrvideo::VideoFrame;
using zrvideo::test::TestClip;
using zrvideo::test::writeTestClip;

namespace {

// Seconds since the time point. A stop, a start or a destructor that does not
// wait for a stream ends within milliseconds; one that waits for it, never.
// The bound leaves room for a busy machine.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
constexpr double kAtOnce = 5.0;

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(120)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

struct Decoded {
    std::vector<std::unique_ptr<VideoFrame>> frames;
    std::vector<std::unique_ptr<AudioPacket>> packets;
};

// Drains a decoder the way a player does, until it reports the end.
Decoded drain(Decoder& decoder) {
    Decoded out;
    EXPECT_TRUE(waitUntil([&] {
        while (auto frame = decoder.takeFrame()) {
            out.frames.push_back(std::move(frame));
        }
        while (auto packet = decoder.takePacket()) {
            out.packets.push_back(std::move(packet));
        }
        return !decoder.isDecoding();
    }));
    return out;
}

class DecoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zrvideo-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string make(const std::string& name, const TestClip& clip) {
        fs::path path = dir_ / name;
        writeTestClip(path, clip);
        return path.string();
    }

    fs::path dir_;
};

TEST_F(DecoderTest, FramesCarryTimesFpsSizeAndTheirPictures) {
    TestClip clip;
    auto decoder = Decoder::start(make("clip.ogv", clip), 150, FrameFormat::Yuv420Planar);
    ASSERT_NE(decoder, nullptr);
    Decoded out = drain(*decoder);

    ASSERT_EQ(out.frames.size(), 30u);
    for (int i = 0; i < 30; ++i) {
        const VideoFrame& frame = *out.frames[std::size_t(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(frame.playMs, std::uint32_t(i * 100));
        EXPECT_DOUBLE_EQ(frame.fps, 10.0);
        EXPECT_EQ(frame.width, 64u);
        EXPECT_EQ(frame.height, 48u);
        ASSERT_EQ(frame.pixels.size(), 64u * 48u * 3u / 2u);
        auto expected = clip.colour(i);
        // Lossy coding of a flat picture stays within a few steps.
        EXPECT_NEAR(frame.pixels[0], expected[0], 3);
        EXPECT_NEAR(frame.pixels[64 * 48 - 1], expected[0], 3);
        EXPECT_NEAR(frame.pixels[64 * 48], 128, 3);
        EXPECT_NEAR(frame.pixels.back(), 128, 3);
    }
}

TEST_F(DecoderTest, PlanesAreCroppedToThePicture) {
    struct Case {
        int width, height;
    };
    // Widths and heights off the 16-pixel grid, odd ones included.
    for (Case size : {Case{64, 48}, Case{66, 50}, Case{35, 21}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        TestClip clip;
        clip.width = size.width;
        clip.height = size.height;
        clip.frames = 2;
        clip.channels = 0;
        // Red: distinct values in all three planes, so a plane read from the
        // wrong place or the padding shows.
        clip.colour = [](int) { return zrvideo::test::ycbcrFromRgb(220, 40, 40); };
        auto decoder = Decoder::start(make("size.ogv", clip), 150, FrameFormat::Yuv420Planar);
        ASSERT_NE(decoder, nullptr);
        Decoded out = drain(*decoder);
        ASSERT_EQ(out.frames.size(), 2u);
        const VideoFrame& frame = *out.frames[0];
        std::size_t luma = std::size_t(size.width) * size.height;
        std::size_t chroma = std::size_t(size.width / 2) * (size.height / 2);
        ASSERT_EQ(frame.width, std::uint32_t(size.width));
        ASSERT_EQ(frame.height, std::uint32_t(size.height));
        ASSERT_EQ(frame.pixels.size(), luma + 2 * chroma);
        auto expected = clip.colour(0);
        for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
            int plane = i < luma ? 0 : (i < luma + chroma ? 1 : 2);
            ASSERT_NEAR(frame.pixels[i], expected[std::size_t(plane)], 4) << "byte " << i << " of plane " << plane;
        }
    }
}

// A picture set off by an even or an odd number of columns in its coded frame:
// each output sample, luma and chroma, comes from under its own picture
// column. The halves meet at the frame's middle, on a block edge, so the
// coding keeps them flat and every sample is checked.
TEST_F(DecoderTest, EachSampleComesFromUnderItsPictureColumn) {
    for (int width : {56, 58}) {  // in a frame 64 wide: 4 or 3 columns to the left
        SCOPED_TRACE(width);
        TestClip clip;
        clip.width = width;
        clip.height = 32;
        clip.frames = 1;
        clip.channels = 0;
        const auto red = zrvideo::test::ycbcrFromRgb(220, 40, 40);
        const auto blue = zrvideo::test::ycbcrFromRgb(40, 60, 200);
        clip.colour = [&](int) { return red; };
        clip.rightColour = [&](int) { return blue; };
        auto decoder = Decoder::start(make("offset.ogv", clip), 150, FrameFormat::Yuv420Planar);
        ASSERT_NE(decoder, nullptr);
        Decoded out = drain(*decoder);
        ASSERT_EQ(out.frames.size(), 1u);
        const std::vector<std::uint8_t>& pixels = out.frames[0]->pixels;
        const int left = (64 - width) / 2;
        const int chromaWidth = width / 2;
        ASSERT_EQ(pixels.size(), std::size_t(width * 32 + 2 * chromaWidth * 16));
        for (int x = 0; x < width; ++x) {
            const auto& colour = left + x < 32 ? red : blue;
            ASSERT_NEAR(pixels[std::size_t(5 * width + x)], colour[0], 4) << "luma column " << x;
        }
        for (int plane = 1; plane <= 2; ++plane) {
            const std::size_t start = std::size_t(width * 32 + (plane - 1) * chromaWidth * 16 + 5 * chromaWidth);
            for (int x = 0; x < chromaWidth; ++x) {
                // Sample x sits over luma column left + 2x of the frame.
                const auto& colour = left + 2 * x < 32 ? red : blue;
                ASSERT_NEAR(pixels[start + std::size_t(x)], colour[std::size_t(plane)], 4)
                    << "plane " << plane << ", column " << x;
            }
        }
    }
}

TEST_F(DecoderTest, SoundComesAsInterleavedFloatPackets) {
    struct Case {
        int channels, rate;
    };
    for (Case format : {Case{2, 22050}, Case{1, 44100}}) {
        SCOPED_TRACE(format.channels);
        TestClip clip;
        clip.channels = format.channels;
        clip.rate = format.rate;
        auto decoder = Decoder::start(make("sound.ogv", clip), 150, FrameFormat::Yuv420Planar);
        ASSERT_NE(decoder, nullptr);
        Decoded out = drain(*decoder);
        ASSERT_FALSE(out.packets.empty());
        long total = 0;
        float peak = 0;
        for (const auto& packet : out.packets) {
            EXPECT_EQ(packet->channels, format.channels);
            EXPECT_EQ(packet->rate, format.rate);
            ASSERT_GT(packet->frames, 0);
            ASSERT_EQ(packet->samples.size(), std::size_t(packet->frames) * std::size_t(format.channels));
            total += packet->frames;
            for (float sample : packet->samples) {
                peak = std::max(peak, std::abs(sample));
            }
        }
        EXPECT_NEAR(double(total), 3.0 * format.rate, 2048);
        EXPECT_GT(peak, 0.3f);
        EXPECT_LT(peak, 1.0f);
    }
}

// Vorbis orders up to 8 channels: they come mixed to stereo, each on its side.
TEST_F(DecoderTest, SurroundSoundComesMixedToStereo) {
    enum Side { Left, Right, Neither };
    struct Case {
        int channels;
        int sounding;
        Side side;
    };
    for (Case c : {Case{6, 0, Left}, Case{6, 2, Right}, Case{6, 5, Neither}, Case{3, 0, Left}, Case{8, 6, Right}}) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, " + std::to_string(c.sounding) + " sounding");
        TestClip clip;
        clip.frames = 2;
        clip.seconds = 1.0;
        clip.channels = c.channels;
        clip.soundingChannel = c.sounding;
        auto decoder = Decoder::start(make("surround.ogv", clip), 150, FrameFormat::Yuv420Planar);
        ASSERT_NE(decoder, nullptr);
        Decoded out = drain(*decoder);
        ASSERT_FALSE(out.packets.empty());
        double energy[2] = {0, 0};
        long frames = 0;
        for (const auto& packet : out.packets) {
            ASSERT_EQ(packet->channels, 2);
            ASSERT_EQ(packet->samples.size(), std::size_t(packet->frames) * 2);
            frames += packet->frames;
            for (std::size_t i = 0; i < packet->samples.size(); ++i) {
                energy[i % 2] += double(packet->samples[i]) * packet->samples[i];
            }
        }
        EXPECT_NEAR(double(frames), double(clip.rate), 2048);
        const double audible = 0.001 * double(frames); // a mean level of about 0.03
        EXPECT_EQ(energy[0] > audible, c.side == Left) << energy[0] / audible;
        EXPECT_EQ(energy[1] > audible, c.side == Right) << energy[1] / audible;
    }

    // Beyond 8 channels the order is undefined: they come as they are, for the player to refuse.
    TestClip nine;
    nine.frames = 2;
    nine.seconds = 0.2;
    nine.channels = 9;
    auto decoder = Decoder::start(make("nine.ogv", nine), 150, FrameFormat::Yuv420Planar);
    ASSERT_NE(decoder, nullptr);
    Decoded out = drain(*decoder);
    ASSERT_FALSE(out.packets.empty());
    EXPECT_EQ(out.packets[0]->channels, 9);
}

// Sound the player has not taken holds the reading back a few seconds ahead of the
// pictures, as a full picture queue does, with or without pictures; all of it still comes.
TEST_F(DecoderTest, SoundWaitsAFewSecondsAheadOfThePictures) {
    for (int pictures : {2, 0}) {
        SCOPED_TRACE(std::to_string(pictures) + " pictures");
        TestClip clip;
        clip.frames = pictures;
        clip.seconds = 60.0;
        clip.level = 0.0f;
        const auto queuedSeconds = [](Decoder& decoder) {
            double seconds = 0;
            while (auto packet = decoder.takePacket()) {
                seconds += packet->seconds();
            }
            return seconds;
        };

        auto decoder = Decoder::start(make("long.ogv", clip), 150, FrameFormat::Yuv420Planar);
        ASSERT_NE(decoder, nullptr);
        ASSERT_TRUE(waitUntil([&] { return decoder->waiting(); }));
        EXPECT_FALSE(decoder->threadDone());
        std::unique_ptr<VideoFrame> first = decoder->takeFrame();
        EXPECT_EQ(first != nullptr, pictures > 0);
        decoder->stop(); // what is queued stays
        const double held = queuedSeconds(*decoder);
        // The bound, the queued pictures (a tenth of a second each) and the packet that reached it.
        EXPECT_GE(held, Decoder::maxSoundAheadSeconds);
        EXPECT_LE(held, Decoder::maxSoundAheadSeconds + 0.1 * pictures + 0.1);

        decoder = Decoder::start(make("long.ogv", clip), 150, FrameFormat::Yuv420Planar);
        ASSERT_NE(decoder, nullptr);
        Decoded out = drain(*decoder);
        double total = 0;
        for (const auto& packet : out.packets) {
            total += packet->seconds();
        }
        EXPECT_NEAR(total, 60.0, 0.1);
        EXPECT_EQ(out.frames.size(), std::size_t(pictures));
    }
}

TEST_F(DecoderTest, ClipsWithOneStreamOnly) {
    TestClip videoOnly;
    videoOnly.channels = 0;
    TestClip soundOnly;
    soundOnly.frames = 0;

    auto decoder = Decoder::start(make("video.ogv", videoOnly), 150, FrameFormat::Yuv420Planar);
    ASSERT_NE(decoder, nullptr);
    Decoded out = drain(*decoder);
    EXPECT_EQ(out.frames.size(), 30u);
    EXPECT_TRUE(out.packets.empty());
    EXPECT_FALSE(decoder->hasSound());

    decoder = Decoder::start(make("sound.ogg", soundOnly), 150, FrameFormat::Yuv420Planar);
    ASSERT_NE(decoder, nullptr);
    out = drain(*decoder);
    EXPECT_TRUE(out.frames.empty());
    EXPECT_FALSE(out.packets.empty());
    EXPECT_TRUE(decoder->hasSound());
}

TEST_F(DecoderTest, ZeroLengthPacketRepeatsThePreviousPicture) {
    TestClip clip;
    clip.frames = 6;
    clip.duplicateAfter = 2;
    clip.duplicates = 2;
    clip.channels = 0;
    auto decoder = Decoder::start(make("dup.ogv", clip), 150, FrameFormat::Yuv420Planar);
    ASSERT_NE(decoder, nullptr);
    Decoded out = drain(*decoder);

    ASSERT_EQ(out.frames.size(), 8u);
    for (std::size_t i = 0; i < out.frames.size(); ++i) {
        EXPECT_EQ(out.frames[i]->playMs, i * 100) << i;
    }
    EXPECT_EQ(out.frames[3]->pixels, out.frames[2]->pixels);
    EXPECT_EQ(out.frames[4]->pixels, out.frames[2]->pixels);
    EXPECT_NEAR(out.frames[5]->pixels[0], clip.colour(3)[0], 3);
}

TEST_F(DecoderTest, FrameQueueStopsAtItsCap) {
    TestClip clip;
    clip.width = 16;
    clip.height = 16;
    clip.fps = 50;
    clip.frames = 200;
    clip.seconds = 4.0;
    auto decoder = Decoder::start(make("long.ogv", clip), 150, FrameFormat::Yuv420Planar);
    ASSERT_NE(decoder, nullptr);

    ASSERT_TRUE(waitUntil([&] { return decoder->queuedFrames() == 150; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(decoder->queuedFrames(), 150u);
    EXPECT_FALSE(decoder->threadDone());
    EXPECT_TRUE(decoder->isDecoding());

    // Taking a frame makes room for exactly one more.
    auto first = decoder->takeFrame();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->playMs, 0u);
    ASSERT_TRUE(waitUntil([&] { return decoder->queuedFrames() == 150; }));
    auto second = decoder->takeFrame();
    EXPECT_EQ(second->playMs, 20u);

    Decoded rest = drain(*decoder);
    EXPECT_EQ(rest.frames.size(), 198u);
    EXPECT_TRUE(decoder->threadDone());
}

TEST_F(DecoderTest, DecodingEndsOnlyWhenBothQueuesAreEmpty) {
    TestClip clip;
    clip.frames = 5;
    clip.seconds = 0.5;
    auto decoder = Decoder::start(make("short.ogv", clip), 150, FrameFormat::Yuv420Planar);
    ASSERT_NE(decoder, nullptr);
    ASSERT_TRUE(waitUntil([&] { return decoder->threadDone(); }));

    EXPECT_TRUE(decoder->isDecoding());
    while (decoder->takeFrame()) {
    }
    EXPECT_TRUE(decoder->isDecoding()) << "sound is still queued";
    auto packet = decoder->takePacket();
    ASSERT_NE(packet, nullptr);
    while (decoder->takePacket()) {
    }
    // The packet in hand does not count.
    EXPECT_FALSE(decoder->isDecoding());
    EXPECT_EQ(decoder->takeFrame(), nullptr);
    EXPECT_EQ(decoder->takePacket(), nullptr);
}

TEST_F(DecoderTest, StopJoinsAWaitingWorker) {
    TestClip clip;
    clip.frames = 40;
    auto decoder = Decoder::start(make("clip.ogv", clip), 2, FrameFormat::Yuv420Planar);
    ASSERT_NE(decoder, nullptr);
    ASSERT_TRUE(waitUntil([&] { return decoder->queuedFrames() == 2; }));
    EXPECT_FALSE(decoder->threadDone());

    decoder->stop();
    EXPECT_TRUE(decoder->threadDone());
    EXPECT_EQ(decoder->queuedFrames(), 2u);
    decoder->stop();
    // Destroying it with items still queued frees them.
    decoder.reset();

    auto busy = Decoder::start(make("again.ogv", clip), 150, FrameFormat::Yuv420Planar);
    ASSERT_NE(busy, nullptr);
    busy.reset();  // destroyed while decoding
}

TEST_F(DecoderTest, UnreadableOrBrokenFiles) {
    EXPECT_EQ(Decoder::start((dir_ / "missing.ogv").string(), 150, FrameFormat::Yuv420Planar), nullptr);

    // Not Ogg at all: the worker ends with nothing queued.
    std::ofstream(dir_ / "noise.ogv") << std::string(20000, 'x');
    auto decoder = Decoder::start((dir_ / "noise.ogv").string(), 150, FrameFormat::Yuv420Planar);
    ASSERT_NE(decoder, nullptr);
    Decoded out = drain(*decoder);
    EXPECT_TRUE(out.frames.empty());
    EXPECT_TRUE(out.packets.empty());

    // Cut short: what was complete comes out, then the worker ends.
    TestClip clip;
    std::string whole = make("whole.ogv", clip);
    std::vector<char> bytes(fs::file_size(whole));
    std::ifstream(whole, std::ios::binary).read(bytes.data(), std::streamsize(bytes.size()));
    for (std::size_t keep : {bytes.size() / 2, std::size_t(300)}) {
        SCOPED_TRACE(keep);
        std::ofstream(dir_ / "cut.ogv", std::ios::binary).write(bytes.data(), std::streamsize(keep));
        decoder = Decoder::start((dir_ / "cut.ogv").string(), 150, FrameFormat::Yuv420Planar);
        ASSERT_NE(decoder, nullptr);
        out = drain(*decoder);
        EXPECT_LT(out.frames.size(), 30u);
        EXPECT_TRUE(decoder->threadDone());
    }
}

// Peak memory of the process so far, in kilobytes.
long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The picture size comes from a few bytes of header: one larger than the
// bound is refused there, before the decoder makes its buffers, so a tiny
// file cannot make the worker allocate (or fill a queue with) gigabytes.
TEST_F(DecoderTest, PicturesLargerThanTheBoundAreRefusedFromTheirHeader) {
    struct Case {
        std::uint32_t width, height;
        bool taken;
    };
    const Case cases[] = {
        {8192, 8192, false},   // 100 MB a picture, 15 GB a full queue
        {65520, 65520, false}, // the largest Theora's 16-bit block counts allow in practice
        {1920, 1088, true},    // the pixel bound itself
        {1936, 1088, false},
        {2048, 16, true},      // the side bound itself
        {2064, 16, false},
        {16, 2064, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const fs::path path = dir_ / "declared.ogv";
        zrvideo::test::writeDeclaredSizeClip(path, c.width, c.height, c.taken ? 3 : 150);
        const long peakBefore = peakKilobytes();
        auto decoder = Decoder::start(path.string(), 150, FrameFormat::Yuv420Planar);
        ASSERT_NE(decoder, nullptr);
        if (c.taken) {
            Decoded out = drain(*decoder);
            ASSERT_EQ(out.frames.size(), 3u);
            EXPECT_EQ(out.frames[0]->width, c.width);
            EXPECT_EQ(out.frames[0]->height, c.height);
            continue;
        }
        // Refused at once (tens of milliseconds); the limit leaves room for a loaded machine.
        EXPECT_TRUE(waitUntil([&] { return decoder->threadDone(); }, std::chrono::seconds(10)));
        EXPECT_EQ(decoder->queuedFrames(), 0u);
        EXPECT_FALSE(decoder->isDecoding());
        // Room for the sanitizers' own bookkeeping; one such picture alone is 100 MB or more.
        EXPECT_LT(peakKilobytes() - peakBefore, 32 * 1024);
    }
}

// A stream with no Ogg page in it, however long, ends the decoding after a
// bounded length with nothing decoded.
TEST_F(DecoderTest, AnEndlessStreamWithoutAPageEndsWithNothing) {
    auto decoder = Decoder::start("/dev/zero", 150, FrameFormat::Yuv420Planar);
    ASSERT_NE(decoder, nullptr);
    ASSERT_TRUE(waitUntil([&] { return decoder->threadDone(); }, std::chrono::seconds(20)));
    EXPECT_FALSE(decoder->isDecoding());
    EXPECT_FALSE(decoder->hasSound());

    // The same after the headers: a clip whose pages give way to zeros.
    TestClip clip;
    clip.channels = 0;
    std::string whole = make("clip.ogv", clip);
    std::ofstream(whole, std::ios::binary | std::ios::app) << std::string(3 << 20, '\0');
    decoder = Decoder::start(whole, 150, FrameFormat::Yuv420Planar);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(drain(*decoder).frames.size(), 30u);
}

// A stream that trickles in without a page (a slow disk, a pipe) holds the
// search for the headers; a stop ends it at the next read.
TEST_F(DecoderTest, StopEndsTheSearchForTheHeadersOfASlowStream) {
    const fs::path pipe = dir_ / "slow.ogv";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::atomic<bool> done{false};
    // The writer's last write meets a closed pipe.
    const auto previousHandler = std::signal(SIGPIPE, SIG_IGN);
    std::thread writer([&] {
        std::ofstream out(pipe, std::ios::binary);
        const std::string zeros(1024, '\0');
        while (!done && out.write(zeros.data(), std::streamsize(zeros.size())).flush()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    auto decoder = Decoder::start(pipe.string(), 150, FrameFormat::Yuv420Planar);
    ASSERT_NE(decoder, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(decoder->threadDone()) << "the slow stream ended early";
    const auto stopped = std::chrono::steady_clock::now();
    decoder->stop();
    EXPECT_LT(secondsSince(stopped), kAtOnce);
    EXPECT_TRUE(decoder->threadDone());
    done = true;
    decoder.reset(); // closes the pipe: the writer's next write fails
    writer.join();
    std::signal(SIGPIPE, previousHandler);
}

// A clip that is a named pipe: whether its writer holds it open without a
// word or has not come at all, the opening does not wait for it, the worker
// waits for data and a stop or the destructor ends the wait at once.
TEST_F(DecoderTest, APipeThatNeverDeliversHoldsNeitherTheStartNorTheStop) {
    struct Case {
        const char* name;
        bool writer;
    };
    for (Case pipeCase : {Case{"silent writer", true}, Case{"no writer", false}}) {
        SCOPED_TRACE(pipeCase.name);
        const fs::path pipe = dir_ / "silent.ogv";
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        // Read and write end at once: a writer that never writes, held open
        // before the decoder opens the pipe.
        const int writer = pipeCase.writer ? open(pipe.c_str(), O_RDWR) : -1;
        ASSERT_EQ(writer >= 0, pipeCase.writer);

        const auto starting = std::chrono::steady_clock::now();
        auto decoder = Decoder::start(pipe.string(), 150, FrameFormat::Yuv420Planar);
        EXPECT_LT(secondsSince(starting), kAtOnce);
        ASSERT_NE(decoder, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(decoder->threadDone()) << "a pipe that has not delivered yet ended";
        EXPECT_TRUE(decoder->isDecoding());

        const auto stopping = std::chrono::steady_clock::now();
        decoder->stop();
        EXPECT_LT(secondsSince(stopping), kAtOnce);
        EXPECT_TRUE(decoder->threadDone());
        EXPECT_FALSE(decoder->isDecoding());

        // The destructor alone ends the wait just as well.
        decoder = Decoder::start(pipe.string(), 150, FrameFormat::Yuv420Planar);
        ASSERT_NE(decoder, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto destroying = std::chrono::steady_clock::now();
        decoder.reset();
        EXPECT_LT(secondsSince(destroying), kAtOnce);

        if (writer >= 0) {
            close(writer);
        }
        fs::remove(pipe);
    }
}

// A pipe whose writer comes after the decoder opened it, delivers a clip in
// small pieces and closes it decodes as the file would.
TEST_F(DecoderTest, APipeIsDecodedAsItDeliversUntilItsWriterCloses) {
    TestClip clip;
    clip.channels = 0;
    std::string whole = make("whole.ogv", clip);
    std::vector<char> bytes(fs::file_size(whole));
    std::ifstream(whole, std::ios::binary).read(bytes.data(), std::streamsize(bytes.size()));

    const fs::path pipe = dir_ / "late.ogv";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    auto decoder = Decoder::start(pipe.string(), 150, FrameFormat::Yuv420Planar);
    ASSERT_NE(decoder, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_FALSE(decoder->threadDone()) << "a pipe with no writer yet ended";

    std::thread writer([&] {
        std::ofstream out(pipe, std::ios::binary);
        for (std::size_t at = 0; at < bytes.size(); at += 1000) {
            out.write(bytes.data() + at, std::streamsize(std::min<std::size_t>(1000, bytes.size() - at))).flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    Decoded out = drain(*decoder);
    writer.join();
    EXPECT_EQ(out.frames.size(), 30u);
    EXPECT_TRUE(decoder->threadDone());
}

}  // namespace

namespace {

TEST(ShippedIntro, DecodesWithPictureAndSound) {
    auto decoder = Decoder::start(std::string(ZR_TEST_DATA_DIR) + "/intro/intro.ogv", 150, FrameFormat::Yuv420Planar);
    ASSERT_NE(decoder, nullptr);
    Decoded out = drain(*decoder);
    ASSERT_EQ(out.frames.size(), 100u);
    EXPECT_EQ(out.frames[0]->width, 640u);
    EXPECT_EQ(out.frames[0]->height, 360u);
    EXPECT_DOUBLE_EQ(out.frames[0]->fps, 25.0);
    EXPECT_EQ(out.frames.back()->playMs, 3960u);
    ASSERT_FALSE(out.packets.empty());
    EXPECT_EQ(out.packets[0]->channels, 2);
}

} // namespace
