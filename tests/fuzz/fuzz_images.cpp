#include "fuzz_targets.h"

#include <vexl/image_decoders.h>
#include <vexl/webp_decoding.h>
#include <zr_rocket/tga_image.h>

#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

// The decoders run with the bounds the game gives them: a side of the default texture size
// (what the GL contexts here offer) and their own pixel budget refuse what is too large.
namespace zr_fuzz {
namespace {

// The bytes in a regular file with a descriptor, as the sprite loader opens one and the WebP
// reader checks before it reads (a memory stream has none). One file, rewritten per input,
// keeps the fuzzer fast.
template <typename Decode>
bool decodeFile(std::string_view input, Decode decode)
{
    static std::FILE* const file = std::tmpfile();
    if (!file) {
        return false;
    }
    std::rewind(file);
    if (ftruncate(fileno(file), 0) != 0 || std::fwrite(input.data(), 1, input.size(), file) != input.size() ||
        std::fflush(file) != 0) {
        return false;
    }
    std::rewind(file);
    try {
        decode(file);
    } catch (const std::runtime_error&) {
        return false; // a refused file is the reader's answer
    }
    return true;
}

} // namespace

bool runPng(std::string_view input)
{
    return decodeFile(input, [](std::FILE* f) { vexl::decodePNG("fuzz.png", f); });
}

bool runJpeg(std::string_view input)
{
    return decodeFile(input, [](std::FILE* f) { vexl::decodeJPG(f); });
}

bool runBmp(std::string_view input)
{
    return decodeFile(input, [](std::FILE* f) { vexl::decodeBMP("fuzz.bmp", f); });
}

// The first byte picks the scale the game decodes at (its screen's height over 720), from
// 1/64 to 4 in steps of 1/64; the rest is the file.
bool runWebp(std::string_view input)
{
    if (input.empty()) {
        return false;
    }
    const double scale = (static_cast<unsigned char>(input[0]) + 1) / 64.0;
    return decodeFile(input.substr(1), [scale](std::FILE* f) {
        vexl::WebPDecoding decoding("fuzz.webp", f, scale);
        decoding.finish();
    });
}

// The UI's TGA pictures, read whole from memory as the UI's file interface serves them.
bool runUiTga(std::string_view input)
{
    const std::vector<unsigned char> file(input.begin(), input.end());
    TgaImage image;
    std::string error;
    return TgaImage::decode(file, "fuzz.tga", image, error);
}

} // namespace zr_fuzz
