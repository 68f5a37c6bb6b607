// Writes the picture seeds of the image decoders' fuzz targets with the test suite's own
// writers: a few small files of each colour type and layout the decoders take; with a
// second folder, also the hostile headers kept there as regressions.
//   cmake --build build/test --target zr_fuzz_image_seeds &&
//   build/test/tests/fuzz/zr_fuzz_image_seeds tests/fuzz/corpus tests/fuzz/regressions
#include "image_files.h"

#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace testimages;

namespace {
// An uncompressed true-colour TGA: the 18-byte header, then B, G, R (, A) pixels from
// RGBA ones.
std::vector<unsigned char> tga(int width, int height, int bits, unsigned char descriptor,
                               const std::vector<unsigned char>& rgba)
{
    std::vector<unsigned char> file(18, 0);
    file[2] = 2;
    file[12] = static_cast<unsigned char>(width);
    file[13] = static_cast<unsigned char>(width >> 8);
    file[14] = static_cast<unsigned char>(height);
    file[15] = static_cast<unsigned char>(height >> 8);
    file[16] = static_cast<unsigned char>(bits);
    file[17] = descriptor;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        file.insert(file.end(), {rgba[i + 2], rgba[i + 1], rgba[i]});
        if (bits == 32) {
            file.push_back(rgba[i + 3]);
        }
    }
    return file;
}

// The file with an image ID of idBytes and a colour map of mapEntries entries of mapBits declared in its
// header, and heldBytes of them between the header and the pixels.
std::vector<unsigned char> withIdAndMap(std::vector<unsigned char> file, int idBytes, int mapEntries, int mapBits,
                                        std::size_t heldBytes)
{
    file[0] = static_cast<unsigned char>(idBytes);
    file[1] = 1;
    file[5] = static_cast<unsigned char>(mapEntries);
    file[6] = static_cast<unsigned char>(mapEntries >> 8);
    file[7] = static_cast<unsigned char>(mapBits);
    file.insert(file.begin() + 18, heldBytes, 0x5a);
    return file;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <corpus folder> [<regressions folder>]\n", argv[0]);
        return 2;
    }
    const std::string corpus = argv[1];
    std::vector<unsigned char> rgba;
    for (int i = 0; i < 5 * 3; ++i) {
        rgba.insert(rgba.end(), {static_cast<unsigned char>(i * 17), 200, static_cast<unsigned char>(255 - i * 9),
                                 static_cast<unsigned char>(i % 2 ? 255 : 128)});
    }
    std::vector<unsigned char> rgb;
    std::vector<unsigned char> grey;
    std::vector<unsigned char> cmyk;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
        grey.push_back(rgba[i]);
        cmyk.insert(cmyk.end(), {rgba[i], rgba[i + 1], rgba[i + 2], 40});
    }

    writePng(corpus + "/png/rgba8.png", 5, 3, PNG_COLOR_TYPE_RGBA, 8, rgba);
    writePng(corpus + "/png/grey8.png", 5, 3, PNG_COLOR_TYPE_GRAY, 8, grey);
    const PngPalette palette{{0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}, {0, 128}};
    writePng(corpus + "/png/palette2.png", 5, 3, PNG_COLOR_TYPE_PALETTE, 2,
             {0x1b, 0x40, 0xe4, 0x00, 0x6c, 0x80}, &palette);

    writeJpeg(corpus + "/jpeg/rgb.jpg", 5, 3, JCS_RGB, rgb, 90);
    writeJpeg(corpus + "/jpeg/grey.jpg", 5, 3, JCS_GRAYSCALE, grey, 90);
    writeJpeg(corpus + "/jpeg/cmyk.jpg", 5, 3, JCS_CMYK, cmyk, 90);

    // Rows of 3 x 3 bytes, padded to 12.
    std::vector<unsigned char> rows;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            rows.insert(rows.end(), {static_cast<unsigned char>(x * 80), static_cast<unsigned char>(y * 200), 30});
        }
        rows.insert(rows.end(), {0, 0, 0});
    }
    writeBmp(corpus + "/bmp/bottom_up.bmp", {40, 3, 2, 24, 0}, rows);
    writeBmp(corpus + "/bmp/top_down.bmp", {40, 3, -2, 24, 0}, rows);

    writeBytes(corpus + "/ui_tga/rgba_top_first.tga", tga(5, 3, 32, 0x20, rgba));
    writeBytes(corpus + "/ui_tga/rgb_bottom_first.tga", tga(5, 3, 24, 0x00, rgba));
    writeBytes(corpus + "/ui_tga/id_and_map.tga", withIdAndMap(tga(5, 3, 24, 0x20, rgba), 3, 2, 24, 3 + 2 * 3));

    if (argc == 3) {
        const std::string kept = argv[2];
        // Text chunks that declare up to 2 GB, in files of 44 and 114 bytes.
        writeBytes(kept + "/png/itxt_2g.png", pngWithChunk(4, 2, "iTXt", 0x7ffffff0, 3));
        writeBytes(kept + "/png/itxt_768m.png", pngWithChunk(4, 2, "iTXt", 0x30000000, 73));
        writeBytes(kept + "/png/ztxt_2g.png", pngWithChunk(4, 2, "zTXt", 0x7ffffff0, 3));
        writeBytes(kept + "/png/square_16384.png", pngWithChunk(16384, 16384, "IDAT", 0x7ffffff0, 3));
        // 32 KB of compressed zeros (32 MB inflated) after the last row of a 16 x 16 picture:
        // small to keep, yet a decoder that inflates it does a thousand times its size in work.
        std::vector<unsigned char> picture(16 * 16 * 4);
        for (std::size_t i = 0; i < picture.size(); ++i) {
            picture[i] = static_cast<unsigned char>(i % 4 == 3 ? 255 : i * 5);
        }
        writeBytes(kept + "/png/trailing_32m.png", pngWithTrailingData(16, 16, picture, false, 32 * 1024));
        writeBytes(kept + "/jpeg/square_16384.jpg", jpegWithEmptyScans(16384, 16384, 1));
        writeBytes(kept + "/jpeg/scans_1000.jpg", jpegWithEmptyScans(256, 256, 1000));
        // The webp target's first byte is the scale: 63 is 1.
        std::vector<unsigned char> webp = webpLosslessHeader(16384, 16384);
        webp.insert(webp.begin(), 63);
        writeBytes(kept + "/webp/square_16384.webp", webp);
        writeBytes(kept + "/ui_tga/square_32767.tga", tga(32767, 32767, 32, 0x20, rgba));
        // The longest image ID and colour map a header declares (2 MB), in a file of 78 bytes.
        writeBytes(kept + "/ui_tga/id_and_map_2m.tga", withIdAndMap(tga(5, 3, 24, 0x20, rgba), 255, 65535, 255, 15));
        // A square of 2 G pixels, in a file of its headers.
        writeBmp(kept + "/bmp/square_46341.bmp", {40, 46341, -46341, 24, 0}, {});
    }
    return 0;
}
