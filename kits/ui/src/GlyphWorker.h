#pragma once
// A thread of its own for one font file's glyph loads, so that a load whose work nothing tells
// in advance (a charstring looping through subroutines, a composite of composites) ends when
// it has taken its time or the host quits, not when FreeType is done with it.
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace zrui::detail {

class GlyphWorker {
public:
    enum class Outcome {
        Done,
        OutOfTime, // cut short: its time ran out
        Stopped,   // cut short: stop() said so
    };
    struct Result {
        Outcome outcome;
        std::chrono::nanoseconds used; // the thread's processor time for the job
    };

    GlyphWorker() = default;
    GlyphWorker(const GlyphWorker&) = delete;
    GlyphWorker& operator=(const GlyphWorker&) = delete;
    ~GlyphWorker();

    // Runs job on the thread and waits for it while it has taken less than `time` of the
    // thread's processor time and stop() (asked every millisecond) is false. A job cut short
    // is cancelled with deferred cancellation: at a cancellation point of its own
    // (pthread_testcancel), which its loops reach often, or anywhere within a FreeType or
    // libpng call it makes through glyph::CancellableAnywhere. A library it was calling is
    // left midway, with its memory (from a bounded library, see GlyphLimits.h) to be freed by
    // ReleaseAll.
    Result Run(const std::function<void()>& job, std::chrono::nanoseconds time, const std::function<bool()>& stop);

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        const std::function<void()>* job = nullptr;
        bool done = false;
        bool ending = false;
        std::chrono::nanoseconds used{0};
    };
    static void* Main(void* shared);
    bool Start();
    void End();

    std::unique_ptr<Shared> shared_;
    pthread_t thread_{};
};

} // namespace zrui::detail
