#pragma once

// Writers of small image files for tests, made with the image libraries'
// own encoders (bitmaps by hand).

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
               const std::vector<unsigned char>& pixels, int quality = 100);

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

} // namespace testimages
