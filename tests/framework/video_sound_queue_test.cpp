/*
 * Runs VideoSoundQueue against an in-memory playback source, and checks toPcm16 on its own. A
 * packet's frame count doubles as its tag: filling a buffer stores the tag and playing it out
 * appends the tag to a list, so a lost, repeated or reordered packet shows up as a wrong list. The
 * queue tests alternate handing packets over with playing some out, and nothing plays between
 * those calls.
 */
#include "pcm16.h"
#include "video_sound_queue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <vector>

using vexl::VideoSoundQueue;
using vexl::VideoSoundSink;
using zrvideo::AudioPacket;

namespace {

// Behaves as OpenAL Soft does for a streaming source: a stopped source counts
// every queued buffer as processed, and playing a stopped source starts again
// at the head of its queue.
class FakeSink : public VideoSoundSink {
public:
    State state() override { return state_; }
    int processedBuffers() override { return state_ == State::Stopped ? int(queue_.size()) : int(played_); }
    void unqueueBuffer() override {
        ASSERT_FALSE(queue_.empty());
        ASSERT_TRUE(state_ == State::Stopped || played_ > 0) << "unqueued a buffer that has not played";
        queue_.erase(queue_.begin());
        // A stopped source may give back buffers it never played, so the count can be 0 here;
        // without the check the unsigned value would wrap.
        if (played_ > 0) {
            --played_;
        }
    }
    Buffer createBuffer() override {
        ++created;
        // Tags start at 1, so a -1 among the heard tags means a buffer was played without being
        // filled.
        live_[next_] = -1;
        return next_++;
    }
    void deleteBuffer(Buffer buffer) override {
        ASSERT_EQ(live_.erase(buffer), 1u);
        for (Buffer queued : queue_) {
            ASSERT_NE(queued, buffer) << "deleted a queued buffer";
        }
    }
    void fillBuffer(Buffer buffer, const AudioPacket& packet) override { live_.at(buffer) = packet.frames; }
    void queueBuffer(Buffer buffer) override { queue_.push_back(buffer); }
    void play() override {
        ++plays;
        state_ = State::Playing;
        // Starting again at the head means that played buffers still in the queue are heard a
        // second time; they have to be unqueued before a restart.
        played_ = 0;
    }
    void stop() override { state_ = State::Stopped; }
    void setGain(float) override {}

    // The mixer plays up to count buffers; the source stops when none is left.
    void playOut(std::size_t count) {
        while (count-- > 0 && state_ == State::Playing && played_ < queue_.size()) {
            heard.push_back(live_.at(queue_[played_]));
            ++played_;
        }
        // Tested after the loop, so the last buffer stops the source at once: with 3 queued,
        // playOut(3) leaves it Stopped and reports 3 processed.
        if (state_ == State::Playing && played_ == queue_.size()) {
            state_ = State::Stopped;
        }
    }
    std::size_t liveBuffers() const { return live_.size(); }

    std::vector<int> heard; // packet tags in the order they played
    int created = 0;
    int plays = 0;

private:
    State state_ = State::Initial;
    std::vector<Buffer> queue_;
    std::size_t played_ = 0;
    std::map<Buffer, int> live_;
    Buffer next_ = 1;
};

// Packets tagged 1, 2, 3, ... through their frame count.
struct Packets {
    std::unique_ptr<AudioPacket> next() {
        if (available == 0) {
            return nullptr;
        }
        --available;
        auto packet = std::make_unique<AudioPacket>();
        packet->frames = ++tag;
        // Frames divided by rate gives the length: tag 3 gets rate 6, and 3 / 6 is half a second.
        // With rateTimesSeconds 0 the rate is 0 for every tag.
        packet->rate = 2 * packet->frames * rateTimesSeconds;
        return packet;
    }
    int available = 0;
    int tag = 0;
    int rateTimesSeconds = 0; // 1: each packet plays half a second; 0: no rate, no length
};

struct SoundQueueTest : ::testing::Test {
    void feed(int packets) {
        // Sets the supply rather than adding to it, so packets left from an earlier call would be
        // forgotten.
        source.available = packets;
        queue.feed(held, [this] { return source.next(); });
        EXPECT_EQ(held, nullptr);
    }
    FakeSink sink;
    // Declared after the sink it refers to, so it is built later and destroyed first.
    VideoSoundQueue queue{sink};
    Packets source;
    std::unique_ptr<AudioPacket> held;
};

TEST_F(SoundQueueTest, QueuesEveryPacketAndStartsOnce) {
    feed(0);
    EXPECT_EQ(sink.plays, 0) << "nothing to play";
    feed(3);
    EXPECT_EQ(queue.bufferCount(), 3u);
    EXPECT_EQ(sink.plays, 1);
    feed(2);
    EXPECT_EQ(sink.plays, 1) << "still playing";
    EXPECT_EQ(sink.created, 5);
    sink.playOut(10);
    EXPECT_EQ(sink.heard, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(SoundQueueTest, PlayedBuffersAreReused) {
    feed(3);
    sink.playOut(2);
    feed(2);
    EXPECT_EQ(sink.created, 3);
    // One unplayed buffer plus two refilled ones; no fourth was created.
    EXPECT_EQ(queue.bufferCount(), 3u);
    sink.playOut(10);
    EXPECT_EQ(sink.heard, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(SoundQueueTest, SourceThatRanDryRestartsWithoutLossOrRepeat) {
    feed(3);
    sink.playOut(10);
    ASSERT_EQ(sink.state(), VideoSoundSink::State::Stopped);
    // All three buffers count as processed by now: two carry the new packets and one is left over.
    feed(2);
    EXPECT_EQ(sink.plays, 2);
    EXPECT_EQ(queue.bufferCount(), 2u);
    EXPECT_EQ(sink.liveBuffers(), 2u) << "the third played buffer is deleted";
    EXPECT_EQ(sink.created, 3);
    sink.playOut(10);
    EXPECT_EQ(sink.heard, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(SoundQueueTest, BufferCountStaysBoundedOverALongClip) {
    // Feeds 0, 1, 2 packets in turn and plays up to 0, 1, 2, 3, so backlog, exact drain and
    // running dry all occur in shifting combinations. The 200 calls supply 199 packets.
    for (int call = 0; call < 200; ++call) {
        feed(call % 3);
        sink.playOut(std::size_t(call % 4));
    }
    sink.playOut(1000);
    ASSERT_EQ(sink.heard.size(), std::size_t(source.tag));
    for (std::size_t i = 0; i < sink.heard.size(); ++i) {
        ASSERT_EQ(sink.heard[i], int(i) + 1);
    }
    EXPECT_LE(sink.liveBuffers(), 6u);
}

// The rest waits with the decoder, whose queue then holds its reading back.
TEST_F(SoundQueueTest, NoMoreThanTwoSecondsWaitOnTheSource) {
    source.rateTimesSeconds = 1;
    source.available = 10;
    queue.feed(held, [this] { return source.next(); });
    // Four packets of half a second fill the two seconds.
    EXPECT_EQ(queue.bufferCount(), 4u);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(source.available, 6) << "taken and not queued";
    sink.playOut(1);
    queue.feed(held, [this] { return source.next(); });
    EXPECT_EQ(queue.bufferCount(), 4u);
    // One played buffer frees half a second, room for exactly one packet: 6 becomes 5.
    EXPECT_EQ(source.available, 5);
    sink.playOut(1000);
    queue.feed(held, [this] { return source.next(); });
    // Packets 6 to 9 are queued now; the tenth has to wait for the next feed.
    EXPECT_EQ(queue.bufferCount(), 4u);
    sink.playOut(1000);
    queue.feed(held, [this] { return source.next(); });
    sink.playOut(1000);
    EXPECT_EQ(sink.heard, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(SoundQueueTest, ClearStopsAndDeletesEveryBuffer) {
    feed(4);
    // Leaves one played and three waiting buffers, so clearing has to deal with both kinds.
    sink.playOut(1);
    queue.clear();
    EXPECT_EQ(queue.bufferCount(), 0u);
    EXPECT_EQ(sink.liveBuffers(), 0u);
    EXPECT_EQ(sink.state(), VideoSoundSink::State::Stopped);
}

TEST(VideoSoundConversion, FloatsBecomeClampedTruncated16Bit) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> in{-2.0f, -1.0f, -0.5f, -0.00001f, 0.0f, 0.5f, 0.99999f, 1.0f, 7.0f, nan};
    // The scale is 32767 on both sides, so -32768 does not occur. Truncation goes toward zero:
    // -0.5 gives -16383.5 and becomes -16383, 0.99999 gives about 32766.7 and becomes 32766. NaN
    // becomes silence.
    std::vector<std::int16_t> expected{-32767, -32767, -16383, 0, 0, 16383, 32766, 32767, 32767, 0};
    EXPECT_EQ(vexl::toPcm16(in), expected);
}

} // namespace
