/*
 * Checks the TGA decoder on files built byte by byte in memory. One helper writes a header and
 * pixels; a second adds an image ID and a colour map, whose declared size can differ from the
 * bytes really present. The tests run tables of such files through TgaImage::decode and compare
 * either the RGBA result or the exact error text. Decoded pixels are expected top row first, left
 * to right, four bytes each.
 */
#include "zr_rocket/tga_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// An 18-byte header and the pixel bytes.
std::vector<unsigned char> tga(int type, int width, int height, int bits, int descriptor,
                               std::vector<unsigned char> pixels) {
    // Zero-filled, so a file declares no image ID and no colour map unless withIdAndMap sets them,
    // and its pixels follow the 18-byte header directly.
    std::vector<unsigned char> file(18 + pixels.size(), 0);
    file[2] = static_cast<unsigned char>(type);
    // Width and height are stored low byte first. A negative side keeps its two's complement bits:
    // -2 is written as 0xfe, 0xff.
    file[12] = static_cast<unsigned char>(width & 0xff);
    file[13] = static_cast<unsigned char>((width >> 8) & 0xff);
    file[14] = static_cast<unsigned char>(height & 0xff);
    file[15] = static_cast<unsigned char>((height >> 8) & 0xff);
    file[16] = static_cast<unsigned char>(bits);
    file[17] = static_cast<unsigned char>(descriptor);
    std::copy(pixels.begin(), pixels.end(), file.begin() + 18);
    return file;
}

// The file whose header declares an image ID of idBytes and a colour map of mapType with mapEntries entries
// of mapBits from entry 5, with heldBytes between its header and its pixels. Those bytes differ from every
// pixel byte, so a picture read from the wrong place shows.
std::vector<unsigned char> withIdAndMap(std::vector<unsigned char> file, int idBytes, int mapType, int mapEntries,
                                        int mapBits, std::size_t heldBytes) {
    // The file is taken by value, so the caller's copy stays as it was and can serve several
    // cases.
    file[0] = static_cast<unsigned char>(idBytes);
    file[1] = static_cast<unsigned char>(mapType);
    // The index of the first map entry. It does not add to the map's size, so a decoder that
    // counted it would look for the pixels too far on.
    file[3] = 5;
    file[5] = static_cast<unsigned char>(mapEntries & 0xff);
    file[6] = static_cast<unsigned char>((mapEntries >> 8) & 0xff);
    file[7] = static_cast<unsigned char>(mapBits);
    // The number of bytes inserted is independent of the size declared above, which lets a case
    // hold fewer bytes than its header claims.
    file.insert(file.begin() + 18, heldBytes, 0xee);
    return file;
}

// Two rows of two pixels, stored B, G, R (, A).
const std::vector<unsigned char> bgra = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const std::vector<unsigned char> bgr = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// One successful decode: the label for a failure, the input file and the RGBA bytes expected from
// it.
struct Case {
    const char* name;
    std::vector<unsigned char> file;
    std::vector<unsigned char> rgba;
};

TEST(TgaImage, DecodesUncompressedTrueColourInEveryStoredOrder) {
    // In the descriptor, bit 0x20 means the top row is stored first and bit 0x10 that rows run
    // right to left; 0x08 changes nothing here. With 0x10 alone the last stored pixel, 10 11 12,
    // is the top left one and comes out first as 12 11 10. Files of 24 bits get an alpha of 255.
    const Case cases[] = {
        {"32 bit, top row first", tga(2, 2, 2, 32, 0x20, bgra), {3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12, 15, 14, 13, 16}},
        {"32 bit, bottom row first", tga(2, 2, 2, 32, 0x00, bgra), {11, 10, 9, 12, 15, 14, 13, 16, 3, 2, 1, 4, 7, 6, 5, 8}},
        {"24 bit, top row first", tga(2, 2, 2, 24, 0x20, bgr), {3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255, 12, 11, 10, 255}},
        {"24 bit, bottom row first", tga(2, 2, 2, 24, 0x08, bgr), {9, 8, 7, 255, 12, 11, 10, 255, 3, 2, 1, 255, 6, 5, 4, 255}},
        // Each row stored right to left.
        {"32 bit, top row first, right to left", tga(2, 2, 2, 32, 0x30, bgra),
         {7, 6, 5, 8, 3, 2, 1, 4, 15, 14, 13, 16, 11, 10, 9, 12}},
        {"24 bit, bottom row first, right to left", tga(2, 2, 2, 24, 0x10, bgr),
         {12, 11, 10, 255, 9, 8, 7, 255, 6, 5, 4, 255, 3, 2, 1, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TgaImage image;
        std::string error;
        ASSERT_TRUE(TgaImage::decode(c.file, "t.tga", image, error)) << error;
        EXPECT_EQ(image.width, 2);
        EXPECT_EQ(image.height, 2);
        EXPECT_EQ(image.rgba, c.rgba);
    }
}

TEST(TgaImage, SkipsTheImageIdAndTheColourMapBeforeThePixels) {
    const std::vector<unsigned char> plain = tga(2, 2, 2, 24, 0x20, bgr);
    const std::vector<unsigned char> rgba = {3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255, 12, 11, 10, 255};
    // The pixels begin at 18 + ID length + entries * bytes per entry, with the bits of an entry
    // rounded up to whole bytes. Two entries of 15 bits take 2 * 2 = 4 bytes; an ID of 4 with one
    // entry of 32 bits takes 4 + 4 = 8. The last argument equals that sum in every case, so all of
    // them are complete files.
    const Case cases[] = {
        {"neither", plain, rgba},
        {"an image ID", withIdAndMap(plain, 7, 0, 0, 0, 7), rgba},
        {"the longest image ID", withIdAndMap(plain, 255, 0, 0, 0, 255), rgba},
        {"a map of 3 entries of 24 bits", withIdAndMap(plain, 0, 1, 3, 24, 9), rgba},
        {"a map of 2 entries of 15 bits, in 2 bytes each", withIdAndMap(plain, 0, 1, 2, 15, 4), rgba},
        {"both", withIdAndMap(plain, 4, 1, 1, 32, 8), rgba},
        // Without a map, the map's fields mean nothing.
        {"map fields without a map", withIdAndMap(plain, 0, 0, 3, 24, 0), rgba},
        {"32 bit, bottom row first, both", withIdAndMap(tga(2, 2, 2, 32, 0x00, bgra), 1, 1, 3, 16, 7),
         {11, 10, 9, 12, 15, 14, 13, 16, 3, 2, 1, 4, 7, 6, 5, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TgaImage image;
        std::string error;
        ASSERT_TRUE(TgaImage::decode(c.file, "t.tga", image, error)) << error;
        EXPECT_EQ(image.rgba, c.rgba);
    }
}

TEST(TgaImage, RefusesWhatItCannotRead) {
    struct Refusal {
        const char* name;
        std::vector<unsigned char> file;
        std::string error;
    };
    // Sizes sit just past a limit where they can. An ID of 5 with 4 bytes held leaves the pixels
    // one byte short. A side may be 16384 but not 16385, and 16384 x 1024 pixels pass the size
    // check and fail only for missing data, while 16384 x 1025 are too many. The height of -2
    // shows that sides are read as signed 16-bit numbers.
    const Refusal refusals[] = {
        {"header only", tga(2, 2, 2, 32, 0x20, {}), ""},
        {"run-length encoded", tga(10, 2, 2, 32, 0x20, bgra), "Only 24/32bit uncompressed TGAs are supported."},
        {"16 bit", tga(2, 2, 2, 16, 0x20, bgr), "Only 24 and 32bit textures are supported"},
        {"bits read as signed", tga(2, 2, 2, 200, 0x20, bgra), "Only 24 and 32bit textures are supported"},
        {"pixel data short", tga(2, 2, 2, 32, 0x20, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}),
         "TGA file 't.tga' is shorter than its 2x2 pixels"},
        // An image ID or a colour map the file does not hold, up to the longest a header declares.
        {"pixels after the image ID short", withIdAndMap(tga(2, 2, 2, 24, 0x20, bgr), 5, 0, 0, 0, 4),
         "TGA file 't.tga' is shorter than its 2x2 pixels"},
        {"pixels after the colour map short", withIdAndMap(tga(2, 2, 2, 24, 0x20, bgr), 0, 1, 2, 24, 5),
         "TGA file 't.tga' is shorter than its 2x2 pixels"},
        {"image ID beyond the file", withIdAndMap(tga(2, 1, 1, 24, 0x20, {1, 2, 3}), 255, 0, 0, 0, 0),
         "TGA file 't.tga' is shorter than its 1x1 pixels"},
        {"colour map beyond the file", withIdAndMap(tga(2, 1, 1, 24, 0x20, {1, 2, 3}), 255, 1, 65535, 255, 0),
         "TGA file 't.tga' is shorter than its 1x1 pixels"},
        // Only type 1 says how large a colour map is and so where the pixels begin.
        {"colour map of type 2", withIdAndMap(tga(2, 2, 2, 24, 0x20, bgr), 0, 2, 16, 24, 48),
         "TGA file 't.tga' has a colour map of unknown type 2"},
        {"colour map of type 255 declaring no entries", withIdAndMap(tga(2, 2, 2, 24, 0x20, bgr), 0, 255, 0, 0, 0),
         "TGA file 't.tga' has a colour map of unknown type 255"},
        {"zero width", tga(2, 0, 2, 32, 0x20, bgra), "TGA file 't.tga' has no pixels (0x2)"},
        {"negative height", tga(2, 2, -2, 32, 0x20, bgra), "TGA file 't.tga' has no pixels (2x-2)"},
        // Sides and pixel counts beyond what a texture of ours takes, refused from the header.
        {"huge", tga(2, 32767, 32767, 32, 0x20, bgra), "TGA file 't.tga' is too large (32767x32767 pixels)"},
        {"wider than a texture", tga(2, 16385, 1, 32, 0x20, bgra), "TGA file 't.tga' is too large (16385x1 pixels)"},
        {"too many pixels", tga(2, 16384, 1025, 24, 0x20, bgr), "TGA file 't.tga' is too large (16384x1025 pixels)"},
        {"as many pixels as allowed", tga(2, 16384, 1024, 24, 0x20, bgr),
         "TGA file 't.tga' is shorter than its 16384x1024 pixels"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        TgaImage image;
        // Starts with a text no case expects, so decode has to set the error itself, even to the
        // empty one of a file that ends after its header.
        std::string error = "unset";
        EXPECT_FALSE(TgaImage::decode(r.file, "t.tga", image, error));
        EXPECT_EQ(error, r.error);
        // A refused file leaves no partly decoded pixels behind.
        EXPECT_TRUE(image.rgba.empty());
    }
}

} // namespace
