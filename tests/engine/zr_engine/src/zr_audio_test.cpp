/*
 * Plays a generated sound file through zr_Audio and counts the running voices in vexl to see what
 * started or stopped. The play calls are static and need no module object, whereas the message
 * test builds one to see its listeners come and go with it. The messenger has to exist before that
 * object and outlive it.
 */
#include "zr_engine/src/zr_audio.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"
#include "zr_message/src/zr_messenger.h"
#include "zr_resource/src/zr_resourcetypes.h"

#include "engine_test_support.h"
#include "ogg_files.h"

#include <vexl/assets.h>
#include <vexl/audio.h>

#include <gtest/gtest.h>

namespace {

class AudioModuleTest : public ::testing::Test {
protected:
    AudioModuleTest() {
        zr_Messenger::instance = new zr_Messenger;
        // The prefix is joined directly to the file name, so it must end in a slash.
        vexl::setPrefix(folder.path().string() + "/");
        // Five seconds of sound, long enough that no play ends by itself before the checks are
        // done.
        testsounds::writeOgg((folder.path() / "long.ogg").string(), 1, 22050, 22050 * 5);
    }
    ~AudioModuleTest() override {
        // vexl's audio outlives the fixture, so the sound is stopped and the prefix cleared for
        // the next test.
        vexl::stop("long.ogg");
        vexl::setPrefix("");
        delete zr_Messenger::instance;
        zr_Messenger::instance = nullptr;
    }

    static std::size_t startedSounds() {
        std::size_t playing = 0;
        for (const auto& sound : vexl::getAudio().sounds) {
            playing += sound->isPlaying() ? 1 : 0;
        }
        return playing;
    }

    zr_test::ScopedTraits traits;
    zr_test::TempWorkingDir folder;
};

TEST_F(AudioModuleTest, PlaysLoopsAndStopsByResource) {
    zr_AudioResource once;
    once.fileName = "long.ogg";
    zr_AudioResource looped;
    looped.fileName = "long.ogg";
    looped.loop = true;
    // Voices left by other tests may still be listed, so the checks compare against this count.
    const std::size_t before = startedSounds();

    zr_Audio::play(once);
    zr_Audio::play(once); // two overlapping plays
    EXPECT_EQ(startedSounds(), before + 2);
    EXPECT_TRUE(zr_Audio::isPlaying(once));

    // The looped resource names the same file, and for a looped play one running voice of that
    // file is enough to start nothing.
    zr_Audio::play(looped); // already playing: nothing new
    EXPECT_EQ(startedSounds(), before + 2);

    // One stop ends both overlapping plays, as isPlaying would otherwise still find the second.
    zr_Audio::stop(once);
    EXPECT_FALSE(zr_Audio::isPlaying(once));
    zr_Audio::play(looped);
    EXPECT_TRUE(zr_Audio::isPlaying(looped));
}

TEST_F(AudioModuleTest, ListensForPauseResumeAndAudioAndIgnoresThem) {
    {
        // The scope ends the module's life before the second check, which must find its listeners
        // gone; one left behind would point to a destroyed object.
        zr_Audio audio;
        for (const std::int32_t id : {ZR_MESSAGE_PAUSE, ZR_MESSAGE_RESUME, ZR_MESSAGE_AUDIO}) {
            EXPECT_EQ(zr_Messenger::instance->listenerCount(id), 1u) << id;
            zr_Messenger::instance->broadcast(zr_Message(id, false));
        }
        audio.update();
    }
    for (const std::int32_t id : {ZR_MESSAGE_PAUSE, ZR_MESSAGE_RESUME, ZR_MESSAGE_AUDIO}) {
        EXPECT_EQ(zr_Messenger::instance->listenerCount(id), 0u) << id;
    }
}

} // namespace
