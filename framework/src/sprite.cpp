/*
 * Turns image files or raw RGBA bytes into textures and draws them at the sprite's position. The
 * file constructor first tries the texture cache, then picks a decoder by extension; PNG, JPG and
 * BMP are decoded and uploaded at once, while WebP sets the size and returns a guard that finishes
 * the work later. That guard is wrapped in pendingLoader, which is released immediately unless the
 * load is Threaded. Draw calls save the modelview matrix, move it, draw with the current sprite
 * color and restore it.
 */
#include "vexl/sprite.h"

#include "gl_context_alive.h"

#include <array>
#include <boost/math/special_functions/round.hpp>
#include <stdexcept>

#include "vexl/assets.h"
#include "vexl/drawing_state.h"
#include "vexl/image_decoders.h"
#include "vexl/platform.h"
#include "vexl/webp_decoding.h"
#include "vexl/window.h"

namespace vexl {

namespace {

GLenum glFormat(PixelFormat format) {
    switch (format) {
    case PixelFormat::RGB:
        return GL_RGB;
    case PixelFormat::RGBA:
        return GL_RGBA;
    case PixelFormat::BGR:
        return GL_BGR;
    }
    return GL_RGBA;
}

using Loader = Finally (Sprite::*)(const std::string&, std::FILE*, bool);

struct Extension {
    const char* text;
    Loader loader;
};

// This is also the search order: with hero.webp and hero.png both present, the name "hero" loads
// the WebP file.
const std::array<Extension, 5> extensions = {{
    {".webp", &Sprite::LoadWebP},
    {".png", &Sprite::LoadPNG},
    {".jpg", &Sprite::LoadJPG},
    {".jpeg", &Sprite::LoadJPG},
    {".bmp", &Sprite::LoadBMP},
}};

bool endsWith(const std::string& text, const std::string& ending) {
    // The size test comes first because the subtraction is unsigned: "a" against ".png" would give
    // 1 - 4, which wraps to a huge offset and makes compare throw.
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// The widest and highest image a texture of the current context can take.
int textureSideLimit() {
    GLint side = 0;
    if (detail::glContextAlive()) {
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    }
    // Without a live context, or when the query leaves zero, the decoders still get a bound from
    // the default.
    return side > 0 ? static_cast<int>(side) : defaultMaxImageSide;
}

// Restores the modelview matrix however a draw ends.
struct MatrixScope {
    MatrixScope() { pushMatrix(); }
    ~MatrixScope() { popMatrix(); }
    MatrixScope(const MatrixScope&) = delete;
    MatrixScope& operator=(const MatrixScope&) = delete;
};

} // namespace

// Never destroyed on its own: window tear-down empties it, also at exit.
std::unordered_map<std::string, std::shared_ptr<Texture>>& textureCache() {
    static auto* cache = new std::unordered_map<std::string, std::shared_ptr<Texture>>();
    return *cache;
}

Sprite::Sprite(const std::string& filename, LoadType loadType) {
    // The key is the name as the caller gave it, with no prefix or extension added, so "hero" and
    // "hero.png" are separate entries even when they lead to one file.
    const auto cached = textureCache().find(filename);
    if (cached != textureCache().end()) {
        texture = cached->second;
        width = texture->getPreciseWidth();
        height = texture->getPreciseHeight();
        setCenter(0, 0);
        return;
    }

    std::string full = getPrefix() + filename;
    Loader loader = nullptr;
    // Each extension is tested both ways before the next one, so a full name of "a.png" still
    // loads "a.png.webp" if that file exists, as .webp comes first.
    for (const Extension& extension : extensions) {
        if (endsWith(full, extension.text)) {
            loader = extension.loader;
            break;
        }
        if (fileExists(full + extension.text)) {
            full += extension.text;
            loader = extension.loader;
            break;
        }
    }
    if (loader == nullptr) {
        std::string message = "No suitable image file found for: " + full + "\nSupported file extensions: ";
        for (std::size_t i = 0; i < extensions.size(); ++i) {
            message += (i == 0 ? "" : ", ") + std::string(extensions[i].text);
        }
        throw std::runtime_error(message);
    }

    std::FILE* file = std::fopen(full.c_str(), "rb");
    if (file == nullptr) {
        throw std::runtime_error("File not found: " + full);
    }
    Finally loaded;
    try {
        loaded = (this->*loader)(filename, file, loadType == SizeOnly);
    } catch (...) {
        std::fclose(file);
        throw;
    }
    auto completion = std::make_shared<Finally>(std::move(loaded));
    // Holds a plain this pointer, so the sprite must stay alive until the guard is released; the
    // destructor and loadSprite both see to that. The file is closed only after the deferred work,
    // which may still need it.
    pendingLoader = std::make_shared<Finally>([this, completion, file] {
        *completion = Finally();  // runs the loader's deferred work
        std::fclose(file);
        setCenter(0, 0);
    });
    // Releasing the guard runs the completion now. A WebP failure cannot be thrown out of that
    // release, so it arrives through loadError and is thrown from here.
    if (loadType != Threaded) {
        pendingLoader.reset();
        if (!loadError.empty()) {
            throw std::runtime_error(loadError);
        }
    }
}

Sprite::Sprite(const unsigned char* rgba, std::size_t imageWidth, std::size_t imageHeight) {
    if (!windowPointer) {
        throw std::runtime_error("Window hasn't been created yet.");
    }
    const int w = static_cast<int>(imageWidth);
    const int h = static_cast<int>(imageHeight);
    // This texture is not entered in textureCache, as it has no file name to be found by.
    texture = std::make_shared<Texture>(static_cast<float>(imageWidth), static_cast<float>(imageHeight), w, h, nullptr,
                                        GL_RGBA, rgba);
    width = static_cast<float>(imageWidth);
    height = static_cast<float>(imageHeight);
    setCenter(0, 0);
}

Sprite::~Sprite() {
    texture.reset();
    // A load still pending finishes its thread and file here, without a texture.
    abandoned = true;
    pendingLoader.reset();
}

void Sprite::loadTexture(int imageWidth, int imageHeight, const std::string& filename, bool sizeOnly, GLenum format,
                         const GLubyte* const* rowPointers, const GLubyte* data) {
    // Only size-only loads may run without a window: they keep the width and height already set
    // and get no texture. With a window, even a size-only load uploads and caches its texture.
    if (!windowPointer) {
        if (!sizeOnly) {
            throw std::runtime_error("Window hasn't been created yet. (" + filename + ")");
        }
        return;
    }
    texture = std::make_shared<Texture>(width, height, imageWidth, imageHeight, rowPointers, format, data);
    textureCache()[filename] = texture;
}

namespace {
Finally uploadDecoded(Sprite& sprite, const DecodedImage& image, const std::string& filename, bool sizeOnly) {
    const auto rows = image.rowPointers();
    sprite.loadTexture(image.width, image.height, filename, sizeOnly, glFormat(image.format), rows.data(), nullptr);
    return Finally();
}
} // namespace

Finally Sprite::LoadPNG(const std::string& filename, std::FILE* file, bool sizeOnly) {
    const DecodedImage image = decodePNG(filename, file, textureSideLimit());
    // The size is set before the upload because loadTexture hands width and height to the Texture.
    // At a scale factor of 0.5 a 400-pixel-wide image gets width 200, while the texture is still
    // given all 400 columns.
    width = static_cast<float>(image.width * getScaleFactor());
    height = static_cast<float>(image.height * getScaleFactor());
    return uploadDecoded(*this, image, filename, sizeOnly);
}

Finally Sprite::LoadJPG(const std::string& filename, std::FILE* file, bool sizeOnly) {
    const DecodedImage image = decodeJPG(file, textureSideLimit());
    width = static_cast<float>(image.width * getScaleFactor());
    height = static_cast<float>(image.height * getScaleFactor());
    return uploadDecoded(*this, image, filename, sizeOnly);
}

Finally Sprite::LoadBMP(const std::string& filename, std::FILE* file, bool sizeOnly) {
    const DecodedImage image = decodeBMP(filename, file, textureSideLimit());
    width = static_cast<float>(image.width * getScaleFactor());
    height = static_cast<float>(image.height * getScaleFactor());
    return uploadDecoded(*this, image, filename, sizeOnly);
}

Finally Sprite::LoadWebP(const std::string& filename, std::FILE* file, bool sizeOnly) {
    auto decoding = std::make_shared<WebPDecoding>(filename, file, getScaleFactor(), textureSideLimit());
    // The size is taken here, before finish() delivers the pixels, so a Threaded sprite has its
    // width and height while it is still loading.
    width = decoding->getScaledWidth();
    height = decoding->getScaledHeight();
    // Runs inside a guard's release, which passes no error on: a failure is
    // recorded on the sprite for whoever finishes the load to report.
    return Finally([this, decoding, filename, sizeOnly] {
        try {
            // finish() is called for an abandoned sprite too; only the upload is skipped, as that
            // sprite is being destroyed.
            const DecodedImage image = decoding->finish();
            if (!abandoned) {
                loadTexture(image.width, image.height, filename, sizeOnly, GL_RGBA, nullptr, image.pixels.data());
            }
        } catch (const std::exception& error) {
            loadError = error.what();
        }
    });
}

void Sprite::drawTexture(const ShaderProgram* program) {
    const Rgba color = getSpriteColor();
    texture->draw(color.red / 255.0f, color.green / 255.0f, color.blue / 255.0f, color.alpha / 255.0f, program);
}

void Sprite::draw() { draw(nullptr); }

void Sprite::draw(const ShaderProgram* program) {
    if (!texture) {
        return;  // a load not finished, or a size-only load
    }
    MatrixScope scope;
    modelviewTranslate(static_cast<float>(x), static_cast<float>(y));
    drawTexture(program);
}

void Sprite::drawScaled(float xfactor, float yfactor, const ShaderProgram* program) {
    if (!texture) {
        return;
    }
    MatrixScope scope;
    modelviewTranslate(static_cast<float>(x), static_cast<float>(y));
    // In OpenGL's matrix order the later scale acts on the image first, so the factors do not
    // multiply x and y.
    modelviewScale(xfactor, yfactor);
    drawTexture(program);
}

void Sprite::drawScaled(float factor) { drawScaled(factor, factor, nullptr); }

void Sprite::drawClipped(Vec2 start, Vec2 end) {
    if (!texture) {
        return;
    }
    MatrixScope scope;
    modelviewTranslate(static_cast<float>(x), static_cast<float>(y));
    const Rgba color = getSpriteColor();
    texture->drawClipped(static_cast<float>(start.x), static_cast<float>(end.x), static_cast<float>(start.y),
                         static_cast<float>(end.y), color.red / 255.0f, color.green / 255.0f, color.blue / 255.0f,
                         color.alpha / 255.0f);
}

void Sprite::drawClipped(float xstart, float xend, float ystart, float yend) {
    MatrixScope scope;
    // Shifts by the part cut off at the start of each axis: at width 200, an xstart of 0.25 moves
    // by 50. The Vec2 overload then adds the sprite's position inside its own matrix scope.
    modelviewTranslate(xstart * width, ystart * height);
    drawClipped(Vec2(xstart, ystart), Vec2(xend, yend));
}

void Sprite::drawMesh(const std::vector<Vertex>& vertexes, const ShaderProgram* program) {
    if (!texture) {
        return;
    }
    MatrixScope scope;
    modelviewTranslate(static_cast<float>(x), static_cast<float>(y));
    scale(getScaleFactor());
    const Rgba color = getSpriteColor();
    texture->drawMesh(vertexes, color.red / 255.0f, color.green / 255.0f, color.blue / 255.0f, color.alpha / 255.0f,
                      program);
}

void Sprite::setBytes(const unsigned char* rgba) {
    // Width and height are floats that may carry a scale factor, so they are rounded rather than
    // truncated: 99.9999 gives 100.
    const int w = boost::math::iround(width);
    const int h = boost::math::iround(height);
    if (texture) {
        texture->setBytes(rgba, w, h);
    }
}

} // namespace vexl
