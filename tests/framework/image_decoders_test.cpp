/*
 * Checks the PNG, JPEG, BMP and WebP decoders against files written on the spot into a temporary
 * directory, comparing pixels, formats and exact error texts. A FilePtr keeps the file open for as
 * long as the decoder needs it, and errorOf() turns the outcome of a call into a string, so that
 * success and failure fit in the same tables. The later tests turn to size limits and to headers
 * that declare far more than the file holds. For those costOf() repeats the decoding in a child
 * process and reports its memory, time and error through a pipe.
 */
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "image_files.h"
#include "thread_time.h"
#include "vexl/image_decoders.h"
#include "vexl/webp_decoding.h"

using namespace testimages;
using vexl::DecodedImage;
using vexl::PixelFormat;

namespace {

using FilePtr = std::unique_ptr<FILE, int (*)(FILE*)>;
// Gives an empty pointer when the file cannot be opened; unique_ptr does not call fclose in that
// case.
FilePtr open(const std::string& path) { return FilePtr(std::fopen(path.c_str(), "rb"), &std::fclose); }

// Only std::runtime_error becomes text. Any other exception passes through and fails the test, so
// a decoder that lets bad_alloc or length_error escape is not mistaken for one that refuses the
// file.
template <typename Decode>
std::string errorOf(Decode decode) {
    try {
        decode();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(no error)";
}

std::vector<unsigned char> bytesOf(const DecodedImage& image) { return image.pixels; }

} // namespace

// --- PNG ---------------------------------------------------------------------

TEST(DecodePng, ColourTypesArriveAsRgbOrRgba) {
    TempDir dir;
    // stored holds the samples as the file keeps them, expected the bytes after decoding, both for
    // a picture of two pixels in one row.
    struct Case {
        const char* name;
        int colorType;
        int bitDepth;
        std::vector<unsigned char> stored;
        bool palette;
        PixelFormat format;
        std::vector<unsigned char> expected;
    };
    // Grey is repeated into three channels, and 16-bit samples keep their high byte: 0x1234
    // becomes 0x12. The palette row stores the indexes 1 and 0, so entry 1 comes first: 40, 50, 60
    // with alpha 128, then 10, 20, 30 with alpha 0.
    const std::vector<Case> cases = {
        {"rgb", PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}, false, PixelFormat::RGB, {1, 2, 3, 4, 5, 6}},
        {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4, 5, 6, 7, 8}, false, PixelFormat::RGBA, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"grey", PNG_COLOR_TYPE_GRAY, 8, {10, 200}, false, PixelFormat::RGB, {10, 10, 10, 200, 200, 200}},
        {"grey alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, {10, 20, 200, 255}, false, PixelFormat::RGBA,
         {10, 10, 10, 20, 200, 200, 200, 255}},
        {"16 bit", PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xff, 0xff, 0, 0, 0x80, 0},
         false, PixelFormat::RGB, {0x12, 0x56, 0x9a, 0xff, 0, 0x80}},
        {"palette with transparency", PNG_COLOR_TYPE_PALETTE, 8, {1, 0}, true, PixelFormat::RGBA,
         {40, 50, 60, 128, 10, 20, 30, 0}},
    };
    // The colours of two entries, three bytes each, followed by one alpha value per entry.
    const PngPalette palette{{10, 20, 30, 40, 50, 60}, {0, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path("a.png");
        writePng(path, 2, 1, c.colorType, c.bitDepth, c.stored, c.palette ? &palette : nullptr);
        FilePtr file = open(path);
        const DecodedImage image = vexl::decodePNG("a.png", file.get());
        EXPECT_EQ(image.width, 2);
        EXPECT_EQ(image.height, 1);
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(bytesOf(image), c.expected);
    }
}

TEST(DecodePng, RowsStayInOrder) {
    TempDir dir;
    const std::string path = dir.path("rows.png");
    // One pixel per row, each row with its own value, so that swapped or repeated rows show.
    writePng(path, 1, 3, PNG_COLOR_TYPE_RGB, 8, {1, 1, 1, 2, 2, 2, 3, 3, 3});
    FilePtr file = open(path);
    const DecodedImage image = vexl::decodePNG("rows.png", file.get());
    ASSERT_EQ(image.height, 3);
    EXPECT_EQ(image.row(0)[0], 1);
    EXPECT_EQ(image.row(2)[0], 3);
    // Compares addresses, not contents: the row pointers must lead into the image's own pixels.
    EXPECT_EQ(image.rowPointers().at(1), image.row(1));
}

TEST(DecodePng, BadFilesGiveTheirMessages) {
    TempDir dir;
    const std::string good = dir.path("good.png");
    writePng(good, 8, 8, PNG_COLOR_TYPE_RGB, 8, std::vector<unsigned char>(8 * 8 * 3, 7));
    std::vector<unsigned char> bytes = readBytes(good);
    // Removes the 12 bytes of the end chunk and 8 more before it, so the file breaks off after a
    // good header.
    std::vector<unsigned char> truncated(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size()) - 20);
    std::vector<unsigned char> corrupted = bytes;
    // The signature and header chunk fill the first 33 bytes and stay intact, so the damage is met
    // only once the header has been read. XOR with a value other than zero changes every byte it
    // touches.
    for (std::size_t i = 40; i < corrupted.size(); ++i) {
        corrupted[i] ^= 0x5a;
    }
    struct Case {
        std::vector<unsigned char> bytes;
        std::string message;
    };
    // Files of 0, 3 and 6 bytes are shorter than the 8-byte signature and get the signature
    // message. Exactly eight good bytes pass that check and fail on the header that should follow,
    // which gives the other message.
    const std::vector<Case> cases = {
        {{}, "Error reading signature bytes. (x.png)"},
        {{0x89, 'P', 'N'}, "Error reading signature bytes. (x.png)"},
        {{'G', 'I', 'F', '8', '9', 'a'}, "Error reading signature bytes. (x.png)"},
        {truncated, "Error reading file. (x.png)"},
        {corrupted, "Error reading file. (x.png)"},
        {std::vector<unsigned char>(bytes.begin(), bytes.begin() + 8), "Error reading file. (x.png)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        writeBytes(dir.path("x.png"), c.bytes);
        FilePtr file = open(dir.path("x.png"));
        EXPECT_EQ(errorOf([&] { vexl::decodePNG("x.png", file.get()); }), c.message);
    }
}

// A small picture whose compressed stream goes on for megabytes after its last row
// (a thousand times as much once inflated): the rows are read, the rest is not.
TEST(DecodePng, CompressedDataAfterTheLastRowIsNotRead) {
    TempDir dir;
    std::vector<unsigned char> rgba(16 * 16 * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        // i * 7 repeats every 256 bytes, that is every four rows of 64 bytes. Adding i / 64 makes
        // those rows differ too, so a row in the wrong place cannot go unnoticed.
        rgba[i] = static_cast<unsigned char>(i * 7 + i / 64);
    }
    constexpr std::size_t padding = 2 * 1024 * 1024;
    // Interlaced pixels arrive in several passes over the picture, and its last row is complete
    // only after the final one. Stopping early must not cut that pass short.
    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "not interlaced");
        writeBytes(dir.path("padded.png"), pngWithTrailingData(16, 16, rgba, interlaced, padding));
        // Stays open after the decoding because its position then tells how much was taken. ftell
        // counts what was read through the handle, not what stdio fetched ahead into its buffer.
        FilePtr file = open(dir.path("padded.png"));
        const DecodedImage image = vexl::decodePNG("padded.png", file.get());
        EXPECT_EQ(image.format, PixelFormat::RGBA);
        EXPECT_EQ(image.pixels, rgba);
        // libpng reads compressed data 8 kB at a time.
        EXPECT_LT(std::ftell(file.get()), 64 * 1024) << "bytes read of " << padding;
    }
}

// --- JPEG --------------------------------------------------------------------

TEST(DecodeJpeg, EveryColourSpaceComesOutAsRgb) {
    TempDir dir;
    const int w = 16;
    const int h = 8;
    struct Case {
        const char* name;
        int colorSpace;
        std::vector<unsigned char> pixel;   // one pixel, repeated over the image
        std::vector<unsigned char> expected;
    };
    // With inverted inks a colour channel comes to ink * black / 255. Magenta's 0 gives a green of
    // 0 * 255 / 255 = 0, and a black of 127 turns three channels of 255 into 255 * 127 / 255 =
    // 127.
    const std::vector<Case> cases = {
        {"rgb", JCS_RGB, {200, 100, 50}, {200, 100, 50}},
        {"grey", JCS_GRAYSCALE, {90}, {90, 90, 90}},
        // libjpeg marks CMYK files as Adobe's, whose values are inverted
        // (255 = no ink): full magenta ink alone is magenta.
        {"cmyk", JCS_CMYK, {255, 0, 255, 255}, {255, 0, 255}},
        {"cmyk with black", JCS_CMYK, {255, 255, 255, 127}, {127, 127, 127}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> pixels;
        for (int i = 0; i < w * h; ++i) {
            pixels.insert(pixels.end(), c.pixel.begin(), c.pixel.end());
        }
        const std::string path = dir.path("a.jpg");
        writeJpeg(path, w, h, c.colorSpace, pixels);
        FilePtr file = open(path);
        const DecodedImage image = vexl::decodeJPG(file.get());
        EXPECT_EQ(image.width, w);
        EXPECT_EQ(image.height, h);
        ASSERT_EQ(image.format, PixelFormat::RGB);
        // Has to hold before the loop below, which indexes from the end of the buffer.
        ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(w * h * 3));
        for (int channel = 0; channel < 3; ++channel) {
            // Looks at the last pixel, bytes 381 to 383 of 384, so that a decoding that stops
            // early is caught. The tolerance of 3 is for JPEG's rounding and colour conversion.
            EXPECT_NEAR(image.pixels[static_cast<std::size_t>(w * h * 3 - 3 + channel)], c.expected[static_cast<std::size_t>(channel)], 3);
        }
    }
}

TEST(DecodeJpeg, BadFilesCarryTheLibrarysMessage) {
    TempDir dir;
    const std::string path = dir.path("x.jpg");
    writeBytes(path, {});
    FilePtr empty = open(path);
    EXPECT_EQ(errorOf([&] { vexl::decodeJPG(empty.get()); }), "Empty input file");

    // The expected message quotes the first two bytes of the file: 'n' is 0x6e and 'o' is 0x6f.
    writeBytes(path, {'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'});
    FilePtr garbage = open(path);
    EXPECT_EQ(errorOf([&] { vexl::decodeJPG(garbage.get()); }), "Not a JPEG file: starts with 0x6e 0x6f");
}

TEST(DecodeJpeg, TruncatedFileStillGivesAWholeImage) {
    TempDir dir;
    const std::string path = dir.path("t.jpg");
    std::vector<unsigned char> pixels(32 * 32 * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<unsigned char>(i * 7);
    }
    writeJpeg(path, 32, 32, JCS_RGB, pixels, 90);
    std::vector<unsigned char> bytes = readBytes(path);
    // libjpeg only warns when the data ends early and fills in the rest, so half a file is no
    // error. The missing part has no defined content to compare, which is why only the size is
    // checked below.
    bytes.resize(bytes.size() / 2);
    writeBytes(path, bytes);
    FilePtr file = open(path);
    const DecodedImage image = vexl::decodeJPG(file.get());
    EXPECT_EQ(image.pixels.size(), 32u * 32u * 3u);
}

// --- BMP ---------------------------------------------------------------------

TEST(DecodeBmp, BottomUpRowsArePaddedAndFlipped) {
    TempDir dir;
    // 3 pixels of 3 bytes: 9 bytes of each 12-byte row are pixels.
    const std::vector<unsigned char> data = {
        1, 2, 3, 4, 5, 6, 7, 8, 9, 0xee, 0xee, 0xee,               // bottom row in the image
        10, 11, 12, 13, 14, 15, 16, 17, 18, 0xee, 0xee, 0xee,      // top row
    };
    // The header lists its own size, width, height, bits per pixel and compression. A positive
    // height means that the file starts with the bottom row.
    writeBmp(dir.path("a.bmp"), {40, 3, 2, 24, 0}, data);
    FilePtr file = open(dir.path("a.bmp"));
    const DecodedImage image = vexl::decodeBMP("a.bmp", file.get());
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.format, PixelFormat::BGR);
    // The row stored last comes first, the three padding bytes of each row are gone, and the
    // channels keep the file's blue, green, red order.
    EXPECT_EQ(bytesOf(image), (std::vector<unsigned char>{10, 11, 12, 13, 14, 15, 16, 17, 18, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(DecodeBmp, NegativeHeightIsTopDown) {
    TempDir dir;
    // A row of one pixel takes 3 bytes and is padded to 4; the zeros must not reach the image.
    const std::vector<unsigned char> data = {1, 2, 3, 0, 4, 5, 6, 0};
    writeBmp(dir.path("a.bmp"), {40, 1, -2, 24, 0}, data);
    FilePtr file = open(dir.path("a.bmp"));
    const DecodedImage image = vexl::decodeBMP("a.bmp", file.get());
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(bytesOf(image), (std::vector<unsigned char>{1, 2, 3, 4, 5, 6}));
}

// The order of the checks shows in the messages. A width of INT_MAX with 16 bytes of data is
// reported as missing data, while a width of 16385 with all its data present is refused for its
// size.
TEST(DecodeBmp, BadHeadersAndSizesAreRefused) {
    TempDir dir;
    struct Case {
        BmpHeader header;
        std::size_t dataBytes; // pixel data the file holds
        std::string error;
    };
    // Two pixels take 6 bytes, padded to 8, so 16 bytes hold two rows. Three rows need 8 + 8 + 6 =
    // 22, as the last may lack its padding; 21 are too few. The large sizes are ones that 32-bit
    // arithmetic gets wrong: INT_MIN has no positive counterpart, 800000000 * 3 exceeds INT_MAX,
    // and 65536 * 65536 wraps to 0. Each must still end in an ordinary error.
    const Case cases[] = {
        {{12, 2, 2, 24, 0}, 16, "Unsupported header size. (b.bmp)"},
        {{40, 2, 2, 32, 0}, 16, "Bpp not supported. (b.bmp)"},
        {{40, 2, 2, 24, 1}, 16, "Compression not supported. (b.bmp)"},
        // No rows to read: sizes no picture has.
        {{40, 0, 2, 24, 0}, 16, "Error reading file. (b.bmp)"},
        {{40, -2, 2, 24, 0}, 16, "Error reading file. (b.bmp)"},
        {{40, 2, 0, 24, 0}, 16, "Error reading file. (b.bmp)"},
        // Rows the file does not hold, whatever size they declare: the last row cannot be read.
        {{40, 2, 3, 24, 0}, 16, "Error reading data. (b.bmp)"},
        {{40, 1000, -1000, 24, 0}, 16, "Error reading data. (b.bmp)"},
        {{40, 16384, 1, 24, 0}, 16, "Error reading data. (b.bmp)"},
        {{40, 2, INT_MIN, 24, 0}, 16, "Error reading data. (b.bmp)"},
        {{40, INT_MAX, 2, 24, 0}, 16, "Error reading data. (b.bmp)"},
        {{40, INT_MAX, INT_MIN, 24, 0}, 16, "Error reading data. (b.bmp)"},
        {{40, 800000000, 1, 24, 0}, 16, "Error reading data. (b.bmp)"},
        {{40, 65536, 65536, 24, 0}, 16, "Error reading data. (b.bmp)"},
        {{40, 2, 3, 24, 0}, 8 + 8 + 5, "Error reading data. (b.bmp)"}, // one byte short of the last row
        // Rows the file holds, beyond what a texture takes.
        {{40, 16385, 1, 24, 0}, 16385 * 3, "Error reading file. (b.bmp)"},
        {{40, 2, 3, 24, 0}, 8 + 8 + 6, "(no error)"}, // the last row needs no padding
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.header.width << " x " << c.header.height << ", " << c.dataBytes
                                        << " bytes: " << c.error);
        writeBmp(dir.path("b.bmp"), c.header, std::vector<unsigned char>(c.dataBytes, 0));
        FilePtr file = open(dir.path("b.bmp"));
        EXPECT_EQ(errorOf([&] { vexl::decodeBMP("b.bmp", file.get()); }), c.error);
    }

    // Twelve bytes end inside the 14-byte file header, before any size could be read.
    writeBytes(dir.path("b.bmp"), {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0});
    FilePtr shortFile = open(dir.path("b.bmp"));
    EXPECT_EQ(errorOf([&] { vexl::decodeBMP("b.bmp", shortFile.get()); }), "Error reading file. (b.bmp)");
}

// --- WebP --------------------------------------------------------------------

namespace {
// Red and green wrap around at 256 in larger pictures. Alpha stays above zero for the widths used
// here, up to 200, which matters because WebP encoders may change the colour of fully transparent
// pixels.
std::vector<unsigned char> gradient(int width, int height) {
    std::vector<unsigned char> rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            rgba.insert(rgba.end(), {static_cast<unsigned char>(x * 20), static_cast<unsigned char>(y * 30), 77,
                                     static_cast<unsigned char>(255 - x)});
        }
    }
    return rgba;
}
} // namespace

TEST(DecodeWebp, FullSizeAtScaleOneAndAbove) {
    TempDir dir;
    const std::vector<unsigned char> rgba = gradient(4, 3);
    writeWebp(dir.path("a.webp"), 4, 3, rgba);
    for (double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        FilePtr file = open(dir.path("a.webp"));
        vexl::WebPDecoding decoding("a.webp", file.get(), scale);
        // The scaled size is known before finish() and follows the scale even above one: 4 x 3 at
        // 1.5 gives 6 x 4.5. The decoded image is not enlarged and stays 4 x 3.
        EXPECT_FLOAT_EQ(decoding.getScaledWidth(), static_cast<float>(4 * scale));
        EXPECT_FLOAT_EQ(decoding.getScaledHeight(), static_cast<float>(3 * scale));
        const DecodedImage image = decoding.finish();
        EXPECT_EQ(image.width, 4);
        EXPECT_EQ(image.height, 3);
        EXPECT_EQ(image.format, PixelFormat::RGBA);
        // An exact match is possible only because the file was written without loss.
        EXPECT_EQ(image.pixels, rgba);
    }
}

TEST(DecodeWebp, ReducedScaleDecodesAtDisplaySize) {
    TempDir dir;
    writeWebp(dir.path("a.webp"), 100, 60, gradient(100, 60));
    struct Case {
        double scale;
        int width;
        int height;
    };
    // 100 x 60 at 0.25 gives 25 x 15. At 0.001 the sides would come to 0.1 and 0.06, and both are
    // held at one pixel.
    for (const Case& c : {Case{0.5, 50, 30}, Case{0.25, 25, 15}, Case{0.001, 1, 1}}) {
        SCOPED_TRACE(c.scale);
        FilePtr file = open(dir.path("a.webp"));
        vexl::WebPDecoding decoding("a.webp", file.get(), c.scale);
        const DecodedImage image = decoding.finish();
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(c.width * c.height * 4));
    }
}

TEST(DecodeWebp, BadFilesGiveTheirMessages) {
    TempDir dir;
    writeWebp(dir.path("good.webp"), 64, 64, gradient(64, 64));
    const std::vector<unsigned char> good = readBytes(dir.path("good.webp"));

    writeBytes(dir.path("x.webp"), {});
    FilePtr empty = open(dir.path("x.webp"));
    EXPECT_EQ(errorOf([&] { vexl::WebPDecoding("x.webp", empty.get(), 1.0); }), "Couldn't open WebP file. (x.webp)");

    // Starts like a RIFF file but lacks the WEBP tag, so it can be read and is then rejected, with
    // another message than the empty file gets.
    writeBytes(dir.path("x.webp"), {'R', 'I', 'F', 'F', 1, 2, 3, 4, 'n', 'o', 'p', 'e'});
    FilePtr garbage = open(dir.path("x.webp"));
    EXPECT_EQ(errorOf([&] { vexl::WebPDecoding("x.webp", garbage.get(), 1.0); }), "Invalid WebP file. (x.webp)");

    // The header survives, the picture does not: known only when finished.
    writeBytes(dir.path("x.webp"), std::vector<unsigned char>(good.begin(), good.begin() + 40));
    FilePtr truncated = open(dir.path("x.webp"));
    // Must not throw: the header alone gives the scaled size. The error of the damaged picture
    // waits until finish() is called.
    vexl::WebPDecoding decoding("x.webp", truncated.get(), 1.0);
    EXPECT_FLOAT_EQ(decoding.getScaledWidth(), 64.0f);
    EXPECT_EQ(errorOf([&] { decoding.finish(); }), "Can't decode WebP file. (x.webp)");
}

TEST(DecodeWebp, AFolderNamedLikeAnImageCannotBeOpened) {
    TempDir dir;
    std::filesystem::create_directory(dir.path("d.webp"));
    // On Linux fopen opens a folder for reading and only the reads fail, so the decoder receives a
    // valid handle that yields no data.
    FilePtr folder = open(dir.path("d.webp"));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(errorOf([&] { vexl::WebPDecoding("d.webp", folder.get(), 1.0); }), "Couldn't open WebP file. (d.webp)");
}

TEST(DecodeWebp, UnfinishedDecodingJoinsOnDestruction) {
    TempDir dir;
    writeWebp(dir.path("a.webp"), 200, 200, gradient(200, 200));
    // Declared outside the inner block so that the file outlives the decoding that uses it. The
    // decoding is destroyed there without finish(); a crash or hang in its destructor would keep
    // the test from reaching SUCCEED().
    FilePtr file = open(dir.path("a.webp"));
    { vexl::WebPDecoding decoding("a.webp", file.get(), 1.0); }
    SUCCEED();
}

// --- size limit ----------------------------------------------------------------

TEST(ImageSizeLimit, PicturesBeyondTheLimitAreRefusedFromTheirHeader) {
    TempDir dir;
    // The longer side is 8 in all five files. The two PNG files put it once in the width and once
    // in the height, so that a check of one side alone would fail.
    writePng(dir.path("a.png"), 8, 2, PNG_COLOR_TYPE_RGB, 8, std::vector<unsigned char>(8 * 2 * 3, 9));
    writePng(dir.path("tall.png"), 2, 8, PNG_COLOR_TYPE_RGB, 8, std::vector<unsigned char>(2 * 8 * 3, 9));
    writeJpeg(dir.path("a.jpg"), 8, 2, JCS_RGB, std::vector<unsigned char>(8 * 2 * 3, 9));
    writeBmp(dir.path("a.bmp"), {40, 8, -2, 24, 0}, std::vector<unsigned char>(24 * 2, 9));
    writeWebp(dir.path("a.webp"), 8, 2, std::vector<unsigned char>(8 * 2 * 4, 9));
    using Decode = std::function<void(const std::string&, FILE*, int)>;
    struct Case {
        const char* name;
        Decode decode;
        std::string error;
    };
    // The JPEG decoder is given no name, so its message carries none. The WebP entry calls
    // finish() as well, so that the accepted case covers the whole decoding and not just the
    // header.
    const Case cases[] = {
        {"a.png", [](const std::string& n, FILE* f, int m) { vexl::decodePNG(n, f, m); }, "Error reading file. (a.png)"},
        {"tall.png", [](const std::string& n, FILE* f, int m) { vexl::decodePNG(n, f, m); },
         "Error reading file. (tall.png)"},
        {"a.jpg", [](const std::string&, FILE* f, int m) { vexl::decodeJPG(f, m); },
         "Maximum supported image dimension is 7 pixels"},
        {"a.bmp", [](const std::string& n, FILE* f, int m) { vexl::decodeBMP(n, f, m); }, "Error reading file. (a.bmp)"},
        {"a.webp", [](const std::string& n, FILE* f, int m) { vexl::WebPDecoding(n, f, 1.0, m).finish(); },
         "Couldn't open WebP file. (a.webp)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilePtr over = open(dir.path(c.name));
        // One less than the longer side must refuse the picture; a limit of exactly 8 must accept
        // it, which makes the limit inclusive.
        EXPECT_EQ(errorOf([&] { c.decode(c.name, over.get(), 7); }), c.error);
        FilePtr at = open(dir.path(c.name));
        EXPECT_EQ(errorOf([&] { c.decode(c.name, at.get(), 8); }), "(no error)") << "as large as the limit";
    }
}

TEST(ImageSizeLimit, WithoutALimitGivenNoSideBeyond16384IsTaken) {
    TempDir dir;
    // One pixel wider than the default limit.
    writePng(dir.path("wide.png"), 16385, 1, PNG_COLOR_TYPE_GRAY, 8, std::vector<unsigned char>(16385, 0));
    FilePtr file = open(dir.path("wide.png"));
    EXPECT_EQ(errorOf([&] { vexl::decodePNG("wide.png", file.get()); }), "Error reading file. (wide.png)");
}

// --- hostile headers -------------------------------------------------------------

namespace {

// What one call costs, measured in a child process so that the peak is the
// call's own: how far the resident memory grew, and the calling thread's
// processor time. The call returns the error it met.
struct Cost {
    // The -1 values remain when nothing was measured, because the pipe failed or the child died
    // without a report. The test that checks for a growth of at least 0 then fails instead of
    // passing on missing numbers.
    long growthKb = -1;
    double seconds = -1;
    std::string error;
};

// The child runs the call and writes one line such as "1520 0.004100000 Error reading file.
// (a.png)" into the pipe. The parent collects it until the pipe closes, waits for the child and
// splits the line into the three fields.
Cost costOf(const std::function<std::string()>& call) {
    int channel[2];
    if (pipe(channel) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // ru_maxrss is a peak that never falls, in kilobytes on Linux. The difference is therefore
        // how far the call pushed it up, and a call that stays below the earlier peak counts as 0.
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        const double start = zr_test::threadSeconds();
        const std::string error = call();
        const double seconds = zr_test::threadSeconds() - start;
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        // The error goes last because it contains spaces. dprintf writes straight to the
        // descriptor, so no buffered text is lost in the exit that follows.
        dprintf(channel[1], "%ld %.9f %s", after.ru_maxrss - before.ru_maxrss, seconds, error.c_str());
        // Ends the child on the spot. Returning would run the rest of the test a second time, and
        // exit() would flush output buffers and run exit handlers inherited from the parent.
        _exit(0);
    }
    // The parent has to give up its own writing end, or read() below would wait for ever: a pipe
    // reports its end only once every writer has closed it.
    close(channel[1]);
    std::string report;
    char buffer[256];
    // Reading comes before waitpid, so a child with a long report cannot block on a full pipe
    // while the parent waits for it to end.
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) {
        report.append(buffer, static_cast<std::size_t>(got));
    }
    close(channel[0]);
    int status = 0;
    // Collects the ended child, which would otherwise stay behind as a zombie; the status itself
    // is not used.
    waitpid(child, &status, 0);
    Cost cost;
    std::istringstream fields(report);
    fields >> cost.growthKb >> cost.seconds;
    // std::ws skips the space after the second number, and getline takes the rest of the line with
    // its spaces.
    std::getline(fields >> std::ws, cost.error);
    return cost;
}

using Decode = std::function<void(const std::string& name, FILE* file)>;

// Decodes the file as the game does, without a limit of its own; the error, or "(no error)".
std::string errorDecoding(const std::string& path, const std::string& name, const Decode& decode) {
    FilePtr file = open(path);
    return errorOf([&] { decode(name, file.get()); });
}

const Decode png = [](const std::string& n, FILE* f) { vexl::decodePNG(n, f); };
const Decode jpeg = [](const std::string&, FILE* f) { vexl::decodeJPG(f); };
const Decode bmp = [](const std::string& n, FILE* f) { vexl::decodeBMP(n, f); };
// finish() belongs to the measured call: a picture whose header passes would otherwise never be
// decoded, and its cost and error would be missed.
const Decode webp = [](const std::string& n, FILE* f) { vexl::WebPDecoding(n, f, 1.0).finish(); };

// A header without a single row behind it. The bytes are read back before the directory goes out
// of scope.
std::vector<unsigned char> bmpHeader(std::int32_t width, std::int32_t height) {
    TempDir dir;
    writeBmp(dir.path("h.bmp"), {40, width, height, 24, 0}, {});
    return readBytes(dir.path("h.bmp"));
}

} // namespace

TEST(HostileHeaders, AreRefusedBeforeTheyCostMemoryOrTime) {
    TempDir dir;
    // What refusing may cost at most: loading a real picture, twice the icon's size.
    std::vector<unsigned char> varied(1024 * 1024 * 4);
    for (std::size_t i = 0; i < varied.size(); ++i) {
        // Gives bytes that vary over the whole picture, so that decoding it takes real work. i * i
        // reaches about 1.8e13 and relies on a 64-bit size_t.
        varied[i] = static_cast<unsigned char>(i * i >> 7);
    }
    writePng(dir.path("real.png"), 1024, 1024, PNG_COLOR_TYPE_RGB_ALPHA, 8, varied);
    const Cost real = costOf([&] { return errorDecoding(dir.path("real.png"), "real.png", png); });
    // Without this a failed run could leave a meaningless time behind, and that time is the limit
    // for the cases below.
    ASSERT_EQ(real.error, "(no error)");

    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        Decode decode;
        std::string error;
    };
    // Both sides are within the limit of 16384, but their product of 268435456 is sixteen times
    // the allowed number of pixels.
    const std::string tooManyPixels = "Image of 16384 x 16384 pixels exceeds the maximum of 16777216 pixels";
    // 0x7ffffff0 is 16 below 2 to the power of 31, close to the longest chunk PNG allows, while
    // the files themselves are small. Memory set aside by the declared length would show as
    // growth. The 5000 scans do the same for time: each one costs a pass over the picture, so
    // decoding has to stop at the 65th.
    const Case cases[] = {
        // Text and profile chunks are skipped, whatever length they declare.
        {"itxt.png", pngWithChunk(4, 2, "iTXt", 0x7ffffff0, 3), png, "Error reading file. (itxt.png)"},
        {"itxt_filled.png", pngWithChunk(4, 2, "iTXt", 0x30000000, 73), png, "Error reading file. (itxt_filled.png)"},
        {"ztxt.png", pngWithChunk(4, 2, "zTXt", 0x7ffffff0, 3), png, "Error reading file. (ztxt.png)"},
        {"iccp.png", pngWithChunk(4, 2, "iCCP", 0x7ffffff0, 3), png, "Error reading file. (iccp.png)"},
        {"unknown.png", pngWithChunk(4, 2, "zzZz", 0x7ffffff0, 3), png, "Error reading file. (unknown.png)"},
        {"square.png", pngWithChunk(16384, 16384, "IDAT", 0x7ffffff0, 3), png, "Error reading file. (square.png)"},
        {"wide.png", pngWithChunk(0x7fffffff, 1, "IDAT", 0x7ffffff0, 3), png, "Error reading file. (wide.png)"},
        {"square.jpg", jpegWithEmptyScans(16384, 16384, 1), jpeg, tooManyPixels},
        {"wide.jpg", jpegWithEmptyScans(16385, 1, 1), jpeg, "Maximum supported image dimension is 16384 pixels"},
        {"scans.jpg", jpegWithEmptyScans(256, 256, 5000), jpeg, "Scan number 65 exceeds maximum scans (64)"},
        {"square.bmp", bmpHeader(16384, -16384), bmp, "Error reading data. (square.bmp)"},
        {"wide.bmp", bmpHeader(0x7fffffff, 1), bmp, "Error reading data. (wide.bmp)"},
        {"square.webp", webpLosslessHeader(16384, 16384), webp, "Couldn't open WebP file. (square.webp)"},
        {"canvas.webp", webpExtendedHeader(20000, 20000), webp, "Couldn't open WebP file. (canvas.webp)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written before the measurement, so that only opening and decoding the file fall into the
        // child's account.
        writeBytes(dir.path(c.name), c.bytes);
        const Cost cost = costOf([&] { return errorDecoding(dir.path(c.name), c.name, c.decode); });
        EXPECT_EQ(cost.error, c.error);
        EXPECT_GE(cost.growthKb, 0);
        // A buffer for 16384 x 16384 RGB pixels would take 768 MB once filled, so 16 MB separates
        // an early refusal from an attempt to decode.
        EXPECT_LT(cost.growthKb, 16 * 1024) << "kB beyond the process's size";
        // Compares with a time taken on the same machine, as a fixed number of seconds would
        // depend on its speed.
        EXPECT_LT(cost.seconds, real.seconds) << "seconds against " << real.seconds << " for a real picture";
    }
}

TEST(HostileHeaders, PicturesWithinTheBoundsAreTakenAsBefore) {
    TempDir dir;
    // As many pixels as allowed, in a strip as wide as a texture; one row more is too many.
    writePng(dir.path("strip.png"), 16384, 1024, PNG_COLOR_TYPE_GRAY, 8, std::vector<unsigned char>(16384 * 1024, 5));
    EXPECT_EQ(errorDecoding(dir.path("strip.png"), "strip.png", png), "(no error)");
    // 16384 * 1025 is 16793600, just above 16777216. Neither side exceeds its limit, so the number
    // of pixels alone refuses the picture.
    writePng(dir.path("over.png"), 16384, 1025, PNG_COLOR_TYPE_GRAY, 8, std::vector<unsigned char>(16384 * 1025, 5));
    EXPECT_EQ(errorDecoding(dir.path("over.png"), "over.png", png), "Error reading file. (over.png)");

    // Skipped text, gamma and colour profile chunks leave the pixels as they are.
    const std::vector<unsigned char> pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    writePng(dir.path("plain.png"), 2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, pixels);
    std::vector<unsigned char> bytes = readBytes(dir.path("plain.png"));
    bytes = withPngChunk(bytes, "tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'});
    // The bytes 0x3a98 are 15000, which PNG reads as a gamma of 0.15. That is far from the usual
    // 0.45, so a decoder that applied it would visibly change the pixels compared below.
    bytes = withPngChunk(bytes, "gAMA", {0, 0, 0x3a, 0x98});
    bytes = withPngChunk(bytes, "sRGB", {0});
    writeBytes(dir.path("tagged.png"), bytes);
    FilePtr tagged = open(dir.path("tagged.png"));
    EXPECT_EQ(vexl::decodePNG("tagged.png", tagged.get()).pixels, pixels);

    // An encoder's progressive file has some ten scans.
    std::vector<unsigned char> rgb(64 * 48 * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        rgb[i] = static_cast<unsigned char>(i * 13);
    }
    // The same pixels at the same quality, written once in several scans and once in a single one,
    // so both files should decode to nearly the same image.
    writeJpeg(dir.path("progressive.jpg"), 64, 48, JCS_RGB, rgb, 90, true);
    writeJpeg(dir.path("baseline.jpg"), 64, 48, JCS_RGB, rgb, 90, false);
    FilePtr progressive = open(dir.path("progressive.jpg"));
    FilePtr baseline = open(dir.path("baseline.jpg"));
    const DecodedImage fromProgressive = vexl::decodeJPG(progressive.get());
    const DecodedImage fromBaseline = vexl::decodeJPG(baseline.get());
    ASSERT_EQ(fromProgressive.pixels.size(), fromBaseline.pixels.size());
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        // Stops at the first byte that differs, since a bad decoding could otherwise report
        // thousands of the 9216 bytes.
        ASSERT_NEAR(fromProgressive.pixels[i], fromBaseline.pixels[i], 2) << "byte " << i;
    }
}
