#include <zrvideo/decoder.h>

#include "ogg_av_reader.h"
#include "stoppable_file_buf.h"

#include <algorithm>
#include <exception>
#include <istream>
#include <system_error>
#include <utility>

namespace zrvideo {

namespace {

// A frame's share of the time the queued pictures cover; a clip claiming
// minutes between pictures must not buy room for minutes of sound.
double pictureSeconds(const VideoFrame& frame) {
    return frame.fps > 0 ? std::min(1.0 / frame.fps, 1.0) : 0.0;
}

}  // namespace

std::unique_ptr<Decoder> Decoder::start(const std::string& path, std::size_t maxFrames, FrameFormat format) {
    // 4:2:0 planar is the only layout there is; the parameter names it at the call site.
    (void)format;
    std::unique_ptr<StoppableFileBuf> file = StoppableFileBuf::open(path);
    if (!file) {
        return nullptr;
    }
    std::unique_ptr<Decoder> decoder(new Decoder(std::move(file), maxFrames));
    try {
        decoder->worker_ = std::thread(&Decoder::run, decoder.get());
    } catch (const std::system_error&) {
        return nullptr;
    }
    return decoder;
}

Decoder::Decoder(std::unique_ptr<StoppableFileBuf> file, std::size_t maxFrames)
    : file_(std::move(file)), maxFrames_(maxFrames == 0 ? 1 : maxFrames) {
    file_->stopWhen([this] { return stopAsked(); });
}

Decoder::~Decoder() {
    stop();
}

void Decoder::stop() {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    roomMade_.notify_all();
    if (worker_.joinable()) {
        worker_.join();
    }
}

bool Decoder::stopAsked() const {
    std::lock_guard lock(mutex_);
    return stopRequested_;
}

bool Decoder::isDecoding() const {
    std::lock_guard lock(mutex_);
    return !done_ || !frames_.empty() || !packets_.empty();
}

std::size_t Decoder::queuedFrames() const {
    std::lock_guard lock(mutex_);
    return frames_.size();
}

bool Decoder::threadDone() const {
    std::lock_guard lock(mutex_);
    return done_;
}

bool Decoder::hasSound() const {
    std::lock_guard lock(mutex_);
    return hasSound_;
}

bool Decoder::morePictures() const {
    std::lock_guard lock(mutex_);
    return morePictures_;
}

bool Decoder::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

std::unique_ptr<VideoFrame> Decoder::takeFrame() {
    std::unique_ptr<VideoFrame> frame;
    {
        std::lock_guard lock(mutex_);
        if (frames_.empty()) {
            return nullptr;
        }
        frame = std::move(frames_.front());
        frames_.pop_front();
        queuedPictureSeconds_ = frames_.empty() ? 0.0 : queuedPictureSeconds_ - pictureSeconds(*frame);
    }
    roomMade_.notify_all();
    return frame;
}

std::unique_ptr<AudioPacket> Decoder::takePacket() {
    std::unique_ptr<AudioPacket> packet;
    {
        std::lock_guard lock(mutex_);
        if (packets_.empty()) {
            return nullptr;
        }
        packet = std::move(packets_.front());
        packets_.pop_front();
        queuedSoundSeconds_ = packets_.empty() ? 0.0 : queuedSoundSeconds_ - packet->seconds();
        queuedSoundSamples_ -= packet->samples.size();
    }
    roomMade_.notify_all();
    return packet;
}

bool Decoder::soundFull() const {
    return queuedSoundSeconds_ >= maxSoundAheadSeconds + queuedPictureSeconds_ ||
           queuedSoundSamples_ >= maxQueuedSoundSamples;
}

bool Decoder::holdSound() const {
    std::lock_guard lock(mutex_);
    return !picturePushed_ && morePictures_ && soundFull();
}

void Decoder::setMorePictures(bool more) {
    {
        std::lock_guard lock(mutex_);
        morePictures_ = more;
    }
    roomMade_.notify_all();
}

bool Decoder::pushFrame(std::unique_ptr<VideoFrame> frame) {
    std::unique_lock lock(mutex_);
    waiting_ = true;
    roomMade_.wait(lock, [this] { return stopRequested_ || frames_.size() < maxFrames_; });
    waiting_ = false;
    if (stopRequested_) {
        return false;
    }
    queuedPictureSeconds_ += pictureSeconds(*frame);
    frames_.push_back(std::move(frame));
    picturePushed_ = true;
    return true;
}

bool Decoder::pushPacket(std::unique_ptr<AudioPacket> packet) {
    std::unique_lock lock(mutex_);
    // Before the first picture the sound is held back undecoded instead (holdSound).
    waiting_ = true;
    roomMade_.wait(lock, [this] { return stopRequested_ || !(picturePushed_ || !morePictures_) || !soundFull(); });
    waiting_ = false;
    if (stopRequested_) {
        return false;
    }
    queuedSoundSeconds_ += packet->seconds();
    queuedSoundSamples_ += packet->samples.size();
    packets_.push_back(std::move(packet));
    return true;
}

void Decoder::run() {
    try {
        decodeAll();
    } catch (const std::exception&) {
        // Out of memory for a picture size that a damaged header claims: the
        // clip ends here, as with any other stream error.
    }
    file_.reset();  // a pipe's writer learns at once that nobody reads
    std::lock_guard lock(mutex_);
    done_ = true;
    morePictures_ = false;
}

void Decoder::decodeAll() {
    // Asked at each read, so that a stop ends even the search for the headers.
    std::istream in(file_.get());
    OggAvReader reader(in, [this] { return stopAsked(); });
    if (!reader.readHeaders()) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        hasSound_ = reader.hasSound();
    }
    setMorePictures(reader.morePictures());
    // Pictures wait for room in their queue, which also holds back reading and
    // so bounds the memory used; sound waits for room in its own (see above).
    for (;;) {
        while (!holdSound()) {
            auto packet = reader.nextPacket();
            if (!packet) {
                break;
            }
            if (!pushPacket(std::move(packet))) {
                return;
            }
        }
        while (auto frame = reader.nextFrame()) {
            if (!pushFrame(std::move(frame))) {
                return;
            }
        }
        setMorePictures(reader.morePictures());
        if (!reader.feed() || stopAsked()) {
            break;
        }
    }
    if (stopAsked()) {
        return;
    }
    // The end of the file: no picture can come, so sound held back for one is decoded now.
    setMorePictures(false);
    while (auto packet = reader.nextPacket()) {
        if (!pushPacket(std::move(packet))) {
            return;
        }
    }
}

}  // namespace zrvideo
