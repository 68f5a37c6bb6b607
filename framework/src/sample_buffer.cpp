#include "vexl/sample_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vexl {

void SampleBuffer::reallocate(std::size_t capacity) {
    void* grown = std::realloc(data_.get(), capacity);
    if (grown == nullptr) {
        throw std::bad_alloc();
    }
    (void)data_.release();
    data_.reset(static_cast<char*>(grown));
    capacity_ = capacity;
}

void SampleBuffer::append(const char* bytes, std::size_t count) {
    if (count == 0) {
        return;
    }
    if (count > capacity_ - size_) {
        // Doubled: few moves where the library must copy (a small block, or a
        // sanitizer's allocator); the room ahead is only address space.
        reallocate(std::max(size_ + count, 2 * capacity_));
    }
    std::memcpy(data_.get() + size_, bytes, count);
    size_ += count;
}

void SampleBuffer::shrinkToFit() {
    if (size_ > 0 && size_ < capacity_) {
        reallocate(size_);
    }
}

} // namespace vexl
