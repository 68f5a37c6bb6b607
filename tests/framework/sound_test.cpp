#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <thread>

#include "image_files.h"
#include "ogg_files.h"
#include "thread_time.h"
#include "vexl/assets.h"
#include "vexl/audio.h"

using testimages::TempDir;
using testsounds::writeOgg;

namespace {

std::string errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(no error)";
}

// The thread's processor time a call takes.
double secondsOf(const std::function<void()>& call) {
    const double start = zr_test::threadSeconds();
    call();
    return zr_test::threadSeconds() - start;
}

float gainOf(const vexl::Sound& sound) {
    float gain = -1.0f;
    alGetSourcef(sound.getSource(), AL_GAIN, &gain);
    return gain;
}

// Sound files live in a temporary folder that becomes the asset prefix.
class SoundTest : public testing::Test {
protected:
    void SetUp() override { vexl::setPrefix(dir.path("")); }
    void TearDown() override {
        vexl::setPrefix("");
        vexl::setVolume(1.0f);
    }
    TempDir dir;
};

} // namespace

TEST_F(SoundTest, DecodesMonoAndStereoAndRefusesMoreChannels) {
    struct Case {
        const char* name;
        int channels;   // of the first stream
        int chainedTo;  // channels of a second stream joined to it, or 0
        long rate;
        ALenum format;  // 0 when refused
    };
    const std::string prefix = dir.path("");
    for (const Case& c : {Case{"mono.ogg", 1, 0, 22050, AL_FORMAT_MONO16},
                          Case{"stereo.ogg", 2, 0, 44100, AL_FORMAT_STEREO16}, Case{"3ch.ogg", 3, 0, 44100, 0},
                          Case{"6ch.ogg", 6, 0, 48000, 0}, Case{"mono_then_6ch.ogg", 1, 6, 22050, 0}}) {
        SCOPED_TRACE(c.name);
        const long frames = 5000;
        writeOgg(dir.path(c.name), c.channels, c.rate, frames);
        if (c.chainedTo != 0) {
            writeOgg(dir.path("link.ogg"), c.chainedTo, c.rate, frames, 0.25f, 2);
            std::vector<unsigned char> bytes = testimages::readBytes(dir.path(c.name));
            const std::vector<unsigned char> link = testimages::readBytes(dir.path("link.ogg"));
            bytes.insert(bytes.end(), link.begin(), link.end());
            testimages::writeBytes(dir.path(c.name), bytes);
        }
        if (c.format == 0) {
            EXPECT_EQ(errorOf([&] { vexl::loadSound(c.name); }),
                      "Unsupported number of channels (" + prefix + c.name + ").");
            continue;
        }
        const vexl::SoundFile& file = vexl::getSoundFile(c.name);
        EXPECT_EQ(file.getFormat(), c.format);
        EXPECT_EQ(file.getSampleRate(), c.rate);
        EXPECT_EQ(file.getSamples().size(), static_cast<std::size_t>(frames * c.channels * 2));
        EXPECT_FALSE(file.isPlaying());
    }
}

// Sounds stay decoded in memory, so a small file may not decode to more than the bound.
TEST_F(SoundTest, TooLongSoundsAreRefused) {
    const long rate = 48000;
    const long boundFrames = static_cast<long>(vexl::SoundFile::maxDecodedBytes / 4);
    // Silence: some 30 KB, encoded in a second or two, decoding to more than the bound.
    writeOgg(dir.path("long.ogg"), 2, rate, boundFrames + rate, 0.0f);
    writeOgg(dir.path("tenth.ogg"), 2, rate, boundFrames / 10, 0.0f);
    const std::string prefix = dir.path("");

    const double refusing = secondsOf([&] {
        EXPECT_EQ(errorOf([] { vexl::loadSound("long.ogg"); }),
                  "OGG file too long to decode (" + prefix + "long.ogg).");
    });
    const double decoding = secondsOf([] { vexl::loadSound("tenth.ogg"); });
    EXPECT_EQ(vexl::getSoundFile("tenth.ogg").getSamples().size(), static_cast<std::size_t>(boundFrames / 10 * 4));
    EXPECT_LT(refusing, decoding) << "the length is checked before decoding";

    // Through a pipe the length is unknown until the end: decoding stops at the bound. The
    // file fits in the pipe's buffer, so the writer is done before the reader gives up.
    const std::string pipe = dir.path("pipe.ogg");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::thread writer([&] {
        const std::vector<unsigned char> bytes = testimages::readBytes(dir.path("long.ogg"));
        std::FILE* out = std::fopen(pipe.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    });
    EXPECT_EQ(errorOf([] { vexl::loadSound("pipe.ogg"); }), "OGG file too long to decode (" + prefix + "pipe.ogg).");
    writer.join();
}

TEST_F(SoundTest, FileErrorsNameThePathAndCacheNothing) {
    writeOgg(dir.path("good.ogg"), 1, 22050, 300000);
    std::vector<unsigned char> bytes = testimages::readBytes(dir.path("good.ogg"));
    // Drop one audio page: the decoder meets a gap in the stream.
    std::vector<std::size_t> pages;
    for (std::size_t i = 0; i + 4 <= bytes.size(); ++i) {
        if (std::equal(bytes.begin() + static_cast<long>(i), bytes.begin() + static_cast<long>(i) + 4, "OggS")) {
            pages.push_back(i);
        }
    }
    ASSERT_GE(pages.size(), 5u);
    bytes.erase(bytes.begin() + static_cast<long>(pages[3]), bytes.begin() + static_cast<long>(pages[4]));
    testimages::writeBytes(dir.path("damaged.ogg"), bytes);
    testimages::writeBytes(dir.path("text.ogg"), {'n', 'o', 't', ' ', 'o', 'g', 'g'});

    const std::string prefix = dir.path("");
    EXPECT_EQ(errorOf([] { vexl::play("missing.ogg"); }), "File not found (" + prefix + "missing.ogg).");
    EXPECT_EQ(errorOf([] { vexl::isPlaying("missing.ogg"); }), "File not found (" + prefix + "missing.ogg).");
    EXPECT_EQ(errorOf([] { vexl::loadSound("text.ogg"); }), "Could not open OGG file (" + prefix + "text.ogg).");
    EXPECT_EQ(errorOf([] { vexl::loop("damaged.ogg"); }), "Error decoding OGG file (" + prefix + "damaged.ogg).");

    // Nothing was cached: once the file is there, the same name works.
    writeOgg(dir.path("missing.ogg"), 1, 22050, 1000);
    EXPECT_FALSE(vexl::isPlaying("missing.ogg"));
}

TEST_F(SoundTest, OverlappingPlaysAndStop) {
    writeOgg(dir.path("long.ogg"), 1, 22050, 44100);
    vexl::play("long.ogg");
    const std::shared_ptr<vexl::Sound> first = vexl::getSoundFile("long.ogg").getCurrentSound();
    vexl::play("long.ogg");
    const std::shared_ptr<vexl::Sound> second = vexl::getSoundFile("long.ogg").getCurrentSound();
    ASSERT_NE(first, second);
    EXPECT_TRUE(first->isPlaying());
    EXPECT_TRUE(second->isPlaying());
    EXPECT_TRUE(vexl::isPlaying("long.ogg"));

    vexl::stop("long.ogg");
    EXPECT_FALSE(vexl::isPlaying("long.ogg"));
    EXPECT_TRUE(second->isPlaying()) << "still held here, so not yet destroyed";
    EXPECT_TRUE(first->isPlaying()) << "an earlier play runs on";
    const auto& started = vexl::getAudio().sounds;
    EXPECT_NE(std::find(started.begin(), started.end(), first), started.end());
    EXPECT_EQ(std::find(started.begin(), started.end(), second), started.end());
}

TEST_F(SoundTest, FinishedSoundsArePrunedAtTheNextPlay) {
    writeOgg(dir.path("blip.ogg"), 1, 22050, 200);
    writeOgg(dir.path("other.ogg"), 1, 22050, 44100);
    vexl::play("blip.ogg");
    const std::shared_ptr<vexl::Sound> blip = vexl::getSoundFile("blip.ogg").getCurrentSound();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!blip->isStopped() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(blip->isStopped());
    const auto& started = vexl::getAudio().sounds;
    EXPECT_NE(std::find(started.begin(), started.end(), blip), started.end());

    vexl::play("other.ogg");
    EXPECT_EQ(std::find(started.begin(), started.end(), blip), started.end());
    EXPECT_EQ(started.back(), vexl::getSoundFile("other.ogg").getCurrentSound());
}

TEST_F(SoundTest, LoopDoesNotRestartAPlayingSound) {
    writeOgg(dir.path("music.ogg"), 2, 44100, 44100);
    vexl::play("music.ogg");
    const std::shared_ptr<vexl::Sound> playing = vexl::getSoundFile("music.ogg").getCurrentSound();
    vexl::loop("music.ogg");
    EXPECT_EQ(vexl::getSoundFile("music.ogg").getCurrentSound(), playing);
    ALint looping = AL_FALSE;
    alGetSourcei(playing->getSource(), AL_LOOPING, &looping);
    EXPECT_EQ(looping, AL_TRUE);

    vexl::stop("music.ogg");
    vexl::loop("music.ogg");
    const std::shared_ptr<vexl::Sound> restarted = vexl::getSoundFile("music.ogg").getCurrentSound();
    ASSERT_NE(restarted, nullptr);
    EXPECT_NE(restarted, playing);
    EXPECT_TRUE(restarted->isPlaying());
    alGetSourcei(restarted->getSource(), AL_LOOPING, &looping);
    EXPECT_EQ(looping, AL_TRUE);
}

TEST_F(SoundTest, VolumeReachesLastSoundsAndLaterOnes) {
    writeOgg(dir.path("a.ogg"), 1, 22050, 44100);
    writeOgg(dir.path("b.ogg"), 1, 22050, 44100);
    vexl::play("a.ogg");
    const std::shared_ptr<vexl::Sound> earlierA = vexl::getSoundFile("a.ogg").getCurrentSound();
    vexl::play("a.ogg");
    vexl::play("b.ogg");

    vexl::setVolume(0.5f);
    EXPECT_FLOAT_EQ(vexl::getVolume(), 0.5f);
    EXPECT_FLOAT_EQ(gainOf(*vexl::getSoundFile("a.ogg").getCurrentSound()), 0.5f);
    EXPECT_FLOAT_EQ(gainOf(*vexl::getSoundFile("b.ogg").getCurrentSound()), 0.5f);
    EXPECT_FLOAT_EQ(gainOf(*earlierA), 1.0f) << "only the last sound of a file is reachable";

    vexl::play("b.ogg");
    EXPECT_FLOAT_EQ(gainOf(*vexl::getSoundFile("b.ogg").getCurrentSound()), 0.5f);

    vexl::setPitch(1.5f);
    float pitch = 0.0f;
    alGetSourcef(vexl::getSoundFile("b.ogg").getCurrentSound()->getSource(), AL_PITCH, &pitch);
    EXPECT_FLOAT_EQ(pitch, 1.5f);
    vexl::play("b.ogg");
    alGetSourcef(vexl::getSoundFile("b.ogg").getCurrentSound()->getSource(), AL_PITCH, &pitch);
    EXPECT_FLOAT_EQ(pitch, 1.0f) << "pitch is not kept for later sounds";
}

TEST_F(SoundTest, NamesAreCachedAsWritten) {
    writeOgg(dir.path("x.ogg"), 1, 22050, 1000);
    vexl::loadSound("x.ogg");
    vexl::loadSound("./x.ogg");
    EXPECT_NE(&vexl::getSoundFile("x.ogg"), &vexl::getSoundFile("./x.ogg"));
    EXPECT_EQ(&vexl::getSoundFile("x.ogg"), &vexl::getSoundFile("x.ogg"));
}

TEST_F(SoundTest, LoadByKindDecodesOggNow) {
    writeOgg(dir.path("preload.ogg"), 1, 22050, 1000);
    {
        vexl::Finally nothingToFinish = vexl::load("preload.ogg");
    }
    std::remove(dir.path("preload.ogg").c_str());
    EXPECT_NO_THROW(vexl::play("preload.ogg")) << "decoded and cached by the load";
}
