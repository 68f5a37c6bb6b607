#include "PngPicture.h"

#include <png.h>
#include <pthread.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstring>

namespace zrui::detail {

namespace {

constexpr std::size_t kSignature = 8;
constexpr std::size_t kChunkFrame = 12; // length, type and CRC around a chunk's data

// The picture's bytes as libpng is given them: the signature, then only the chunks that make
// its pixels. Skipping a chunk costs a step whatever its size, and libpng never inflates text
// or a colour profile nor holds them in memory.
struct Source {
    const unsigned char* data;
    std::size_t size;
    std::size_t at = 0;                 // the next byte of data to give
    std::size_t left_in_run = kSignature; // bytes of data from `at` given as they stand
};

std::uint32_t BigEndian32(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]};
}

bool MakesPixels(const unsigned char* type) {
    for (const char* kept : {"IHDR", "PLTE", "tRNS", "IDAT", "IEND"})
        if (std::memcmp(type, kept, 4) == 0)
            return true;
    return false;
}

// Whether the source gave all `length` bytes. Its steps are bounded: each skips a chunk's
// frame at least, or gives bytes asked for.
bool GiveFromSource(Source& source, png_bytep out, std::size_t length) {
    while (length > 0) {
        while (source.left_in_run == 0) {
            if (source.size - source.at < kChunkFrame)
                return false;
            const std::size_t chunk = kChunkFrame + BigEndian32(source.data + source.at);
            if (MakesPixels(source.data + source.at + 4)) {
                // A chunk cut short is given as far as it goes; libpng then asks for more.
                source.left_in_run = std::min(chunk, source.size - source.at);
            } else {
                if (chunk > source.size - source.at)
                    return false;
                source.at += chunk;
            }
        }
        const std::size_t taken = std::min(length, source.left_in_run);
        std::memcpy(out, source.data + source.at, taken);
        source.at += taken;
        source.left_in_run -= taken;
        out += taken;
        length -= taken;
    }
    return true;
}

// Called by libpng within glyph::CancellableAnywhere: the kit's own code in it runs with
// cancellation deferred.
void ReadFromSource(png_structp png, png_bytep out, std::size_t length) {
    const int cancellation = glyph::HoldCancellation();
    const bool given = GiveFromSource(*static_cast<Source*>(png_get_io_ptr(png)), out, length);
    glyph::ResumeCancellation(cancellation);
    if (!given)
        png_error(png, "cut short");
}

// Leaves libpng for the setjmp of ReadPngPicture, past glyph::CancellableAnywhere, which
// would have made cancellation deferred again on its return: done here.
[[noreturn]] void OnError(png_structp png, png_const_charp) {
    pthread_setcanceltype(PTHREAD_CANCEL_DEFERRED, nullptr);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

png_voidp Allocate(png_structp png, png_alloc_size_t size) {
    auto memory = static_cast<FT_Memory>(png_get_mem_ptr(png));
    return size <= LONG_MAX ? memory->alloc(memory, static_cast<long>(size)) : nullptr;
}

void Free(png_structp png, png_voidp block) {
    auto memory = static_cast<FT_Memory>(png_get_mem_ptr(png));
    if (block)
        memory->free(memory, block);
}

} // namespace

// zlib is not linked to bind its symbols at start-up: its calls to its own functions and the C
// library's (inflateReset, adler32, crc32_z, memcpy) are bound at their first call, in the
// dynamic linker. Each call inflating reaches is made once here: a stored block and a
// compressed one, each inflated to its end (its sum checked), and a CRC.
void BindZlibCalls() {
    [[maybe_unused]] static const bool bound = [] {
        const unsigned char text[] = "zlib's own calls bound at once, zlib's own calls bound at once";
        for (const int level : {0, 9}) {
            unsigned char packed[256], unpacked[sizeof text];
            uLongf packed_size = sizeof packed, unpacked_size = sizeof unpacked;
            compress2(packed, &packed_size, text, sizeof text, level);
            uncompress(unpacked, &unpacked_size, packed, packed_size);
        }
        return crc32(0, text, sizeof text) != 0;
    }();
}

glyph::GlyphLoad ReadPngPicture(const unsigned char* data, std::size_t size, FT_Memory memory,
                                const std::function<glyph::GlyphLoad(int width, int height)>& accept, Coverage& out) {
    out = {};
    BindZlibCalls();
    if (size < kSignature || png_sig_cmp(data, 0, kSignature) != 0)
        return glyph::GlyphLoad::Failed;
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning, memory, Allocate,
                                               Free);
    if (!png)
        return glyph::GlyphLoad::Failed;
    png_infop info = png_create_info_struct(png);
    Source source{data, size};
    // Changed between setjmp and a longjmp, so kept in memory.
    unsigned char* volatile pixels = nullptr;
    png_bytepp volatile rows = nullptr;
    volatile glyph::GlyphLoad outcome = glyph::GlyphLoad::Failed;
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &source, ReadFromSource);
        glyph::CancellableAnywhere([&] { png_read_info(png, info); });
        const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
        outcome = accept(static_cast<int>(width), static_cast<int>(height));
        if (outcome == glyph::GlyphLoad::Loaded) {
            outcome = glyph::GlyphLoad::Failed;
            // Every colour type and depth as 8-bit RGBA, whose alpha is the coverage.
            png_set_expand(png);
            png_set_strip_16(png);
            png_set_gray_to_rgb(png);
            png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
            png_set_interlace_handling(png);
            png_read_update_info(png, info);
            const std::size_t row_bytes = std::size_t{width} * 4;
            if (png_get_rowbytes(png, info) == row_bytes) {
                pixels = static_cast<unsigned char*>(memory->alloc(memory, static_cast<long>(row_bytes * height)));
                if (pixels) {
                    rows = static_cast<png_bytepp>(png_malloc(png, sizeof(png_bytep) * height));
                    for (png_uint_32 y = 0; y < height; ++y)
                        rows[y] = pixels + y * row_bytes;
                    glyph::CancellableAnywhere([&] { png_read_image(png, rows); });
                    for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
                        if (i % width == 0)
                            pthread_testcancel();
                        pixels[i] = pixels[i * 4 + 3];
                    }
                    out = {pixels, static_cast<int>(width), static_cast<int>(height)};
                    pixels = nullptr;
                    outcome = glyph::GlyphLoad::Loaded;
                }
            }
        }
    }
    if (rows)
        png_free(png, rows);
    if (pixels)
        memory->free(memory, pixels);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return outcome;
}

} // namespace zrui::detail
