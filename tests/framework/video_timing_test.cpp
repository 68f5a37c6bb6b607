#include "video_timing.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

using vexl::takeDueFrame;
using vexl::videoShouldStart;
using zrvideo::VideoFrame;

namespace {

TEST(VideoStartRule, StartsOnTimeFullQueueOrFinishedDecoder) {
    struct Case {
        double since;
        std::size_t queued;
        bool done;
        bool starts;
    };
    const Case cases[] = {
        {0.0, 0, false, false},   {2.5, 149, false, false}, {2.51, 0, false, true},
        {0.0, 150, false, true},  {0.0, 0, true, true},     {1.0, 10, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(videoShouldStart(c.since, c.queued, c.done), c.starts)
            << c.since << " s, " << c.queued << " frames, done " << c.done;
    }
}

// A decoder queue of frames at the given times; next() takes from the front.
struct Frames {
    explicit Frames(std::initializer_list<unsigned> times) {
        for (unsigned ms : times) {
            auto frame = std::make_unique<VideoFrame>();
            frame->playMs = ms;
            queue.push_back(std::move(frame));
        }
    }
    std::unique_ptr<VideoFrame> next() {
        if (queue.empty()) {
            return nullptr;
        }
        auto frame = std::move(queue.front());
        queue.pop_front();
        return frame;
    }
    std::deque<std::unique_ptr<VideoFrame>> queue;
};

unsigned shown(const std::unique_ptr<VideoFrame>& frame) {
    return frame ? frame->playMs : 99999;
}

TEST(VideoFrameChoice, DueFramesShowInTurn) {
    Frames frames{0, 100, 200};
    std::unique_ptr<VideoFrame> held;
    auto next = [&] { return frames.next(); };

    EXPECT_EQ(shown(takeDueFrame(held, 0.0, 0.1, next)), 0u);
    EXPECT_EQ(held, nullptr);
    // Not due yet: kept for a later call, nothing more taken.
    EXPECT_EQ(takeDueFrame(held, 0.05, 0.1, next), nullptr);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->playMs, 100u);
    EXPECT_EQ(frames.queue.size(), 1u);
    EXPECT_EQ(shown(takeDueFrame(held, 0.15, 0.1, next)), 100u);
    EXPECT_EQ(shown(takeDueFrame(held, 0.2, 0.1, next)), 200u);
    EXPECT_EQ(takeDueFrame(held, 5.0, 0.1, next), nullptr) << "nothing left";
}

TEST(VideoFrameChoice, LateFramesAreDroppedAfterAStall) {
    struct Case {
        double elapsed;
        unsigned expected;   // shown frame
        std::size_t left;    // frames still queued afterwards
    };
    const Case cases[] = {
        {0.199, 100, 8}, // late by less than a frame time: shown
        {0.2, 200, 7},   // late by exactly one: its successor is on time
        {0.75, 700, 2},  // stall: 100 .. 600 dropped
        {5.0, 900, 0},   // far behind: the newest there is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        Frames frames{200, 300, 400, 500, 600, 700, 800, 900};
        std::unique_ptr<VideoFrame> held = std::make_unique<VideoFrame>();
        held->playMs = 100;
        auto chosen = takeDueFrame(held, c.elapsed, 0.1, [&] { return frames.next(); });
        EXPECT_EQ(shown(chosen), c.expected);
        EXPECT_EQ(held, nullptr);
        EXPECT_EQ(frames.queue.size(), c.left);
    }
}

TEST(VideoFrameChoice, SuccessorOfALateFrameCountsBeforeItIsDue) {
    // A gap in the stream: the frame at 0 is late, its successor not yet due.
    Frames frames{0, 500};
    std::unique_ptr<VideoFrame> held;
    EXPECT_EQ(shown(takeDueFrame(held, 0.15, 0.1, [&] { return frames.next(); })), 500u);
}

} // namespace
