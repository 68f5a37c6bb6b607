#pragma once

#include <time.h>

namespace zr_test {

// This thread's processor time in seconds. Speed tests time their work with it:
// other processes of a busy machine stretch the wall clock, not this.
inline double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

} // namespace zr_test
