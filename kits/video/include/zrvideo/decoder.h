#pragma once

#include <zrvideo/audio_packet.h>
#include <zrvideo/video_frame.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace zrvideo {

class StoppableFileBuf;

// Layout of the decoded pictures.
enum class FrameFormat {
    Yuv420Planar,  // Y plane, then U, then V (see VideoFrame)
};

// Decodes the first Theora and the first Vorbis stream of an Ogg file on a
// worker thread into a bounded queue of frames and a bounded queue of sound
// packets. Every member may be called from any thread; one mutex guards both
// queues. A file without one of the two streams yields only the other;
// a file that is not Ogg, or is cut short, ends the decoding early, and one
// whose picture is larger than maxFrameSide or maxFramePixels (video_frame.h)
// ends it as soon as its picture's header is read, with nothing queued. A named
// pipe is read as it delivers, also one whose writer has not come yet, until
// its writer closes it; a stop ends a wait for its data within 50 ms.
//
// Sound is held to at most maxSoundAheadSeconds ahead of the queued pictures
// (each counted for at most a second), or maxQueuedSoundSamples values: the
// worker waits for packets to be taken, as it waits for frames. Before the
// first picture it does not wait (whoever waits for that picture would wait
// forever) but leaves the sound beyond the bound undecoded, still compressed,
// until the picture comes or no picture can come.
class Decoder {
public:
    static constexpr double maxSoundAheadSeconds = 4.0;
    static constexpr std::size_t maxQueuedSoundSamples = std::size_t(8) << 20;

    // Opens the file and starts the worker; neither blocks, not even on a
    // named pipe with no writer. Null when the file cannot be opened or the
    // thread cannot start. maxFrames (at least 1) bounds the frame queue: the
    // worker waits while it is full.
    static std::unique_ptr<Decoder> start(const std::string& path, std::size_t maxFrames, FrameFormat format);

    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    // Stops and joins the worker; queued items are freed.
    ~Decoder();

    // True while either queue holds something or the worker has not finished.
    bool isDecoding() const;
    // Number of frames waiting in the queue (at most maxFrames).
    std::size_t queuedFrames() const;
    // True once the worker has finished (end of file, a fatal stream error or stop).
    bool threadDone() const;
    // True when the stream headers hold sound. Known once the headers are read,
    // which is before the first frame is queued; false until then.
    bool hasSound() const;
    // False once no further frame will be queued: the file has no Theora
    // stream, its pictures have ended, or the worker has finished.
    bool morePictures() const;
    // True while the worker waits for room in a queue.
    bool waiting() const;

    // The oldest queued item, or null; never blocks. The caller owns the result
    // and frees it by letting it go.
    std::unique_ptr<VideoFrame> takeFrame();
    std::unique_ptr<AudioPacket> takePacket();

    // Asks the worker to end and joins it; the queues keep what they hold.
    // Safe to call more than once.
    void stop();

private:
    Decoder(std::unique_ptr<StoppableFileBuf> file, std::size_t maxFrames);
    bool stopAsked() const;
    void run();
    void decodeAll();
    // Worker side: false when asked to stop.
    bool pushFrame(std::unique_ptr<VideoFrame> frame);
    bool pushPacket(std::unique_ptr<AudioPacket> packet);
    // Under the mutex.
    bool soundFull() const;
    bool holdSound() const;
    void setMorePictures(bool more);

    std::unique_ptr<StoppableFileBuf> file_;  // read by the worker only
    const std::size_t maxFrames_;

    mutable std::mutex mutex_;
    std::condition_variable roomMade_;  // signals a frame or packet taken or a stop request
    std::deque<std::unique_ptr<VideoFrame>> frames_;
    std::deque<std::unique_ptr<AudioPacket>> packets_;
    double queuedPictureSeconds_ = 0;  // each queued frame's time, at most a second
    double queuedSoundSeconds_ = 0;
    std::size_t queuedSoundSamples_ = 0;
    bool stopRequested_ = false;
    bool done_ = false;
    bool hasSound_ = false;
    bool morePictures_ = true;  // unknown until the headers are read
    bool picturePushed_ = false;
    bool waiting_ = false;

    std::thread worker_;
};

}  // namespace zrvideo
