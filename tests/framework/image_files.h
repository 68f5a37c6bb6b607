#pragma once

// Writers of small image files for tests, made with the image libraries'
// own encoders (bitmaps by hand).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testimages {

// A fresh empty folder that is removed again when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

private:
    std::string dir_;
};

void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes);
std::vector<unsigned char> readBytes(const std::string& path);

struct PngPalette {
    std::vector<unsigned char> rgb;    // three bytes per entry
    std::vector<unsigned char> alpha;  // tRNS entries, may be empty
};

// colorType and bitDepth as libpng names them; rows are packed as libpng expects.
void writePng(const std::string& path, int width, int height, int colorType, int bitDepth,
              const std::vector<unsigned char>& pixels, const PngPalette* palette = nullptr);

// colorSpace: a J_COLOR_SPACE value (JCS_RGB, JCS_GRAYSCALE, JCS_CMYK).
void writeJpeg(const std::string& path, int width, int height, int colorSpace,
               const std::vector<unsigned char>& pixels, int quality = 100, bool progressive = false);

// Lossless WebP from RGBA pixels.
void writeWebp(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba);

struct BmpHeader {
    std::uint32_t infoSize = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t bitsPerPixel = 24;
    std::uint32_t compression = 0;
};
// A bitmap whose pixel data (as given, rows with their padding) follows the headers.
void writeBmp(const std::string& path, const BmpHeader& header, const std::vector<unsigned char>& data);

// The PNG file with one more chunk of the four-letter type right after its header.
std::vector<unsigned char> withPngChunk(const std::vector<unsigned char>& png, const char* type,
                                        const std::vector<unsigned char>& data);

// Hostile files, whose headers declare far more than the file holds.

// A PNG header (8-bit RGB, width x height), then one chunk of the four-letter type
// that declares declaredLength bytes of which `present` zero bytes follow, and no more.
std::vector<unsigned char> pngWithChunk(std::uint32_t width, std::uint32_t height, const char* type,
                                        std::uint32_t declaredLength, std::size_t present);

// A PNG of a width x height 8-bit RGBA picture (rgba, top row first; interlaced or not)
// whose compressed stream goes on after the last row with at least `extra` more bytes,
// which inflate to about a thousand times as many zeros.
std::vector<unsigned char> pngWithTrailingData(int width, int height, const std::vector<unsigned char>& rgba,
                                               bool interlaced, std::size_t extra);

// A progressive greyscale JPEG of width x height (each below 65536) whose `scans`
// scans hold no data.
std::vector<unsigned char> jpegWithEmptyScans(int width, int height, int scans);

// The header of a lossless WebP of width x height (each 1 to 16384), without its pixels.
std::vector<unsigned char> webpLosslessHeader(int width, int height);

// The header of an extended WebP whose canvas is width x height (each 1 to 2^24),
// without any image.
std::vector<unsigned char> webpExtendedHeader(int width, int height);

} // namespace testimages
