/*
 * Plays decoded sound through a single OpenAL source fed by a queue of buffers. The format chosen
 * by setChannels goes into every later fillBuffer, so it has to be set first. Buffers are filled,
 * queued and played, and those the source has finished are unqueued, after which they can be
 * filled again or deleted.
 */
#include "openal_video_sink.h"

#include "pcm16.h"

namespace vexl {

OpenAlVideoSink::OpenAlVideoSink() {
    alGenSources(1, &source_);
    alGetError();
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    alGetError();
    alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alGetError();
}

OpenAlVideoSink::~OpenAlVideoSink() {
    alDeleteSources(1, &source_);
    alGetError();
}

bool OpenAlVideoSink::setChannels(int channels) {
    if (channels == 1) {
        format_ = AL_FORMAT_MONO16;
    } else if (channels == 2) {
        format_ = AL_FORMAT_STEREO16;
    } else {
        return false;
    }
    return true;
}

VideoSoundSink::State OpenAlVideoSink::state() {
    // Stays AL_INITIAL when the query fails, so a failure reads as Initial.
    ALint state = AL_INITIAL;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    alGetError();
    if (state == AL_PLAYING) {
        return State::Playing;
    }
    // A paused source counts as Stopped too.
    return state == AL_INITIAL ? State::Initial : State::Stopped;
}

int OpenAlVideoSink::processedBuffers() {
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    alGetError();
    return processed;
}

void OpenAlVideoSink::unqueueBuffer() {
    ALuint buffer = 0;
    // OpenAL hands back the oldest processed buffer; its name is dropped here, so the caller has
    // to keep track of the queue's order.
    alSourceUnqueueBuffers(source_, 1, &buffer);
    alGetError();
}

VideoSoundSink::Buffer OpenAlVideoSink::createBuffer() {
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alGetError();
    return buffer;
}

void OpenAlVideoSink::deleteBuffer(Buffer buffer) {
    ALuint name = buffer;
    alDeleteBuffers(1, &name);
    alGetError();
}

void OpenAlVideoSink::fillBuffer(Buffer buffer, const zrvideo::AudioPacket& packet) {
    std::vector<std::int16_t> pcm = toPcm16(packet.samples);
    // OpenAL copies the data during the call, so pcm may go out of scope afterwards. The size is
    // in bytes: 1024 samples give 2048.
    alBufferData(buffer, format_, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)),
                 static_cast<ALsizei>(packet.rate));
    alGetError();
}

void OpenAlVideoSink::queueBuffer(Buffer buffer) {
    ALuint name = buffer;
    alSourceQueueBuffers(source_, 1, &name);
    alGetError();
}

void OpenAlVideoSink::play() {
    alSourcePlay(source_);
    alGetError();
}

void OpenAlVideoSink::stop() {
    alSourceStop(source_);
    alGetError();
}

void OpenAlVideoSink::setGain(float gain) {
    alSourcef(source_, AL_GAIN, gain);
    alGetError();
}

} // namespace vexl
