#include "fuzz_targets.h"

#include <vexl/image_decoders.h>
#include <vexl/webp_decoding.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace zr_fuzz {
namespace {

// Pictures larger than this are refused from their header, so the fuzzer's memory limit is
// never what ends a run.
constexpr int kMaxSide = 2048;

template <typename Decode>
void decodeFromMemory(std::string_view input, Decode decode)
{
    std::string bytes(input);
    std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!file) {
        return; // an empty input
    }
    try {
        decode(file);
    } catch (const std::runtime_error&) {
        // A refused file is the reader's answer.
    }
    std::fclose(file);
}

} // namespace

void runPng(std::string_view input)
{
    decodeFromMemory(input, [](std::FILE* f) { vexl::decodePNG("fuzz.png", f, kMaxSide); });
}

void runJpeg(std::string_view input)
{
    decodeFromMemory(input, [](std::FILE* f) { vexl::decodeJPG(f, kMaxSide); });
}

void runBmp(std::string_view input)
{
    decodeFromMemory(input, [](std::FILE* f) { vexl::decodeBMP("fuzz.bmp", f, kMaxSide); });
}

void runWebp(std::string_view input)
{
    decodeFromMemory(input, [](std::FILE* f) {
        vexl::WebPDecoding decoding("fuzz.webp", f, 0.5, kMaxSide);
        decoding.finish();
    });
}

} // namespace zr_fuzz
