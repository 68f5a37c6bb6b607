// Writes the picture seeds of the image decoders' fuzz targets with the test suite's own
// writers: a few small files of each colour type and layout the decoders take.
//   cmake --build build/test --target zr_fuzz_image_seeds && build/test/tests/fuzz/zr_fuzz_image_seeds tests/fuzz/corpus
#include "image_files.h"

#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace testimages;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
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
    return 0;
}
