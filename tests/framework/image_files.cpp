#include "image_files.h"

#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testimages {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexl-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    dir_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<unsigned char> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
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
    png_write_info(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    for (int r = 0; r < height; ++r) {
        png_write_row(png, pixels.data() + rowBytes * static_cast<std::size_t>(r));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

void writeJpeg(const std::string& path, int width, int height, int colorSpace,
               const std::vector<unsigned char>& pixels, int quality) {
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
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, quality, TRUE);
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
    const std::size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &output);
    writeBytes(path, std::vector<unsigned char>(output, output + size));
    WebPFree(output);
}

namespace {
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
    put32(out, static_cast<std::uint32_t>(54 + data.size()));
    put32(out, 0);
    put32(out, 54);  // pixel data offset
    put32(out, header.infoSize);
    put32(out, static_cast<std::uint32_t>(header.width));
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

} // namespace testimages
