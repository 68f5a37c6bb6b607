#pragma once

#include <cstdio>

// Prints "[tag] Assertion 'condition' at file:line failed: " and the printf-style
// message to standard output when the condition is false, then carries on.
// Independent of the log settings; there is no fatal form.
#define ZR_ASSERT(tag, condition, ...)                                                             \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::printf("[%s] Assertion '%s' at %s:%d failed: ", tag, #condition, __FILE__,        \
                        __LINE__);                                                                 \
            std::printf(__VA_ARGS__);                                                              \
            std::printf("\n");                                                                     \
            std::fflush(stdout);                                                                   \
        }                                                                                          \
    } while (false)
