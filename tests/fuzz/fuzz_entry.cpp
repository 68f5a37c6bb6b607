/*
 * Joins libFuzzer to the one target named by ZR_FUZZ_TARGET and hands it each input's bytes
 * uncopied.
 */
#include "fuzz_targets.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "lsan_suppressions.h"

// The project's leak suppressions (tests/lsan.supp), also when LSAN_OPTIONS names none.
extern "C" const char* __lsan_default_suppressions()
{
    return lsanSuppressions;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Looked up on the first input and kept for the rest; an unknown name aborts before anything
    // is run.
    static const zr_fuzz::Target* target = [] {
        const zr_fuzz::Target* found = zr_fuzz::findTarget(ZR_FUZZ_TARGET);
        if (!found) {
            std::fprintf(stderr, "no fuzz target '%s'\n", ZR_FUZZ_TARGET);
            std::abort();
        }
        return found;
    }();
    target->run({reinterpret_cast<const char*>(data), size});
    return 0;
}
