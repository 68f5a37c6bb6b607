// Writes the kept inputs of the intro clip's fuzz targets that a fuzzer would take long to
// reach: clips whose header declares a picture far larger than the decoder takes, followed
// by repeats of the picture, which once made the decoder allocate and queue gigabytes; and
// a few kilobytes of repeats of the largest picture it takes, which once held a target for
// minutes.
//   cmake --build build/test --target zr_fuzz_video_inputs && build/test/tests/fuzz/zr_fuzz_video_inputs tests/fuzz/regressions
#include "test_clip.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <regressions folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    try {
        for (const char* target : {"video_clip", "video_player"}) {
            std::filesystem::create_directories(folder / target);
            zrvideo::test::writeDeclaredSizeClip(folder / target / "declared_8192x8192.ogv", 8192, 8192, 150);
            zrvideo::test::writeDeclaredSizeClip(folder / target / "declared_65520x65520.ogv", 65520, 65520, 150);
            zrvideo::test::writeDeclaredSizeClip(folder / target / "repeats_1920x1088.ogv", 1920, 1088, 2000);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
