#include "zr_rocket/tga_image.h"

#include <cstdint>

#include "vexl/image_decoders.h"

namespace {
constexpr std::size_t headerSize = 18;

int readUint16(const std::vector<unsigned char>& file, std::size_t offset) {
    return file[offset] | (file[offset + 1] << 8);
}

int readInt16(const std::vector<unsigned char>& file, std::size_t offset) {
    return static_cast<std::int16_t>(readUint16(file, offset));
}
} // namespace

bool TgaImage::decode(const std::vector<unsigned char>& file, const std::string& name, TgaImage& image,
                      std::string& error) {
    error.clear();
    if (file.size() <= headerSize) {
        return false;
    }
    if (file[2] != 2) {
        error = "Only 24/32bit uncompressed TGAs are supported.";
        return false;
    }
    const int bitsPerPixel = static_cast<signed char>(file[16]);
    if (bitsPerPixel < 24) {
        error = "Only 24 and 32bit textures are supported";
        return false;
    }
    const int width = readInt16(file, 12);
    const int height = readInt16(file, 14);
    if (width <= 0 || height <= 0) {
        error = "TGA file '" + name + "' has no pixels (" + std::to_string(width) + "x" + std::to_string(height) + ")";
        return false;
    }
    // A texture takes no more, and the pixels to allocate stay bounded.
    if (!vexl::imageFits(width, height)) {
        error = "TGA file '" + name + "' is too large (" + std::to_string(width) + "x" + std::to_string(height) +
                " pixels)";
        return false;
    }
    // Only type 1 defines a colour map's layout; under another type neither its size nor where the pixels
    // begin is known.
    if (file[1] > 1) {
        error = "TGA file '" + name + "' has a colour map of unknown type " + std::to_string(file[1]);
        return false;
    }
    // Sizes fit easily in size_t: at most 32767 x 32767 pixels of 15 bytes.
    const std::size_t bytesPerPixel = static_cast<std::size_t>(bitsPerPixel / 8);
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t h = static_cast<std::size_t>(height);
    // An image ID and a colour map may stand between the header and the pixels: a true-colour picture
    // draws nothing from either, so both are skipped. They come to at most 255 bytes and 65535 entries of
    // 32 bytes; the file must hold them and the pixels after them.
    const std::size_t idBytes = file[0];
    const std::size_t mapEntries = file[1] == 1 ? static_cast<std::size_t>(readUint16(file, 5)) : 0;
    const std::size_t mapEntryBytes = (static_cast<std::size_t>(file[7]) + 7) / 8;
    const std::size_t pixelsAt = headerSize + idBytes + mapEntries * mapEntryBytes;
    if (file.size() < pixelsAt || file.size() - pixelsAt < w * h * bytesPerPixel) {
        error = "TGA file '" + name + "' is shorter than its " + std::to_string(width) + "x" + std::to_string(height) +
                " pixels";
        return false;
    }
    const bool topFirst = (file[17] & 0x20) != 0;
    const bool rightToLeft = (file[17] & 0x10) != 0;
    image.width = width;
    image.height = height;
    image.rgba.assign(w * h * 4, 0);
    for (std::size_t row = 0; row < h; ++row) {
        const unsigned char* source = file.data() + pixelsAt + row * w * bytesPerPixel;
        unsigned char* targetRow = image.rgba.data() + (topFirst ? row : h - 1 - row) * w * 4;
        for (std::size_t x = 0; x < w; ++x) {
            unsigned char* target = targetRow + (rightToLeft ? w - 1 - x : x) * 4;
            target[0] = source[2];
            target[1] = source[1];
            target[2] = source[0];
            target[3] = bytesPerPixel == 4 ? source[3] : 255;
            source += bytesPerPixel;
        }
    }
    return true;
}
