/*
 * Sets up what renderer tests need: the module singletons over a given sink, and an atlas page
 * backed by a bitmap on disk. A page writes its file, opens it as a size-only sprite, then hands
 * out images that it owns and that point back to its texture, so it must outlive their use and
 * stay at its address.
 */
#include "render_test_support.h"

#include "zr_camera/zr_camera.h"
#include "zr_persistence/zr_persistence.h"
#include "zr_render/zr_render.h"

#include "vexl/sprite.h"

#include <cstdint>
#include <fstream>

namespace zr_test {

namespace {

// Low byte first, as bitmap headers need, whatever the byte order of the machine.
void put16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void put32(std::string& out, std::uint32_t value) {
    put16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(value >> 16));
}

// A black 24-bit bitmap: only its size matters here.
void writeBitmap(const std::string& fileName, int width, int height) {
    // Bitmap rows are padded to a multiple of four bytes: a width of 10 takes 30 bytes, rounded up
    // to 32.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(height);
    std::string file = "BM";
    // A 14-byte file header and a 40-byte info header put the pixels at offset 54; the six zero
    // words below fill the last 24 of those 40.
    put32(file, 54 + pixelBytes);
    put32(file, 0);
    put32(file, 54);
    put32(file, 40);
    put32(file, static_cast<std::uint32_t>(width));
    put32(file, static_cast<std::uint32_t>(height));
    put16(file, 1);
    put16(file, 24);
    for (int i = 0; i < 6; ++i) {
        put32(file, 0);
    }
    file.append(pixelBytes, '\0');
    std::ofstream(fileName, std::ios::binary) << file;
}

} // namespace

RenderModules::RenderModules(std::unique_ptr<zr_RenderSink> sink) {
    zr_Persistence::instance = new zr_Persistence;
    zr_Render::instance = new zr_Render(std::move(sink));
    zr_Camera::instance = new zr_Camera;
}

RenderModules::~RenderModules() {
    delete zr_Camera::instance;
    zr_Camera::instance = nullptr;
    delete zr_Render::instance;
    zr_Render::instance = nullptr;
    delete zr_Persistence::instance;
    zr_Persistence::instance = nullptr;
}

TestPage::TestPage(const std::string& fileName, int width, int height) {
    writeBitmap(fileName, width, height);
    texture.fileName = fileName;
    texture.width = width;
    texture.height = height;
    texture.sprite = std::make_unique<vexl::Sprite>(fileName, vexl::Sprite::SizeOnly);
}

zr_GfxResource* TestPage::cut(int x, int y, int w, int h) {
    auto image = std::make_unique<zr_GfxResource>();
    image->x = x;
    image->y = y;
    image->w = w;
    image->h = h;
    image->texture = &texture;
    const float pw = static_cast<float>(texture.width);
    const float ph = static_cast<float>(texture.height);
    // Top left, bottom left, bottom right, top right. On a page 256 wide, a 40-wide cut at x 0
    // gets 40 / 256 = 0.15625 as its right u.
    const float corners[8] = {float(x), float(y), float(x), float(y + h), float(x + w), float(y + h), float(x + w),
                              float(y)};
    for (int i = 0; i < 8; i += 2) {
        image->uv[i] = corners[i] / pw;
        image->uv[i + 1] = corners[i + 1] / ph;
    }
    images.push_back(std::move(image));
    return images.back().get();
}

} // namespace zr_test
