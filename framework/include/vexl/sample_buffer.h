#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <span>

namespace vexl {

// Bytes appended as they are decoded. Grown with realloc, which moves a large
// block by remapping its pages rather than copying them, so the memory in use
// stays near what is held: room reserved ahead is never touched.
class SampleBuffer {
public:
    // Throws std::bad_alloc when no room can be had.
    void append(const char* bytes, std::size_t count);
    // Gives back the room reserved ahead.
    void shrinkToFit();

    std::span<const char> bytes() const { return {data_.get(), size_}; }
    std::size_t size() const { return size_; }

private:
    void reallocate(std::size_t capacity);

    struct Free {
        void operator()(char* block) const { std::free(block); }
    };
    std::unique_ptr<char, Free> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace vexl
