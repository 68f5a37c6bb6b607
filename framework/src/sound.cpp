/*
 * Plays one block of samples through OpenAL. Construction creates a buffer and a source, fills and
 * attaches the buffer, and starts playback at once; destruction stops the source and frees both.
 * Pitch, volume and the state queries act on that one source.
 */
#include "vexl/sound.h"

#include "vexl/audio.h"

namespace vexl {

// OpenAL's error state is cleared after every call and never reported.
Sound::Sound(const Format& format, std::span<const char> samples) : handles_(std::make_unique<Handles>()) {
    alGenBuffers(1, &handles_->buffer);
    alGetError();
    alGenSources(1, &handles_->source);
    alGetError();
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    alGetError();
    alSource3f(handles_->source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alGetError();
    // The samples go in before the buffer is attached, since OpenAL refuses to refill a buffer
    // that a source is using.
    alBufferData(handles_->buffer, format.format, samples.data(), static_cast<ALsizei>(samples.size()),
                 format.sampleRate);
    alGetError();
    alSourcei(handles_->source, AL_BUFFER, static_cast<ALint>(handles_->buffer));
    alGetError();
    alSourcePlay(handles_->source);
    alGetError();
    alSourcef(handles_->source, AL_GAIN, getVolume());
    alGetError();
}

Sound::~Sound() {
    alSourceStop(handles_->source);
    alGetError();
    ALint processed = 0;
    alGetSourcei(handles_->source, AL_BUFFERS_PROCESSED, &processed);
    alGetError();
    if (processed == 1) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(handles_->source, 1, &buffer);
        alGetError();
    }
    // The source goes first: OpenAL will not delete a buffer that is still attached to a source.
    alDeleteSources(1, &handles_->source);
    alGetError();
    alDeleteBuffers(1, &handles_->buffer);
    alGetError();
}

namespace {
ALint sourceState(ALuint source) {
    // Zero matches no source state, so a failed query reads as neither playing nor stopped.
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    alGetError();
    return state;
}
} // namespace

bool Sound::isPlaying() const { return sourceState(handles_->source) == AL_PLAYING; }
bool Sound::isStopped() const { return sourceState(handles_->source) == AL_STOPPED; }

void Sound::setPitch(float pitch) {
    alSourcef(handles_->source, AL_PITCH, pitch);
    alGetError();
}

void Sound::setVolume(float volume) {
    alSourcef(handles_->source, AL_GAIN, volume);
    alGetError();
}

} // namespace vexl
