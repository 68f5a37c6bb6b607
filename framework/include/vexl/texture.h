#pragma once

#include <epoxy/gl.h>

#include <vector>

#include "vexl/shader.h"
#include "vexl/shader_program.h"

namespace vexl {

// One mesh vertex: position in pixels, texture coordinates as fractions.
struct Vertex {
    float x;
    float y;
    float u;
    float v;
};

// A new GL texture name, bound to GL_TEXTURE_2D: linear minification, nearest
// or linear magnification as the App asks (linear without an App), clamped to
// the edges, no mipmaps.
GLuint createTextureObject();

// One image in GPU memory with the quad that shows it, in pixels, with its
// top-left corner at the origin of the current modelview. Main thread only,
// while a GL context exists.
class Texture {
public:
    // preciseWidth x preciseHeight: the quad in pixels. width x height: the
    // image in pixels, as one pointer per row (rows may be anywhere) and/or one
    // block without gaps. format: GL_RGB, GL_RGBA or GL_BGR. Throws the shader
    // errors when the textured program cannot be built.
    Texture(float preciseWidth, float preciseHeight, int width, int height, const GLubyte* const* rowPointers,
            GLenum format, const GLubyte* data);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Colour factors 0..1 multiply the image. With a program of the caller's,
    // only its "modelview" is set; the caller sets the rest.
    void draw(float red, float green, float blue, float alpha, const ShaderProgram* program = nullptr) const;
    // The part between the fractions xstart..xend and ystart..yend of the
    // image, drawn with its top-left corner at the origin.
    void drawClipped(float xstart, float xend, float ystart, float yend, float red, float green, float blue,
                     float alpha) const;
    // Every three vertexes one triangle.
    void drawMesh(const std::vector<Vertex>& vertexes, float red, float green, float blue, float alpha,
                  const ShaderProgram* program) const;
    // Replaces the pixels from (0, 0) to (width, height) with packed RGBA bytes.
    void setBytes(const unsigned char* rgba, int width, int height);

    GLuint getID() const { return texture_; }
    float getPreciseWidth() const { return vertexes_[8]; }
    float getPreciseHeight() const { return vertexes_[5]; }

    // The textured vertex shader, made on first request, for programs that
    // draw texture geometry with a fragment shader of their own.
    static const Shader& vertexShader();
    // Forgets the textured program and its vertex shader; the next texture
    // builds them again (for a new window).
    static void unloadProgram();

private:
    GLuint texture_ = 0;
    GLuint vertexBuffer_ = 0;
    GLuint vertexArray_ = 0;
    std::vector<float> vertexes_;
};

} // namespace vexl
