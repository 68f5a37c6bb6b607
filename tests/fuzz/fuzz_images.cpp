#include "fuzz_targets.h"

#include <vexl/image_decoders.h>
#include <vexl/webp_decoding.h>
#include <zr_rocket/tga_image.h>

#include <unistd.h>
#include <zlib.h>

#include <cstdint>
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

// libpng refuses a chunk whose checksum is wrong, as nearly every mutation leaves it: the
// checksums are made right first, so that inputs reach what the chunks hold.
std::string withPngChecksums(std::string_view input)
{
    std::string bytes(input);
    const auto byteAt = [&](std::size_t at) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])); };
    std::size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const std::uint32_t length = byteAt(at) << 24 | byteAt(at + 1) << 16 | byteAt(at + 2) << 8 | byteAt(at + 3);
        if (length > bytes.size() - at - 12) {
            break;
        }
        const auto* typeAndData = reinterpret_cast<const Bytef*>(bytes.data() + at + 4);
        const auto crc = static_cast<std::uint32_t>(crc32(0, typeAndData, static_cast<uInt>(length) + 4));
        for (int i = 0; i < 4; ++i) {
            bytes[at + 8 + length + static_cast<std::size_t>(i)] = static_cast<char>(crc >> (24 - 8 * i));
        }
        at += 12 + length;
    }
    return bytes;
}

} // namespace

bool runPng(std::string_view input)
{
    return decodeFile(withPngChecksums(input), [](std::FILE* f) { vexl::decodePNG("fuzz.png", f); });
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
