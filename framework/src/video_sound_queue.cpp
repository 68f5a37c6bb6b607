/*
 * Keeps a sound source supplied by mirroring its queue in buffers_. A feed reads the source's
 * state, adds up the seconds left to play, then fills recycled or new buffers until enough is
 * waiting. The sink does not tell which buffer it took off, so each unqueueBuffer() must be paired
 * with removing the front entry here.
 */
#include "video_sound_queue.h"

#include <algorithm>
#include <vector>

namespace vexl {

VideoSoundQueue::VideoSoundQueue(VideoSoundSink& sink) : sink_(sink) {}

void VideoSoundQueue::feed(std::unique_ptr<zrvideo::AudioPacket>& held, const NextPacket& next) {
    if (!held) {
        held = next();
    }
    // With no packet to add, even a stopped source keeps its old buffers until a later feed or
    // clear().
    if (!held) {
        return;
    }

    using State = VideoSoundSink::State;
    const State state = sink_.state();
    // A stopped source counts every queued buffer as processed, new ones too,
    // so the count is read once, before anything is queued, and only trusted
    // while the source plays.
    int recyclable = state == State::Playing ? sink_.processedBuffers() : 0;
    std::vector<VideoSoundSink::Buffer> spare;
    if (state == State::Stopped) {
        // Ran dry: everything on the queue has played.
        while (!buffers_.empty()) {
            sink_.unqueueBuffer();
            spare.push_back(buffers_.front().buffer);
            buffers_.pop_front();
        }
    }
    // Played buffers are skipped. With three buffers of 0.5 seconds and one played, ahead is 1.0,
    // so two more such packets reach the limit of 2.0.
    double ahead = 0;
    for (std::size_t i = std::size_t(std::max(recyclable, 0)); i < buffers_.size(); ++i) {
        ahead += buffers_[i].seconds;
    }

    bool queued = false;
    while (ahead < maxAheadSeconds) {
        if (!held) {
            held = next();
        }
        if (!held) {
            break;
        }
        VideoSoundSink::Buffer buffer;
        if (!spare.empty()) {
            buffer = spare.front();
            spare.erase(spare.begin());
        } else if (recyclable > 0 && !buffers_.empty()) {
            sink_.unqueueBuffer();
            buffer = buffers_.front().buffer;
            buffers_.pop_front();
            --recyclable;
        } else {
            buffer = sink_.createBuffer();
        }
        sink_.fillBuffer(buffer, *held);
        sink_.queueBuffer(buffer);
        buffers_.push_back({buffer, held->seconds()});
        ahead += held->seconds();
        held.reset();
        queued = true;
    }
    // Spares left over are on no queue any more, so they would leak if not deleted here.
    for (VideoSoundSink::Buffer buffer : spare) {
        sink_.deleteBuffer(buffer);
    }
    if (queued && state != State::Playing) {
        sink_.play();
    }
}

void VideoSoundQueue::clear() {
    // OpenAL releases only played buffers, and stopping a source marks its whole queue as played.
    sink_.stop();
    while (!buffers_.empty()) {
        sink_.unqueueBuffer();
        sink_.deleteBuffer(buffers_.front().buffer);
        buffers_.pop_front();
    }
}

} // namespace vexl
