#pragma once

#include <functional>
#include <utility>

namespace vexl {

// Move-only scope guard: runs its function once, when it is destroyed or replaced.
// Loaders return one so that the caller decides when deferred work finishes.
class Finally {
public:
    Finally() = default;
    explicit Finally(std::function<void()> function) : function_(std::move(function)) {}
    Finally(Finally&& other) noexcept : function_(std::exchange(other.function_, nullptr)) {}
    // Runs the function this guard holds before taking over the other's.
    Finally& operator=(Finally&& other) noexcept;
    Finally(const Finally&) = delete;
    Finally& operator=(const Finally&) = delete;
    ~Finally() { run(); }

private:
    void run() noexcept;
    std::function<void()> function_;
};

} // namespace vexl
