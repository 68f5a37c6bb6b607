/*
 * Follows sounds from an Ogg file to the OpenAL source: decoding, mixing down to stereo, refusals,
 * caching by name, and play, stop, loop, volume and pitch. Tests write their files into a
 * temporary folder that the fixture sets as asset prefix, so the vexl functions take bare names
 * while a SoundFile built directly takes the full path. Most bad files are good ones whose bytes
 * were joined, cut or patched. Prefix and volume outlive a test, so the fixture resets them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <span>
#include <stdexcept>
#include <thread>
#include <vector>

#include "image_files.h"
#include "ogg_files.h"
#include "vexl/assets.h"
#include "vexl/audio.h"

using testimages::TempDir;
using testsounds::writeOgg;

namespace {

// Turns a thrown message into a value that one EXPECT_EQ can compare. Without an exception the
// result is a text that matches no expected message; exceptions other than runtime_error pass
// through and fail the test.
std::string errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(no error)";
}

float gainOf(const vexl::Sound& sound) {
    // A gain in OpenAL is never negative, so -1 coming back means that the query failed.
    float gain = -1.0f;
    alGetSourcef(sound.getSource(), AL_GAIN, &gain);
    return gain;
}

// Sound files live in a temporary folder that becomes the asset prefix.
class SoundTest : public testing::Test {
protected:
    // path("") gives the folder in a form to which a name can be appended directly; the expected
    // error messages are put together in the same way.
    void SetUp() override { vexl::setPrefix(dir.path("")); }
    void TearDown() override {
        vexl::setPrefix("");
        vexl::setVolume(1.0f);
    }
    TempDir dir;
};

} // namespace

TEST_F(SoundTest, MonoStaysMonoUpToEightChannelsBecomeStereoAndMoreAreRefused) {
    struct Case {
        const char* name;
        int channels;   // of the first stream
        int chainedTo;  // channels of a second stream joined to it, or 0
        long rate;
        ALenum format;  // 0 when refused
    };
    const std::string prefix = dir.path("");
    // The last two cases chain streams of different channel counts. Six channels followed by two
    // are refused although either stream alone would give stereo output, so what counts is the
    // number in the file, not the number after mixing.
    for (const Case& c : {Case{"mono.ogg", 1, 0, 22050, AL_FORMAT_MONO16},
                          Case{"stereo.ogg", 2, 0, 44100, AL_FORMAT_STEREO16},
                          Case{"3ch.ogg", 3, 0, 44100, AL_FORMAT_STEREO16},
                          Case{"6ch.ogg", 6, 0, 48000, AL_FORMAT_STEREO16},
                          Case{"8ch.ogg", 8, 0, 48000, AL_FORMAT_STEREO16}, Case{"9ch.ogg", 9, 0, 48000, 0},
                          Case{"mono_then_6ch.ogg", 1, 6, 22050, 0}, Case{"6ch_then_stereo.ogg", 6, 2, 22050, 0}}) {
        SCOPED_TRACE(c.name);
        const long frames = 5000;
        writeOgg(dir.path(c.name), c.channels, c.rate, frames);
        if (c.chainedTo != 0) {
            // The second stream gets serial 2, as the first has 1; streams in a chain need serials
            // of their own.
            writeOgg(dir.path("link.ogg"), c.chainedTo, c.rate, frames, 0.25f, 2);
            std::vector<unsigned char> bytes = testimages::readBytes(dir.path(c.name));
            const std::vector<unsigned char> link = testimages::readBytes(dir.path("link.ogg"));
            // Chaining needs no more than one file's bytes after the other's.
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
        // Size in bytes: frames times output channels times 2 bytes a sample. 5000 frames make
        // 10000 bytes in mono and 20000 in stereo, however many channels above two the file has.
        EXPECT_EQ(file.getSamples().size(), static_cast<std::size_t>(frames * std::min(c.channels, 2) * 2));
        EXPECT_FALSE(file.isPlaying());
    }
}

// Each channel of a surround file sounds where Vorbis places it.
TEST_F(SoundTest, SurroundChannelsMixToTheirSide) {
    enum Side { Left, Right, Both, Neither };
    struct Case {
        int channels;
        int sounding;
        Side side;
    };
    // The sides follow the Vorbis channel order. Six channels are left, centre, right, rear left,
    // rear right and LFE, so channel 1 sounds on both sides and channel 5 on neither. Four
    // channels have no centre, which puts channel 1 on the right and channel 2 at the rear left.
    for (const Case& c : {Case{6, 0, Left}, Case{6, 2, Right}, Case{6, 1, Both}, Case{6, 3, Left}, Case{6, 4, Right},
                          Case{6, 5, Neither}, Case{3, 2, Right}, Case{4, 1, Right}, Case{4, 2, Left},
                          Case{5, 4, Right}, Case{7, 5, Both}, Case{7, 3, Left}, Case{8, 6, Right},
                          Case{8, 7, Neither}}) {
        const std::string name = std::to_string(c.channels) + "ch_" + std::to_string(c.sounding) + ".ogg";
        SCOPED_TRACE(name);
        writeOgg(dir.path(name), c.channels, 48000, 8000, 0.5f, 1, c.sounding);
        const vexl::SoundFile file(dir.path(name));
        ASSERT_EQ(file.getFormat(), AL_FORMAT_STEREO16);
        const std::span<const char> bytes = file.getSamples();
        std::vector<std::int16_t> samples(bytes.size() / 2);
        // Copied because the bytes come as char, which may not be aligned for 16-bit access.
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        double energy[2] = {0, 0};
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // Stereo samples alternate, so even indices are left and odd ones right.
            energy[i % 2] += double(samples[i]) * samples[i];
        }
        // The tone of amplitude 0.5 peaks near 16384, a mean square of about 134 million against
        // the 1 million asked for here. A channel mixed in at a fifth of its level still passes
        // with some 5 million, while the faint noise that encoding leaves on a silent side stays
        // below.
        const double full = double(samples.size() / 2) * 1000.0 * 1000.0; // a level of 1000 throughout
        const bool left = c.side == Left || c.side == Both;
        const bool right = c.side == Right || c.side == Both;
        EXPECT_EQ(energy[0] > full, left) << energy[0] / full;
        EXPECT_EQ(energy[1] > full, right) << energy[1] / full;
        if (c.side == Both) {
            // The centre has to reach both sides equally, not merely be heard on each.
            EXPECT_NEAR(energy[0] / energy[1], 1.0, 0.01);
        }
    }
}

// Sounds stay decoded in memory: what a file may decode to grows with its own size, so that a
// recording of any length plays while a few bytes of silence cannot take gigabytes.
TEST_F(SoundTest, DecodingFarBeyondTheFileSizeIsRefused) {
    const long rate = 48000;
    const long frames = 20 * rate;
    writeOgg(dir.path("silence.ogg"), 2, rate, frames, 0.0f);
    writeOgg(dir.path("tone.ogg"), 2, rate, frames, 0.25f);
    // 960000 frames of two 16-bit channels: 3,840,000 bytes for either file.
    const std::size_t decoded = static_cast<std::size_t>(frames * 4);
    const std::string prefix = dir.path("");
    // The ratios the rule tells apart.
    ASSERT_GT(decoded, 400 * testimages::readBytes(dir.path("silence.ogg")).size());
    ASSERT_LT(decoded, 100 * testimages::readBytes(dir.path("tone.ogg")).size());

    // At a small scale: nothing free beyond 200 times the file's size.
    vexl::SoundLimits noFreeMinute;
    noFreeMinute.freeBytes = 0;
    EXPECT_EQ(errorOf([&] { vexl::SoundFile(dir.path("silence.ogg"), noFreeMinute); }),
              "OGG file decodes to far more than its size (" + prefix + "silence.ogg).");
    EXPECT_EQ(vexl::SoundFile(dir.path("tone.ogg"), noFreeMinute).getSamples().size(), decoded);
    // A minute of anything is free.
    EXPECT_EQ(vexl::SoundFile(dir.path("silence.ogg")).getSamples().size(), decoded);

    // Through a pipe the size is what has been read so far. The file fits in the pipe's buffer, so
    // the writer is done before the reader gives up.
    const std::string pipe = dir.path("pipe.ogg");
    // A pipe can't report its length, which forces the decoder to go by the bytes read so far.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_LT(testimages::readBytes(dir.path("silence.ogg")).size(), 65536u);
    // Opening a pipe for writing blocks until somebody opens it for reading, so the writer needs a
    // thread of its own while this one decodes.
    std::thread writer([&] {
        const std::vector<unsigned char> bytes = testimages::readBytes(dir.path("silence.ogg"));
        std::FILE* out = std::fopen(pipe.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    });
    EXPECT_EQ(errorOf([&] { vexl::SoundFile(pipe, noFreeMinute); }),
              "OGG file decodes to far more than its size (" + pipe + ").");
    // Joined before the pipe's name, which the thread uses by reference, goes out of scope.
    writer.join();
}

// Each stream begun costs the decoding of its headers: beyond the bound the file is refused.
TEST_F(SoundTest, ChainsOfMoreStreamsThanTheBoundAreRefused) {
    // Taken from the default limits, so the test follows along when the bound changes.
    const int bound = vexl::SoundLimits{}.maxStreams;
    std::vector<unsigned char> chain;
    for (int link = 1; link <= bound + 1; ++link) {
        // The link number doubles as the serial, which makes it different for each stream in the
        // chain.
        writeOgg(dir.path("link.ogg"), 1, 8000, 100, 0.25f, link);
        const std::vector<unsigned char> bytes = testimages::readBytes(dir.path("link.ogg"));
        chain.insert(chain.end(), bytes.begin(), bytes.end());
        // The chain is saved at exactly the bound, then grows by one more link, so the two files
        // differ only in the stream that goes too far.
        if (link == bound) {
            testimages::writeBytes(dir.path("bound.ogg"), chain);
        }
    }
    testimages::writeBytes(dir.path("beyond.ogg"), chain);
    // Each link adds 100 mono frames of 2 bytes, 200 bytes in all, so the size shows that no
    // stream was skipped.
    EXPECT_EQ(vexl::getSoundFile("bound.ogg").getSamples().size(), static_cast<std::size_t>(bound * 100 * 2));
    EXPECT_EQ(errorOf([] { vexl::loadSound("beyond.ogg"); }),
              "OGG file chains too many streams (" + dir.path("") + "beyond.ogg).");
}

TEST_F(SoundTest, FileErrorsNameThePathAndCacheNothing) {
    // Nearly 14 seconds of sound, enough to spread over the five or more pages needed below.
    writeOgg(dir.path("good.ogg"), 1, 22050, 300000);
    std::vector<unsigned char> bytes = testimages::readBytes(dir.path("good.ogg"));
    // Drop one audio page: the decoder meets a gap in the stream.
    std::vector<std::size_t> pages;
    // Each Ogg page starts with "OggS", so these offsets mark where the pages begin.
    for (std::size_t i = 0; i + 4 <= bytes.size(); ++i) {
        if (std::equal(bytes.begin() + static_cast<long>(i), bytes.begin() + static_cast<long>(i) + 4, "OggS")) {
            pages.push_back(i);
        }
    }
    ASSERT_GE(pages.size(), 5u);
    // Cuts from the start of the fourth page to the start of the fifth, exactly one page. The
    // pages left over are intact, but their sequence numbers skip one, which is what gives the gap
    // away.
    bytes.erase(bytes.begin() + static_cast<long>(pages[3]), bytes.begin() + static_cast<long>(pages[4]));
    testimages::writeBytes(dir.path("damaged.ogg"), bytes);
    testimages::writeBytes(dir.path("text.ogg"), {'n', 'o', 't', ' ', 'o', 'g', 'g'});
    // A second link whose identification header the decoder refuses, read only once the first is done.
    testimages::writeBytes(dir.path("refused_headers.ogg"),
                           testimages::readBytes(ZR_SOUND_REGRESSION_DIR "/refused_headers.ogg"));
    // A 48 kHz link, then an 8 kHz one: one buffer cannot play both at their speed.
    writeOgg(dir.path("48k.ogg"), 2, 48000, 4800);
    writeOgg(dir.path("8k.ogg"), 2, 8000, 800, 0.25f, 2);
    std::vector<unsigned char> chain = testimages::readBytes(dir.path("48k.ogg"));
    const std::vector<unsigned char> slower = testimages::readBytes(dir.path("8k.ogg"));
    chain.insert(chain.end(), slower.begin(), slower.end());
    testimages::writeBytes(dir.path("rate_change.ogg"), chain);

    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*call)(const std::string&);
        const char* error;
    };
    const auto play = [](const std::string& name) { vexl::play(name); };
    const auto loop = [](const std::string& name) { vexl::loop(name); };
    const auto isPlaying = [](const std::string& name) { vexl::isPlaying(name); };
    const auto stop = [](const std::string& name) { vexl::stop(name); };
    const auto load = [](const std::string& name) { vexl::loadSound(name); };
    const std::string prefix = dir.path("");
    // missing.ogg comes up three times through different calls. Each must look for the file again
    // and fail alike, which would not happen if the first failure had left an entry behind.
    for (const Case& c : {Case{"missing.ogg", play, "File not found"}, Case{"missing.ogg", isPlaying, "File not found"},
                          Case{"missing.ogg", stop, "File not found"},
                          Case{"text.ogg", load, "Could not open OGG file"},
                          Case{"refused_headers.ogg", load, "Could not open OGG file"},
                          Case{"damaged.ogg", loop, "Error decoding OGG file"},
                          Case{"rate_change.ogg", load, "Unsupported change of sample rate"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf([&] { c.call(c.name); }), std::string(c.error) + " (" + prefix + c.name + ").");
    }

    // Nothing was cached: once the file is there, the same name works.
    writeOgg(dir.path("missing.ogg"), 1, 22050, 1000);
    EXPECT_FALSE(vexl::isPlaying("missing.ogg"));
}

// A Vorbis header may claim a rate up to 2^32 - 1; OpenAL takes one up to 2^31 - 1.
TEST_F(SoundTest, RatesOpenALCannotPlayAreRefused) {
    struct Case {
        const char* name;
        std::uint32_t rate;
        bool plays;
    };
    // The values on either side of the limit, then the largest a header can hold. 0x7fffffff is
    // 2147483647, the highest a signed 32-bit ALsizei takes; 0x80000000 no longer fits, and all
    // ones would turn into -1.
    for (const Case& c : {Case{"highest.ogg", 0x7fffffffu, true}, Case{"2_31.ogg", 0x80000000u, false},
                          Case{"all_ones.ogg", 0xffffffffu, false}}) {
        SCOPED_TRACE(c.name);
        writeOgg(dir.path(c.name), 1, 22050, 1000);
        // Only the rate claimed in the header changes, so the file still holds 1000 frames.
        testsounds::setVorbisRate(dir.path(c.name), c.rate);
        if (!c.plays) {
            EXPECT_EQ(errorOf([&] { vexl::play(c.name); }), "Unsupported sample rate (" + dir.path(c.name) + ").");
            continue;
        }
        EXPECT_EQ(vexl::getSoundFile(c.name).getSampleRate(), static_cast<ALsizei>(c.rate));
        EXPECT_NO_THROW(vexl::play(c.name));
    }

    // Anything else OpenAL refuses is no error of the game's, which plays on: the sound is silent.
    vexl::getAudio();
    const std::vector<char> samples(2000);
    EXPECT_NO_THROW(vexl::Sound({AL_FORMAT_MONO16, 0}, samples));
}

TEST_F(SoundTest, OverlappingPlaysAndStop) {
    // 44100 frames at 22050 a second last two seconds, so neither play runs out while the checks
    // are made.
    writeOgg(dir.path("long.ogg"), 1, 22050, 44100);
    vexl::play("long.ogg");
    // This pointer keeps the sound alive beyond what the library itself holds, so its state can
    // still be asked for after a stop.
    const std::shared_ptr<vexl::Sound> first = vexl::getSoundFile("long.ogg").getCurrentSound();
    vexl::play("long.ogg");
    const std::shared_ptr<vexl::Sound> second = vexl::getSoundFile("long.ogg").getCurrentSound();
    ASSERT_NE(first, second);
    EXPECT_TRUE(first->isPlaying());
    EXPECT_TRUE(second->isPlaying());
    EXPECT_TRUE(vexl::isPlaying("long.ogg"));

    // Stop concerns the file's current sound, the second one. It is dropped from the file and from
    // the list of started sounds, and would fall silent once its last owner lets go.
    vexl::stop("long.ogg");
    EXPECT_FALSE(vexl::isPlaying("long.ogg"));
    EXPECT_TRUE(second->isPlaying()) << "still held here, so not yet destroyed";
    EXPECT_TRUE(first->isPlaying()) << "an earlier play runs on";
    const auto& started = vexl::getAudio().sounds;
    EXPECT_NE(std::find(started.begin(), started.end(), first), started.end());
    EXPECT_EQ(std::find(started.begin(), started.end(), second), started.end());
}

TEST_F(SoundTest, FinishedSoundsArePrunedAtTheNextPlay) {
    // 200 frames last about 9 milliseconds; the other file runs for two seconds, so it is still
    // playing at the end.
    writeOgg(dir.path("blip.ogg"), 1, 22050, 200);
    writeOgg(dir.path("other.ogg"), 1, 22050, 44100);
    vexl::play("blip.ogg");
    const std::shared_ptr<vexl::Sound> blip = vexl::getSoundFile("blip.ogg").getCurrentSound();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // OpenAL plays in real time, so the end has to be waited for. The deadline keeps a stalled
    // device from hanging the test, and the assertion after the loop then reports it.
    while (!blip->isStopped() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(blip->isStopped());
    // A reference to the live list, so the checks after the next play see its changes.
    const auto& started = vexl::getAudio().sounds;
    // Coming to its end doesn't remove a sound; it stays listed until another play clears out the
    // finished ones.
    EXPECT_NE(std::find(started.begin(), started.end(), blip), started.end());

    vexl::play("other.ogg");
    EXPECT_EQ(std::find(started.begin(), started.end(), blip), started.end());
    EXPECT_EQ(started.back(), vexl::getSoundFile("other.ogg").getCurrentSound());
}

TEST_F(SoundTest, LoopDoesNotRestartAPlayingSound) {
    writeOgg(dir.path("music.ogg"), 2, 44100, 44100);
    vexl::play("music.ogg");
    const std::shared_ptr<vexl::Sound> playing = vexl::getSoundFile("music.ogg").getCurrentSound();
    // The sound is running already, so loop only switches looping on for its source and leaves the
    // position alone.
    vexl::loop("music.ogg");
    EXPECT_EQ(vexl::getSoundFile("music.ogg").getCurrentSound(), playing);
    ALint looping = AL_FALSE;
    alGetSourcei(playing->getSource(), AL_LOOPING, &looping);
    EXPECT_EQ(looping, AL_TRUE);

    // After a stop the file has no current sound, so loop must create one.
    vexl::stop("music.ogg");
    vexl::loop("music.ogg");
    const std::shared_ptr<vexl::Sound> restarted = vexl::getSoundFile("music.ogg").getCurrentSound();
    ASSERT_NE(restarted, nullptr);
    // The test still owns the old sound, so the new one can't have been given its address and the
    // comparison is sound.
    EXPECT_NE(restarted, playing);
    EXPECT_TRUE(restarted->isPlaying());
    alGetSourcei(restarted->getSource(), AL_LOOPING, &looping);
    EXPECT_EQ(looping, AL_TRUE);
}

TEST_F(SoundTest, VolumeReachesLastSoundsAndLaterOnes) {
    writeOgg(dir.path("a.ogg"), 1, 22050, 44100);
    writeOgg(dir.path("b.ogg"), 1, 22050, 44100);
    vexl::play("a.ogg");
    // Held because the next play makes a newer sound current, and the file no longer leads to this
    // one.
    const std::shared_ptr<vexl::Sound> earlierA = vexl::getSoundFile("a.ogg").getCurrentSound();
    vexl::play("a.ogg");
    vexl::play("b.ogg");

    // Reaches the current sound of each file, here the second play of a.ogg and the one of b.ogg,
    // and is remembered for sounds started later.
    vexl::setVolume(0.5f);
    EXPECT_FLOAT_EQ(vexl::getVolume(), 0.5f);
    EXPECT_FLOAT_EQ(gainOf(*vexl::getSoundFile("a.ogg").getCurrentSound()), 0.5f);
    EXPECT_FLOAT_EQ(gainOf(*vexl::getSoundFile("b.ogg").getCurrentSound()), 0.5f);
    EXPECT_FLOAT_EQ(gainOf(*earlierA), 1.0f) << "only the last sound of a file is reachable";

    vexl::play("b.ogg");
    // This sound began after setVolume and takes the stored 0.5 from its start.
    EXPECT_FLOAT_EQ(gainOf(*vexl::getSoundFile("b.ogg").getCurrentSound()), 0.5f);

    // Changes the current sounds only. The play after it starts at the normal pitch of 1, unlike
    // the volume, which carries over.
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
    // The cache key is the name as given, without tidying the path, so one file on disk is decoded
    // twice and has two entries. The next line shows that the same spelling leads back to the same
    // object.
    EXPECT_NE(&vexl::getSoundFile("x.ogg"), &vexl::getSoundFile("./x.ogg"));
    EXPECT_EQ(&vexl::getSoundFile("x.ogg"), &vexl::getSoundFile("x.ogg"));
}

// A load by kind, a stop and a question on a name never played each decode and cache the file.
TEST_F(SoundTest, LoadStopAndIsPlayingDecodeANameNeverPlayed) {
    struct Case {
        const char* name;
        void (*call)(const std::string&);
    };
    const auto load = [](const std::string& name) { vexl::Finally nothingToFinish = vexl::load(name); };
    const auto stop = [](const std::string& name) { vexl::stop(name); };
    const auto isPlaying = [](const std::string& name) { EXPECT_FALSE(vexl::isPlaying(name)); };
    for (const Case& c : {Case{"loaded.ogg", load}, Case{"stopped.ogg", stop}, Case{"asked.ogg", isPlaying}}) {
        SCOPED_TRACE(c.name);
        writeOgg(dir.path(c.name), 1, 22050, 1000);
        c.call(c.name);
        // With the file gone, play can only succeed on the samples that the call before it
        // decoded; another read would end in "File not found".
        std::remove(dir.path(c.name).c_str());
        EXPECT_NO_THROW(vexl::play(c.name)) << "decoded and cached already";
    }
}
