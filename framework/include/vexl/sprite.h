#pragma once

#include <epoxy/gl.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "vexl/drawable.h"
#include "vexl/finally.h"
#include "vexl/texture.h"
#include "vexl/vec2.h"

namespace vexl {

// An image with a position and a size, drawn in the sprite colour. Images from
// files are as many virtual units wide as they have pixels and share their
// texture through the texture cache; images from pixel data are as many pixels
// wide as they have pixels. Main thread only.
class Sprite : public Drawable {
public:
    enum LoadType {
        Normal = 0,    // finished before the constructor returns; needs a window
        SizeOnly = 1,  // without a window: the size only, no texture, no error
        Threaded = 2,  // finished when the pending loader is released
    };

    // Loads filename (asset prefix in front), trying the extensions ".webp",
    // ".png", ".jpg", ".jpeg", ".bmp" in turn, each as the name's own ending
    // or appended to it. A texture already cached for filename is taken as is.
    // Throws "No suitable image file found for: ...", "File not found: ..."
    // and the loaders' errors; no sprite results then.
    Sprite(const std::string& filename, LoadType loadType = Normal);
    // From packed RGBA pixels, first row at the top; needs a window. Not cached.
    Sprite(const unsigned char* rgba, std::size_t width, std::size_t height);
    ~Sprite() override;
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    void step() override {}
    void draw() override;
    void draw(const ShaderProgram* program);
    // Grows from the top-left corner.
    void drawScaled(float xfactor, float yfactor, const ShaderProgram* program);
    void drawScaled(float factor);
    // The part between the fractions start and end, drawn at the sprite's position.
    void drawClipped(Vec2 start, Vec2 end);
    // The part between the fractions, drawn where it lies within the whole sprite.
    void drawClipped(float xstart, float xend, float ystart, float yend);
    // Mesh positions in virtual units from the top-left corner.
    void drawMesh(const std::vector<Vertex>& vertexes, const ShaderProgram* program);
    // Replaces the pixels over the sprite's size (for sprites made from pixel data).
    void setBytes(const unsigned char* rgba);

    static const Shader& vertexShader() { return Texture::vertexShader(); }

    // Image loaders: set the size, make the texture (or leave it to the
    // returned completion) for an open file.
    Finally LoadWebP(const std::string& filename, std::FILE* file, bool sizeOnly);
    Finally LoadPNG(const std::string& filename, std::FILE* file, bool sizeOnly);
    Finally LoadJPG(const std::string& filename, std::FILE* file, bool sizeOnly);
    Finally LoadBMP(const std::string& filename, std::FILE* file, bool sizeOnly);

    // Makes the texture over the sprite's size and caches it under filename.
    // Without a window: throws "Window hasn't been created yet. (" + filename +
    // ")" unless sizeOnly, in which case nothing happens.
    void loadTexture(int imageWidth, int imageHeight, const std::string& filename, bool sizeOnly, GLenum format,
                     const GLubyte* const* rowPointers, const GLubyte* data);

    const std::shared_ptr<Texture>& getTexture() const { return texture; }
    // Hands out the completion of a threaded load (empty when there is none).
    // Whoever takes it must keep the sprite alive until it is released.
    std::shared_ptr<Finally> takePendingLoader() { return std::move(pendingLoader); }
    // Why a load's completion failed (for a threaded load, recorded when the
    // completion ran); empty when it did not.
    const std::string& getLoadError() const { return loadError; }

private:
    void drawTexture(const ShaderProgram* program);

    std::shared_ptr<Finally> pendingLoader;
    std::shared_ptr<Texture> texture;
    std::string loadError;
    bool abandoned = false;  // destroyed before its load finished
};

// The textures of image files, keyed by the file name as callers give it.
std::unordered_map<std::string, std::shared_ptr<Texture>>& textureCache();

} // namespace vexl
