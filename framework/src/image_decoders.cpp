#include "vexl/image_decoders.h"

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace vexl {

std::vector<const unsigned char*> DecodedImage::rowPointers() const {
    std::vector<const unsigned char*> rows(static_cast<std::size_t>(height));
    for (int r = 0; r < height; ++r) {
        rows[static_cast<std::size_t>(r)] = row(r);
    }
    return rows;
}

bool imageFits(long long width, long long height, int maxSide) {
    return width >= 1 && height >= 1 && width <= maxSide && height <= maxSide && width * height <= maxImagePixels;
}

namespace {

std::runtime_error fileError(const char* prefix, const std::string& filename) {
    return std::runtime_error(prefix + filename + ")");
}

// --- PNG -------------------------------------------------------------------
// libpng reports errors by longjmp: the frame holding the setjmp must own no
// C++ object with a destructor, so the read lives in functions of their own.

// The file libpng reads from, and the picture's rows once its header is read.
struct PngSource {
    std::FILE* file;
    png_uint_32 rows = 0;  // 0 until the header is read
    bool interlaced = false;
};

// What readPngRows's jump carries when the picture is whole; libpng's own errors carry 1.
constexpr int pngRowsDone = 2;

// Reads for libpng, but nothing once the last row is decoded: whatever the
// compressed data holds beyond the picture (an encoder's checksum, or gigabytes
// of a small file's padding) would otherwise be inflated in full.
void readPngBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    const bool rowsDone = source->rows != 0 && (source->interlaced ? png_get_current_pass_number(png) >= 7
                                                                   : png_get_current_row_number(png) >= source->rows);
    if (rowsDone) {
        png_longjmp(png, pngRowsDone);
    }
    if (std::fread(data, 1, length, source->file) != length) {
        png_error(png, "Read Error");
    }
}

// Reads up to the first image data and sets up the transforms; false on an
// error or a picture beyond the bounds.
bool startPng(png_structp png, png_infop info, PngSource* source, int maxSide) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    // libpng checks the header against these before it allocates any row.
    png_set_user_limits(png, static_cast<png_uint_32>(maxSide), static_cast<png_uint_32>(maxSide));
    // Every chunk but the header, palette, transparency and image data is
    // skipped unread. libpng would otherwise allocate (and clear) whatever
    // length a text or profile chunk declares: its chunk size limit only warns.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_read_fn(png, source, readPngBytes);
    png_set_sig_bytes(png, 4);
    png_read_info(png, info);
    if (!imageFits(png_get_image_width(png, info), png_get_image_height(png, info), maxSide)) {
        png_error(png, "picture too large");
    }
    source->rows = png_get_image_height(png, info);
    source->interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    png_set_gray_to_rgb(png);
    png_set_strip_16(png);
    png_set_expand(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

// The chunks after the image data (text, times) are not read: the picture is
// whole once its last row is.
bool readPngRows(png_structp png, png_bytepp rows) {
    switch (setjmp(png_jmpbuf(png))) {
    case 0:
        break;
    case pngRowsDone:
        return true;
    default:
        return false;
    }
    png_read_image(png, rows);
    return true;
}

// --- JPEG ------------------------------------------------------------------
// A progressive file passes over the whole picture once per scan, and a scan
// can be a dozen bytes: this bounds the work a small file can ask for. Encoders
// write about ten scans.
constexpr int maxJpegScans = 64;

struct JpegErrorManager {
    jpeg_error_mgr base;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr info) {
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Ends the read with a message of our own, as the library ends it with its own.
// No frame it jumps over may own an object with a destructor.
template <typename... Values>
[[noreturn]] void jpegRefuse(j_common_ptr info, const char* format, Values... values) {
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    std::snprintf(manager->message, sizeof manager->message, format, values...);
    std::longjmp(manager->jump, 1);
}

void jpegProgress(j_common_ptr info) {
    const int scan = reinterpret_cast<j_decompress_ptr>(info)->input_scan_number;
    if (scan > maxJpegScans) {
        jpegRefuse(info, "Scan number %d exceeds maximum scans (%d)", scan, maxJpegScans);
    }
}

// Reads the header and starts decompression. Grey and colour images come out
// as RGB; CMYK and YCCK only as CMYK, which the caller converts.
bool startJpeg(jpeg_decompress_struct* jpeg, JpegErrorManager* errors, std::FILE* file, int maxSide) {
    if (setjmp(errors->jump)) {
        return false;
    }
    jpeg_create_decompress(jpeg);
    errors->progress.progress_monitor = jpegProgress;
    jpeg->progress = &errors->progress;
    jpeg_stdio_src(jpeg, file);
    jpeg_read_header(jpeg, TRUE);
    const auto limit = static_cast<JDIMENSION>(maxSide);
    if (jpeg->image_width > limit || jpeg->image_height > limit) {
        ERREXIT1(jpeg, JERR_IMAGE_TOO_BIG, limit);
    }
    if (!imageFits(jpeg->image_width, jpeg->image_height, maxSide)) {
        jpegRefuse(reinterpret_cast<j_common_ptr>(jpeg), "Image of %u x %u pixels exceeds the maximum of %lld pixels",
                   jpeg->image_width, jpeg->image_height, maxImagePixels);
    }
    const bool cmyk = jpeg->jpeg_color_space == JCS_CMYK || jpeg->jpeg_color_space == JCS_YCCK;
    jpeg->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(jpeg);
    return true;
}

bool readJpegRows(jpeg_decompress_struct* jpeg, JpegErrorManager* errors, unsigned char* pixels, std::size_t rowBytes) {
    if (setjmp(errors->jump)) {
        return false;
    }
    while (jpeg->output_scanline < jpeg->output_height) {
        JSAMPROW row = pixels + rowBytes * jpeg->output_scanline;
        jpeg_read_scanlines(jpeg, &row, 1);
    }
    jpeg_finish_decompress(jpeg);
    return true;
}

// --- BMP -------------------------------------------------------------------
std::uint32_t readU32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}
std::uint16_t readU16(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

} // namespace

DecodedImage decodePNG(const std::string& filename, std::FILE* file, int maxSide) {
    unsigned char signature[4];
    if (std::fread(signature, 1, 4, file) != 4 || png_sig_cmp(signature, 0, 4) != 0) {
        throw fileError("Error reading signature bytes. (", filename);
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        throw fileError("libpng error while reading (", filename);
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw fileError("libpng error while reading (", filename);
    }
    const auto fail = [&](const char* prefix) {
        png_destroy_read_struct(&png, &info, nullptr);
        return fileError(prefix, filename);
    };
    PngSource source{file};
    if (!startPng(png, info, &source, maxSide)) {
        throw fail("Error reading file. (");
    }

    DecodedImage image;
    const int channels = png_get_channels(png, info);
    if (channels != 3 && channels != 4) {
        throw fail("Unsupported number of channels. (");
    }
    image.format = channels == 4 ? PixelFormat::RGBA : PixelFormat::RGB;
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    if (png_get_rowbytes(png, info) != image.rowBytes()) {
        throw fail("Error reading file. (");
    }
    // libpng writes the rows straight into the image.
    image.pixels.resize(image.rowBytes() * static_cast<std::size_t>(image.height));
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (int r = 0; r < image.height; ++r) {
        rows[static_cast<std::size_t>(r)] = image.pixels.data() + image.rowBytes() * static_cast<std::size_t>(r);
    }
    if (!readPngRows(png, rows.data())) {
        throw fail("Error reading file. (");
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

DecodedImage decodeJPG(std::FILE* file, int maxSide) {
    jpeg_decompress_struct jpeg{};
    JpegErrorManager errors{};
    jpeg.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jpegErrorExit;
    const auto fail = [&]() {
        jpeg_destroy_decompress(&jpeg);
        return std::runtime_error(errors.message);
    };
    if (!startJpeg(&jpeg, &errors, file, maxSide)) {
        throw fail();
    }

    const bool cmyk = jpeg.out_color_space == JCS_CMYK;
    const std::size_t width = jpeg.output_width;
    const std::size_t height = jpeg.output_height;
    const std::size_t components = static_cast<std::size_t>(jpeg.output_components);
    std::vector<unsigned char> decoded(width * height * components);
    if (!readJpegRows(&jpeg, &errors, decoded.data(), width * components)) {
        throw fail();
    }
    const bool adobeInverted = jpeg.saw_Adobe_marker;
    jpeg_destroy_decompress(&jpeg);

    DecodedImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.format = PixelFormat::RGB;
    if (!cmyk) {
        image.pixels = std::move(decoded);
        return image;
    }
    // Adobe writes CMYK inverted (255 = no ink); others store ink amounts.
    image.pixels.resize(width * height * 3);
    for (std::size_t i = 0; i < width * height; ++i) {
        const unsigned char* in = decoded.data() + i * 4;
        unsigned char* out = image.pixels.data() + i * 3;
        const unsigned k = adobeInverted ? in[3] : 255u - in[3];
        for (int c = 0; c < 3; ++c) {
            const unsigned value = adobeInverted ? in[c] : 255u - in[c];
            out[c] = static_cast<unsigned char>(value * k / 255u);
        }
    }
    return image;
}

DecodedImage decodeBMP(const std::string& filename, std::FILE* file, int maxSide) {
    unsigned char header[28];
    if (std::fseek(file, 10, SEEK_SET) != 0 || std::fread(header, 1, sizeof header, file) != sizeof header) {
        throw fileError("Error reading file. (", filename);
    }
    const std::uint32_t dataOffset = readU32(header);
    const std::uint32_t infoSize = readU32(header + 4);
    const auto width = static_cast<std::int32_t>(readU32(header + 8));
    const auto height = static_cast<std::int32_t>(readU32(header + 12));
    const std::uint16_t bitsPerPixel = readU16(header + 18);
    const std::uint32_t compression = readU32(header + 20);
    if (infoSize != 40) {
        throw fileError("Unsupported header size. (", filename);
    }
    if (bitsPerPixel != 24) {
        throw fileError("Bpp not supported. (", filename);
    }
    if (compression != 0) {
        throw fileError("Compression not supported. (", filename);
    }
    // A file too short for its rows fails as reading its last row would, whatever
    // size it declares; only a file that holds its rows meets the size budget, which
    // keeps the row arithmetic below in range and refuses what no texture takes.
    const std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
    const std::int64_t rowBytes = static_cast<std::int64_t>(width) * 3;
    const std::int64_t stride = (rowBytes + 3) / 4 * 4;
    if (width >= 1 && rows >= 1) {
        if (std::fseek(file, 0, SEEK_END) != 0) {
            throw fileError("Error reading file. (", filename);
        }
        const std::int64_t fileSize = std::ftell(file);
        if (fileSize < 0) {
            throw fileError("Error reading file. (", filename);
        }
        // dataOffset + (rows - 1) * stride + rowBytes <= fileSize, without overflow.
        const std::int64_t firstRowEnd = static_cast<std::int64_t>(dataOffset) + rowBytes;
        if (firstRowEnd > fileSize || rows - 1 > (fileSize - firstRowEnd) / stride) {
            throw fileError("Error reading data. (", filename);
        }
    }
    if (!imageFits(width, rows, maxSide)) {
        throw fileError("Error reading file. (", filename);
    }

    DecodedImage image;
    image.width = width;
    image.height = static_cast<int>(rows);
    image.format = PixelFormat::BGR;
    image.pixels.resize(static_cast<std::size_t>(rowBytes * rows));
    for (std::int64_t r = 0; r < rows; ++r) {
        const std::int64_t fileRow = height > 0 ? rows - 1 - r : r;
        if (std::fseek(file, static_cast<long>(dataOffset + fileRow * stride), SEEK_SET) != 0) {
            throw fileError("Error reading file. (", filename);
        }
        unsigned char* target = image.pixels.data() + rowBytes * r;
        if (std::fread(target, 1, static_cast<std::size_t>(rowBytes), file) != static_cast<std::size_t>(rowBytes)) {
            throw fileError("Error reading data. (", filename);
        }
    }
    return image;
}

} // namespace vexl
