#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace vexl {

// Pixel layouts the image files decode to.
enum class PixelFormat { RGB, RGBA, BGR };

// A decoded image: rows top first, each width * channels bytes, no padding.
struct DecodedImage {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::RGBA;
    std::vector<unsigned char> pixels;

    int channels() const { return format == PixelFormat::RGBA ? 4 : 3; }
    std::size_t rowBytes() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(channels()); }
    const unsigned char* row(int index) const { return pixels.data() + rowBytes() * static_cast<std::size_t>(index); }
    // One pointer per row, for uploads that go row by row.
    std::vector<const unsigned char*> rowPointers() const;
};

// The widest and highest picture the decoders take unless told otherwise: the
// texture size every GL context of ours offers. Sprites pass the context's own.
inline constexpr int defaultMaxImageSide = 16384;

// The most pixels one picture may have, whatever its sides: a full 4096 x 4096
// texture, 64 MiB as RGBA, eight times the game's largest picture. It bounds the
// memory and time a file's header can ask of a decoder.
inline constexpr long long maxImagePixels = 4096LL * 4096LL;

// Whether a picture of these sides is one the decoders take: each side from 1 to
// maxSide, and at most maxImagePixels in all.
bool imageFits(long long width, long long height, int maxSide = defaultMaxImageSide);

// Decoders for files already open for reading ("rb") at their start. Every
// error is a std::runtime_error whose text ends with " (" + filename + ")",
// except JPEG, which carries the JPEG library's own message. They run on any
// thread and touch no GL state. A picture wider or higher than maxSide, or of
// more than maxImagePixels pixels, is refused from its header, before its pixels
// are allocated, with the read error. Metadata (text, colour profiles and the
// like) is skipped unread, so no declared length of it costs memory.

// PNG of any colour type and depth: 16-bit channels become 8-bit, palettes and
// grey become RGB, transparency becomes alpha. Nothing after the last row is
// read, so compressed data beyond the picture costs nothing.
DecodedImage decodePNG(const std::string& filename, std::FILE* file, int maxSide = defaultMaxImageSide);
// JPEG as RGB, whatever the file's colour space (grey, YCbCr, CMYK, YCCK).
DecodedImage decodeJPG(std::FILE* file, int maxSide = defaultMaxImageSide);
// Uncompressed 24-bit Windows bitmap, bottom-up or top-down, as BGR. A file too
// short for the rows it declares fails with the data error whatever their size.
DecodedImage decodeBMP(const std::string& filename, std::FILE* file, int maxSide = defaultMaxImageSide);

} // namespace vexl
