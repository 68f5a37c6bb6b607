#include "GlyphWorker.h"

#include <ctime>

namespace zrui::detail {

namespace {

// How often a waiting caller looks at the job's processor time and asks whether to stop.
constexpr std::chrono::milliseconds kLook{1};

std::chrono::nanoseconds ProcessorTime(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace

GlyphWorker::~GlyphWorker() { End(); }

void* GlyphWorker::Main(void* data) {
    auto& shared = *static_cast<Shared*>(data);
    // Cancellable only within a job: never while it waits, nor holds the mutex.
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
    std::unique_lock lock(shared.mutex);
    for (;;) {
        shared.changed.wait(lock, [&] { return shared.job || shared.ending; });
        if (shared.ending)
            return nullptr;
        const std::function<void()>& job = *shared.job;
        lock.unlock();
        const auto start = ProcessorTime(CLOCK_THREAD_CPUTIME_ID);
        // Deferred: the job's own code is cut only where it asks (pthread_testcancel), and
        // its C library calls anywhere (glyph::CancellableAnywhere).
        pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, nullptr);
        job();
        pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
        const auto used = ProcessorTime(CLOCK_THREAD_CPUTIME_ID) - start;
        lock.lock();
        shared.job = nullptr;
        shared.done = true;
        shared.used = used;
        shared.changed.notify_all();
    }
}

bool GlyphWorker::Start() {
    if (shared_)
        return true;
    auto shared = std::make_unique<Shared>();
    if (pthread_create(&thread_, nullptr, &GlyphWorker::Main, shared.get()) != 0)
        return false;
    shared_ = std::move(shared);
    return true;
}

void GlyphWorker::End() {
    if (!shared_)
        return;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->ending = true;
        shared_->changed.notify_all();
    }
    pthread_join(thread_, nullptr);
    shared_.reset();
}

GlyphWorker::Result GlyphWorker::Run(const std::function<void()>& job, std::chrono::nanoseconds time,
                                     const std::function<bool()>& stop) {
    if (!Start()) {
        // No thread to be had: the job runs here, unbounded, as it would without one.
        job();
        return {Outcome::Done, std::chrono::nanoseconds{0}};
    }
    clockid_t clock{};
    const bool timed = pthread_getcpuclockid(thread_, &clock) == 0;
    const auto start = timed ? ProcessorTime(clock) : std::chrono::nanoseconds{0};
    std::unique_lock lock(shared_->mutex);
    shared_->job = &job;
    shared_->done = false;
    shared_->changed.notify_all();
    for (;;) {
        if (shared_->changed.wait_for(lock, kLook, [&] { return shared_->done; }))
            return {Outcome::Done, shared_->used};
        const auto used = timed ? ProcessorTime(clock) - start : std::chrono::nanoseconds{0};
        const bool out_of_time = used >= time;
        if (out_of_time || (stop && stop())) {
            // The thread takes the cancellation within the job, or, when the job has just
            // ended and the thread can no longer be cancelled, sees the end asked for.
            shared_->ending = true;
            pthread_cancel(thread_);
            lock.unlock();
            pthread_join(thread_, nullptr);
            shared_.reset();
            return {out_of_time ? Outcome::OutOfTime : Outcome::Stopped, used};
        }
    }
}

} // namespace zrui::detail
