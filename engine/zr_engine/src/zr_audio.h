#pragma once

#include "zr_message/src/zr_message_listener.h"

struct zr_AudioResource;

// The engine's audio module: plays, tests and stops the sound of an audio
// resource through the framework. It listens for the pause and audio messages
// and ignores them.
class zr_Audio : public zr_MessageListener {
public:
    // Listens globally for ZR_MESSAGE_PAUSE, ZR_MESSAGE_RESUME and ZR_MESSAGE_AUDIO.
    zr_Audio();
    ~zr_Audio() override;
    zr_Audio(const zr_Audio&) = delete;
    zr_Audio& operator=(const zr_Audio&) = delete;

    void onMessage(const zr_Message& message) override;
    // Once per engine step; nothing to do.
    void update();

    // A looping resource starts looped unless its sound is already playing;
    // any other starts one more play of its file.
    static void play(const zr_AudioResource& resource);
    // Whether the file's most recently started sound is playing.
    static bool isPlaying(const zr_AudioResource& resource);
    static void stop(const zr_AudioResource& resource);

    // The one audio module, null outside the engine's start-up and shut-down.
    static inline zr_Audio* instance = nullptr;
};
