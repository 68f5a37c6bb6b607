/*
 * Writes image files for tests, or builds their bytes in memory. PNG, JPEG and WebP pixels go
 * through libpng, libjpeg and libwebp, while bitmaps and the deliberately odd files are put
 * together byte by byte. Bitmaps and WebP containers take numbers low byte first from put32 and
 * put16, PNG and JPEG high byte first from putBig32 and putBig16. The in-memory builders touch no
 * disk; writeBytes turns their result into a file.
 */
#include "image_files.h"

#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testimages {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexl-test-XXXXXX").string();
    // mkdtemp replaces the X's inside the buffer it is given, so pattern has to be writable and
    // dir_ is set only afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    dir_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload reports a failed removal through ignored instead of throwing, which
    // would end the program from a destructor.
    std::filesystem::remove_all(dir_, ignored);
}

void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<unsigned char> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators hand over raw bytes, whitespace included. A file that cannot be
    // opened gives an empty vector, the same as an empty file.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writePng(const std::string& path, int width, int height, int colorType, int bitDepth,
              const std::vector<unsigned char>& pixels, const PngPalette* palette) {
    FILE* file = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bitDepth, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette != nullptr) {
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(palette->rgb.data()),
                     static_cast<int>(palette->rgb.size() / 3));
        if (!palette->alpha.empty()) {
            png_set_tRNS(png, info, palette->alpha.data(), static_cast<int>(palette->alpha.size()), nullptr);
        }
    }
    // This writes the header and palette chunks set above, so it must come after them and before
    // the first row.
    png_write_info(png, info);
    // The row size follows from the header: 5 pixels at 1 bit take 1 byte, 3 pixels of 16-bit RGB
    // take 18. pixels must hold height such rows without gaps.
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    for (int r = 0; r < height; ++r) {
        png_write_row(png, pixels.data() + rowBytes * static_cast<std::size_t>(r));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

void writeJpeg(const std::string& path, int width, int height, int colorSpace,
               const std::vector<unsigned char>& pixels, int quality, bool progressive) {
    FILE* file = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct jpeg{};
    jpeg_error_mgr errors{};
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    jpeg_stdio_dest(&jpeg, file);
    jpeg.image_width = static_cast<JDIMENSION>(width);
    jpeg.image_height = static_cast<JDIMENSION>(height);
    jpeg.in_color_space = static_cast<J_COLOR_SPACE>(colorSpace);
    jpeg.input_components = colorSpace == JCS_GRAYSCALE ? 1 : colorSpace == JCS_CMYK ? 4 : 3;
    // The defaults depend on in_color_space and overwrite quality and scan settings, so the input
    // fields come before this call, jpeg_set_quality and jpeg_simple_progression after it.
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, quality, TRUE);
    if (progressive) {
        jpeg_simple_progression(&jpeg);
    }
    jpeg_start_compress(&jpeg, TRUE);
    const std::size_t rowBytes = static_cast<std::size_t>(width * jpeg.input_components);
    while (jpeg.next_scanline < jpeg.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(pixels.data()) + rowBytes * jpeg.next_scanline;
        jpeg_write_scanlines(&jpeg, &row, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    std::fclose(file);
}

void writeWebp(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba) {
    uint8_t* output = nullptr;
    // The stride of width * 4 means rows without gaps. libwebp allocates output, so it is copied
    // into a vector and then released with WebPFree.
    const std::size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &output);
    writeBytes(path, std::vector<unsigned char>(output, output + size));
    WebPFree(output);
}

namespace {
// Low byte first: 0x01020304 is appended as 04 03 02 01.
void put32(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
}
void put16(std::vector<unsigned char>& out, std::uint16_t value) {
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}
} // namespace

void writeBmp(const std::string& path, const BmpHeader& header, const std::vector<unsigned char>& data) {
    std::vector<unsigned char> out{'B', 'M'};
    // 54 is the 14-byte file header plus a 40-byte info header. The layout below is fixed to that,
    // so another infoSize changes the field and nothing else.
    put32(out, static_cast<std::uint32_t>(54 + data.size()));
    put32(out, 0);
    put32(out, 54);  // pixel data offset
    put32(out, header.infoSize);
    put32(out, static_cast<std::uint32_t>(header.width));
    // A negative height keeps its two's complement bits, so -2 is stored as 0xfffffffe; in a
    // bitmap that marks rows stored top first.
    put32(out, static_cast<std::uint32_t>(header.height));
    put16(out, 1);
    put16(out, header.bitsPerPixel);
    put32(out, header.compression);
    put32(out, static_cast<std::uint32_t>(data.size()));
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    out.insert(out.end(), data.begin(), data.end());
    writeBytes(path, out);
}

namespace {
void putBig32(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<unsigned char>(value >> shift));
    }
}
void putBig16(std::vector<unsigned char>& out, unsigned value) {
    out.push_back(static_cast<unsigned char>(value >> 8));
    out.push_back(static_cast<unsigned char>(value));
}
// The length counts data alone, the checksum type and data: 2 data bytes give a length of 2 and a
// CRC over 6 bytes. typeAt marks where that range begins, as out may hold earlier chunks.
void pngChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
    putBig32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBig32(out, static_cast<std::uint32_t>(crc32(0, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt))));
}
} // namespace

std::vector<unsigned char> withPngChunk(const std::vector<unsigned char>& png, const char* type,
                                        const std::vector<unsigned char>& data) {
    // The 8-byte signature plus the whole IHDR chunk: 4 length, 4 type, 13 data and 4 CRC bytes.
    // png must be at least these 33 bytes long.
    constexpr std::size_t afterHeader = 8 + 25;
    std::vector<unsigned char> out(png.begin(), png.begin() + afterHeader);
    pngChunk(out, type, data);
    out.insert(out.end(), png.begin() + afterHeader, png.end());
    return out;
}

std::vector<unsigned char> pngWithChunk(std::uint32_t width, std::uint32_t height, const char* type,
                                        std::uint32_t declaredLength, std::size_t present) {
    std::vector<unsigned char> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> header;
    putBig32(header, width);
    putBig32(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, not interlaced
    pngChunk(out, "IHDR", header);
    // Written by hand because pngChunk would store the true length. With declaredLength 1000 and
    // present 10 the result is 33 + 8 + 10 = 51 bytes, ending without a CRC.
    putBig32(out, declaredLength);
    out.insert(out.end(), type, type + 4);
    out.resize(out.size() + present, 0);
    return out;
}

namespace {
// Deflates data into out, ending with the flush given (after a full flush, what follows
// decodes without what came before).
void deflateFlushed(z_stream& stream, const std::vector<unsigned char>& data, int flush,
                    std::vector<unsigned char>& out) {
    stream.next_in = const_cast<unsigned char*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    unsigned char buffer[65536];
    // A full buffer may mean that more output is waiting, so deflate is called until it leaves
    // room to spare.
    do {
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        deflate(&stream, flush);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
    } while (stream.avail_out == 0);
}
} // namespace

std::vector<unsigned char> pngWithTrailingData(int width, int height, const std::vector<unsigned char>& rgba,
                                               bool interlaced, std::size_t extra) {
    // The rows as the stream holds them: each preceded by its filter type (none),
    // interlaced ones as the seven passes' sub-pictures one after the other.
    struct Pass {
        int x, y, dx, dy;
    };
    const std::vector<Pass> passes = interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8},
                                                                    {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2},
                                                                    {0, 1, 1, 2}}
                                                : std::vector<Pass>{{0, 0, 1, 1}};
    std::vector<unsigned char> raw;
    for (const Pass& pass : passes) {
        // A pass without columns has no rows in the stream either, so its filter bytes must be
        // left out: at width 4 the pass starting at column 4 is skipped.
        if (pass.x >= width) {
            continue;
        }
        for (int y = pass.y; y < height; y += pass.dy) {
            raw.push_back(0);
            for (int x = pass.x; x < width; x += pass.dx) {
                const auto at = rgba.begin() + (static_cast<long>(y) * width + x) * 4;
                raw.insert(raw.end(), at, at + 4);
            }
        }
    }
    // The padding: one deflated mebibyte of zeros, repeated; each copy decodes on its own.
    z_stream stream{};
    // One stream serves all three deflateFlushed calls, so the zlib header appears once, at the
    // start of data, and copy is pure block data that can be appended repeatedly.
    deflateInit(&stream, 9);
    std::vector<unsigned char> data;
    deflateFlushed(stream, raw, Z_FULL_FLUSH, data);
    std::vector<unsigned char> zeros(1 << 20, 0);
    std::vector<unsigned char> copy;
    deflateFlushed(stream, zeros, Z_FULL_FLUSH, copy);
    uLong checksum = adler32(adler32(0, nullptr, 0), raw.data(), static_cast<uInt>(raw.size()));
    const uLong zerosChecksum = adler32(adler32(0, nullptr, 0), zeros.data(), static_cast<uInt>(zeros.size()));
    // Whole copies are added until extra is reached: 0 adds none, 1 adds one. adler32_combine
    // extends the checksum without running over the zeros again.
    for (std::size_t added = 0; added < extra; added += copy.size()) {
        data.insert(data.end(), copy.begin(), copy.end());
        checksum = adler32_combine(checksum, zerosChecksum, static_cast<z_off_t>(zeros.size()));
    }
    // The last block, then the checksum of everything the stream holds.
    std::vector<unsigned char> end;
    deflateFlushed(stream, {}, Z_FINISH, end);
    deflateEnd(&stream);
    // The last 4 bytes of end are zlib's own checksum, which counted the zeros once. The one
    // computed above takes their place.
    data.insert(data.end(), end.begin(), end.end() - 4);
    putBig32(data, static_cast<std::uint32_t>(checksum));

    std::vector<unsigned char> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> header;
    putBig32(header, static_cast<std::uint32_t>(width));
    putBig32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, static_cast<unsigned char>(interlaced ? 1 : 0)});  // 8-bit RGBA
    pngChunk(out, "IHDR", header);
    // The stream is cut into IDAT chunks of at most 65536 bytes, which a decoder joins again:
    // 150000 bytes become 65536, 65536 and 18928.
    for (std::size_t at = 0; at < data.size(); at += 65536) {
        const auto from = data.begin() + static_cast<long>(at);
        pngChunk(out, "IDAT", std::vector<unsigned char>(from, from + static_cast<long>(std::min<std::size_t>(65536, data.size() - at))));
    }
    pngChunk(out, "IEND", {});
    return out;
}

std::vector<unsigned char> jpegWithEmptyScans(int width, int height, int scans) {
    std::vector<unsigned char> out;
    // Room for all of it up front: GCC's bounds warnings misread the growth of a tiny vector.
    out.reserve(128 + 10 * static_cast<std::size_t>(std::max(scans, 0)));
    out.insert(out.end(), {0xff, 0xd8});
    // One quantisation table of ones.
    out.insert(out.end(), {0xff, 0xdb, 0, 67, 0});
    // The segment length of 67 counts its own 2 bytes, 1 byte of precision and table number, and
    // these 64 values.
    out.resize(out.size() + 64, 1);
    // Progressive frame, one 8-bit component.
    out.insert(out.end(), {0xff, 0xc2, 0, 11, 8});
    putBig16(out, static_cast<unsigned>(height));
    putBig16(out, static_cast<unsigned>(width));
    out.insert(out.end(), {1, 1, 0x11, 0});
    // A DC table with the one code "0" for difference class 0.
    out.insert(out.end(), {0xff, 0xc4, 0, 20, 0x00, 1});
    out.resize(out.size() + 15, 0);
    out.push_back(0);
    for (int i = 0; i < scans; ++i) {
        // The next marker follows the scan header directly, so a scan costs 10 bytes whatever the
        // picture size. Zero or negative scans add none.
        out.insert(out.end(), {0xff, 0xda, 0, 8, 1, 1, 0x00, 0, 0, 0});  // DC first scan
    }
    out.insert(out.end(), {0xff, 0xd9});
    return out;
}

namespace {
std::vector<unsigned char> riff(const char* chunk, const std::vector<unsigned char>& data) {
    std::vector<unsigned char> out{'R', 'I', 'F', 'F'};
    // The size counts what comes after it: 4 bytes of WEBP, 8 of chunk header and the data, so 8
    // data bytes give 20. No pad byte is written, so data must have an even length.
    put32(out, static_cast<std::uint32_t>(4 + 8 + data.size()));
    out.insert(out.end(), {'W', 'E', 'B', 'P'});
    out.insert(out.end(), chunk, chunk + 4);
    put32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}
} // namespace

std::vector<unsigned char> webpLosslessHeader(int width, int height) {
    // Signature, then width - 1 and height - 1 in 14 bits each, no alpha, version 0.
    const std::uint32_t bits = static_cast<std::uint32_t>(width - 1) | static_cast<std::uint32_t>(height - 1) << 14;
    std::vector<unsigned char> data{0x2f};
    // For 100 x 50 the value is 99 + 49 * 16384 = 802915.
    put32(data, bits);
    data.resize(data.size() + 3, 0);
    return riff("VP8L", data);
}

std::vector<unsigned char> webpExtendedHeader(int width, int height) {
    std::vector<unsigned char> data(4, 0);
    // Sides are stored less one in 3 bytes, low byte first: 300 becomes 299, or 2b 01 00.
    for (const int side : {width - 1, height - 1}) {
        for (int i = 0; i < 3; ++i) {
            data.push_back(static_cast<unsigned char>(side >> (8 * i)));
        }
    }
    return riff("VP8X", data);
}

} // namespace testimages
