/*
 * Turns the UI library's vertex groups into sprite draws and keeps the sprites behind its texture
 * handles. LoadTexture either makes a sprite from a WebP file or reads a TGA through the library's
 * file interface and passes the pixels to GenerateTexture. Both ways store the sprite in one list
 * and hand out its address, which RenderGeometry casts back, so a handle is valid only until
 * ReleaseTexture erases its sprite.
 */
#include "zr_rocket/rocket_vexl_renderer.h"

#include "zr_rocket/tga_image.h"

#include "vexl/drawing_state.h"
#include "vexl/sprite.h"
#include "zrui/Core.h"
#include "zrui/Log.h"

#include <algorithm>
#include <exception>

// Defined here, where vexl::Sprite is complete: the header only declares it, and destroying a
// unique_ptr to it needs the full type.
RocketVEXLRenderer::RocketVEXLRenderer() = default;
RocketVEXLRenderer::~RocketVEXLRenderer() = default;

RocketVEXLRenderer::QuadPlacement RocketVEXLRenderer::placeQuad(const zrui::Vertex* quad,
                                                                const zrui::Vector2f& translation,
                                                                float textureWidth, float textureHeight) {
    // Vertices 0 and 2 alone fix the rectangle, so it has to be axis-aligned with these two as
    // opposite corners.
    const zrui::Vertex& topLeft = quad[0];
    const zrui::Vertex& bottomRight = quad[2];
    QuadPlacement placement;
    placement.translation = translation;
    placement.corner = topLeft.position;
    // The scale fits the drawn part of the texture, not the whole image: 100 units showing the
    // coordinates 0 to 0.5 of a texture 50 wide give (100 / 50) / 0.5 = 4, and that part's 25
    // units times 4 make 100.
    placement.scaleX = ((bottomRight.position.x - topLeft.position.x) / textureWidth) /
                       (bottomRight.tex_coord.x - topLeft.tex_coord.x);
    placement.scaleY = ((bottomRight.position.y - topLeft.position.y) / textureHeight) /
                       (bottomRight.tex_coord.y - topLeft.tex_coord.y);
    placement.start = {topLeft.tex_coord.x, topLeft.tex_coord.y};
    placement.end = {bottomRight.tex_coord.x, bottomRight.tex_coord.y};
    return placement;
}

void RocketVEXLRenderer::RenderGeometry(zrui::Vertex* vertices, int num_vertices, int* indices, int num_indices,
                                        zrui::TextureHandle texture, const zrui::Vector2f& translation) {
    if (texture == 0 || num_vertices < 4) {
        return;
    }
    vexl::Sprite& sprite = *reinterpret_cast<vexl::Sprite*>(texture);
    const QuadPlacement placement = placeQuad(vertices, translation, sprite.getWidth(), sprite.getHeight());
    vexl::pushMatrix();
    vexl::translate(placement.translation.x, placement.translation.y);
    vexl::translate(placement.corner.x, placement.corner.y);
    // Scaling comes after both translations, so it enlarges the sprite but not its distance from
    // the origin.
    vexl::scale(placement.scaleX, placement.scaleY);
    sprite.drawClipped(placement.start, placement.end);
    vexl::popMatrix();
    // Each further rectangle goes through the override, so a derived renderer
    // sees it; one call after another, as a line of text may hold tens of
    // thousands and nesting would take the stack with them.
    for (int next = 4; num_vertices - next >= 4; next += 4) {
        RenderGeometry(vertices + next, 4, indices, num_indices, texture, translation);
    }
}

void RocketVEXLRenderer::EnableScissorRegion(bool) {}

void RocketVEXLRenderer::SetScissorRegion(int, int, int, int) {}

bool RocketVEXLRenderer::LoadTexture(zrui::TextureHandle& texture_handle, zrui::Vector2i& texture_dimensions,
                                     const zrui::String& source) {
    // A name of up to three characters has no stem to keep, so it goes to the TGA reader too;
    // "menu.png" becomes "menu.webp" below.
    if (source.size() <= 3 || source.ends_with(".tga")) {
        return loadTga(texture_handle, texture_dimensions, source);
    }
    const std::string path = source.substr(0, source.size() - 3) + "webp";
    try {
        auto sprite = std::make_unique<vexl::Sprite>(path, vexl::Sprite::Normal);
        texture_dimensions = {static_cast<int>(sprite->getWidth()), static_cast<int>(sprite->getHeight())};
        sprite->setPos(0, 0);
        texture_handle = reinterpret_cast<zrui::TextureHandle>(sprite.get());
        // Neither this move nor later growth of the vector changes the sprite's address, so the
        // handle stays valid.
        sprites.push_back(std::move(sprite));
        return true;
    } catch (const std::exception& error) {
        // Thrown through the library, the error would leave it half-way through a
        // document; it gets no texture instead, and the log names the file.
        zrui::Log::Message(zrui::Log::LT_ERROR, "Couldn't load UI image '%s': %s", source.c_str(), error.what());
        return false;
    }
}

bool RocketVEXLRenderer::loadTga(zrui::TextureHandle& texture_handle, zrui::Vector2i& texture_dimensions,
                                 const zrui::String& source) {
    zrui::FileInterface* files = zrui::GetFileInterface();
    const zrui::FileHandle file = files ? files->Open(source) : 0;
    if (file == 0) {
        return false;
    }
    files->Seek(file, 0, 2);
    const std::size_t size = files->Tell(file);
    files->Seek(file, 0, 0);
    // A failed Tell gives all ones, which must not become the buffer size below.
    if (size <= 18 || size == static_cast<std::size_t>(-1)) {
        files->Close(file);
        return false;
    }
    std::vector<unsigned char> content(size);
    // A short read shrinks the buffer, so the decoder gets only bytes that came from the file.
    content.resize(files->Read(content.data(), size, file));
    files->Close(file);

    TgaImage image;
    std::string error;
    if (!TgaImage::decode(content, source, image, error)) {
        if (!error.empty()) {
            zrui::Log::Message(zrui::Log::LT_ERROR, "%s", error.c_str());
        }
        return false;
    }
    texture_dimensions = {image.width, image.height};
    return GenerateTexture(texture_handle, image.rgba.data(), texture_dimensions);
}

bool RocketVEXLRenderer::GenerateTexture(zrui::TextureHandle& texture_handle, const unsigned char* source,
                                         const zrui::Vector2i& source_dimensions) {
    try {
        auto sprite = std::make_unique<vexl::Sprite>(source, static_cast<std::size_t>(source_dimensions.x),
                                                     static_cast<std::size_t>(source_dimensions.y));
        sprite->setPos(0, 0);
        texture_handle = reinterpret_cast<zrui::TextureHandle>(sprite.get());
        sprites.push_back(std::move(sprite));
        return true;
    } catch (const std::exception& error) {
        zrui::Log::Message(zrui::Log::LT_ERROR, "Couldn't make a UI texture: %s", error.what());
        return false;
    }
}

void RocketVEXLRenderer::ReleaseTexture(zrui::TextureHandle texture_handle) {
    // Handles are compared as numbers and not dereferenced, so one that is not in the list changes
    // nothing.
    const auto held = std::find_if(sprites.begin(), sprites.end(), [&](const std::unique_ptr<vexl::Sprite>& sprite) {
        return reinterpret_cast<zrui::TextureHandle>(sprite.get()) == texture_handle;
    });
    if (held != sprites.end()) {
        sprites.erase(held);
    }
}
