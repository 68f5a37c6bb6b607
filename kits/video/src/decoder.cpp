#include <zrvideo/decoder.h>

#include "ogg_av_reader.h"
#include "stoppable_file_buf.h"

#include <exception>
#include <istream>
#include <system_error>
#include <utility>

namespace zrvideo {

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
    frameTaken_.notify_all();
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

std::unique_ptr<VideoFrame> Decoder::takeFrame() {
    std::unique_ptr<VideoFrame> frame;
    {
        std::lock_guard lock(mutex_);
        if (frames_.empty()) {
            return nullptr;
        }
        frame = std::move(frames_.front());
        frames_.pop_front();
    }
    frameTaken_.notify_all();
    return frame;
}

std::unique_ptr<AudioPacket> Decoder::takePacket() {
    std::lock_guard lock(mutex_);
    if (packets_.empty()) {
        return nullptr;
    }
    std::unique_ptr<AudioPacket> packet = std::move(packets_.front());
    packets_.pop_front();
    return packet;
}

bool Decoder::pushFrame(std::unique_ptr<VideoFrame> frame) {
    std::unique_lock lock(mutex_);
    frameTaken_.wait(lock, [this] { return stopRequested_ || frames_.size() < maxFrames_; });
    if (stopRequested_) {
        return false;
    }
    frames_.push_back(std::move(frame));
    return true;
}

void Decoder::pushPacket(std::unique_ptr<AudioPacket> packet) {
    std::lock_guard lock(mutex_);
    packets_.push_back(std::move(packet));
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
    // Sound is drained as it arrives; pictures wait for room in their queue,
    // which also holds back reading and so bounds the memory used.
    for (;;) {
        while (auto packet = reader.nextPacket()) {
            pushPacket(std::move(packet));
        }
        while (auto frame = reader.nextFrame()) {
            if (!pushFrame(std::move(frame))) {
                return;
            }
        }
        if (!reader.feed() || stopAsked()) {
            return;
        }
    }
}

}  // namespace zrvideo
