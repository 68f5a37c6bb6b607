/*
 * Draws pictures as textured quads and meshes in OpenGL. Constructing a texture stores its pixels
 * and a full-size quad in a vertex array of its own, which draw() reuses; drawClipped() and
 * drawMesh() send fresh vertexes through the shared stream buffer instead. The default shader
 * program and its locations live in one shared state, built when first needed and emptied by
 * unloadProgram(). Vertex layouts take their attribute locations from that state, so the program
 * must exist before a layout is set.
 */
#include "vexl/texture.h"

#include <memory>
#include <stdexcept>

#include "gl_context_alive.h"
#include "vexl/app.h"
#include "vexl/drawing_state.h"
#include "vexl/primitives.h"
#include "vexl/sprite_cache.h"
#include "vexl/window.h"

namespace vexl {

namespace {

// The #version line must open the source, so not even a line break may come before it in the raw
// string.
const char* const vertexSource = R"(#version 300 es
in mediump vec2 position;
in mediump vec2 inTexCoord;
uniform highp mat3 modelview;
uniform mediump mat4 projection;
// Centroid: under multisampling a fragment on a picture's edge must take its
// coordinate from inside the drawn shape, never from the pixel centre past it.
centroid out mediump vec2 texCoord;
void main() {
    texCoord = inTexCoord;
    highp vec3 t = modelview * vec3(position, 1.0);
    gl_Position = projection * vec4(t.x, t.y, 0.0, 1.0);
}
)";

const char* const fragmentSource = R"(#version 300 es
precision mediump float;
uniform sampler2D tex;
uniform lowp vec4 spriteColor;
centroid in mediump vec2 texCoord;
out lowp vec4 outColor;
void main() {
    outColor = texture(tex, texCoord) * spriteColor;
}
)";

// Never destroyed on its own: window tear-down frees the program, also at
// exit, which may come after other statics are gone.
struct TexturedProgram {
    std::unique_ptr<Shader> vertexShader;
    std::unique_ptr<ShaderProgram> program;
    // -1 is what GL reports for a name it cannot find; setting a uniform at -1 does nothing.
    GLint spriteColor = -1;
    GLint modelview = -1;
    GLint position = -1;
    GLint texCoord = -1;
};

TexturedProgram& textured() {
    static auto* state = new TexturedProgram();
    return *state;
}

// The caches and the textured program's shaders hold GL objects: the window's
// tear-down empties them while the context still exists, so the next window
// makes its own. Called before any of them is made.
void unloadWithTheWindow() {
    // A static's initialiser runs once, so both callers may come here repeatedly and the hook is
    // still added a single time.
    static const bool hooked = [] {
        addWindowTeardownHook([] { unloadAll(); });
        return true;
    }();
    (void)hooked;
}

// The program pointer doubles as the "ready" flag: once unloadProgram() has emptied it, the next
// call links again and looks the locations up anew, since they belong to one linked program.
void ensureTexturedProgram() {
    TexturedProgram& state = textured();
    if (state.program) {
        return;
    }
    unloadWithTheWindow();
    // Needed for linking only, so a local is enough; the vertex shader is kept because others link
    // it.
    Shader fragment(fragmentSource, Shader::Fragment);
    state.program = std::make_unique<ShaderProgram>(Texture::vertexShader(), fragment);
    state.spriteColor = state.program->getUniformLocation("spriteColor");
    state.modelview = state.program->getUniformLocation("modelview");
    state.position = state.program->getAttribLocation("position");
    state.texCoord = state.program->getAttribLocation("inTexCoord");
}

// A vertex is four floats, x, y, s, t: 16 bytes, with the texture coordinate at byte 8. The calls
// record the buffer bound at that moment into the bound vertex array, so bind both first.
void setVertexLayout() {
    const GLint positionLocation = textured().position;
    const GLint texCoordLocation = textured().texCoord;
    glVertexAttribPointer(static_cast<GLuint>(positionLocation), 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glEnableVertexAttribArray(static_cast<GLuint>(positionLocation));
    glVertexAttribPointer(static_cast<GLuint>(texCoordLocation), 2, GL_FLOAT, GL_FALSE, 16,
                          reinterpret_cast<const void*>(8));
    glEnableVertexAttribArray(static_cast<GLuint>(texCoordLocation));
}

// GL_TRUE transposes on upload: the matrix is stored row by row, while GLSL keeps columns. It goes
// to the program in use.
void uploadModelview(GLint location) { glUniformMatrix3fv(location, 1, GL_TRUE, modelview.m.data()); }

// A draw with the textured program: colour and matrix set, context open.
ShaderProgram::Context useTextured(float red, float green, float blue, float alpha) {
    ensureTexturedProgram();
    ShaderProgram::Context context = textured().program->use();
    context.setUniform(textured().spriteColor, red, green, blue, alpha);
    uploadModelview(textured().modelview);
    return context;
}

// Expects a vertex array bound and a program in use. The layout is set again after the buffer is
// bound, because attribute pointers refer to the buffer bound when they are set.
void drawStream(const void* vertexes, std::size_t bytes, GLenum mode, GLsizei count, GLuint texture) {
    glBindBuffer(GL_ARRAY_BUFFER, getStreamBuffer());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), vertexes, GL_STREAM_DRAW);
    setVertexLayout();
    glBindTexture(GL_TEXTURE_2D, texture);
    glDrawArrays(mode, 0, count);
}

} // namespace

// Returns with the new texture still bound; the constructor relies on that when it allocates the
// storage straight afterwards.
GLuint createTextureObject() {
    bool nearest = false;
    try {
        nearest = App::instance().nearestMagnification();
    } catch (const std::runtime_error&) {
        // No App: linear.
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    // GL's default minifying filter wants mipmaps, and without them the texture would be
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return name;
}

// The precise size shapes the quad, the whole-number size the texture. Both pixel sources may be
// null, which leaves the storage allocated but its contents undefined.
Texture::Texture(float preciseWidth, float preciseHeight, int width, int height, const GLubyte* const* rowPointers,
                 GLenum format, const GLubyte* data) {
    ensureTexturedProgram();
    texture_ = createTextureObject();
    const GLint internalFormat = format == GL_RGBA ? GL_RGBA : GL_RGB;
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, nullptr);

    // Corners in fan order, four floats each, so corner i starts at index 4 * i; drawClipped()
    // depends on these positions. The 64 bytes below are 4 corners of 16 bytes.
    vertexes_ = {0, 0, 0, 0, 0, preciseHeight, 0, 1, preciseWidth, preciseHeight, 1, 1, preciseWidth, 0, 1, 0};
    glGenVertexArrays(1, &vertexArray_);
    glBindVertexArray(vertexArray_);
    glGenBuffers(1, &vertexBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, 64, vertexes_.data(), GL_STATIC_DRAW);
    setVertexLayout();

    // Row by row: rows need not be contiguous nor aligned.
    if (rowPointers != nullptr) {
        for (int row = 0; row < height; ++row) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row, width, 1, format, GL_UNSIGNED_BYTE, rowPointers[row]);
        }
    }
    if (data != nullptr) {
        // The data is packed without row padding. At GL's default alignment of 4, an RGB picture 3
        // pixels wide would be read with 12 bytes per row instead of 9. The default is put back
        // for later uploads.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, GL_UNSIGNED_BYTE, data);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
}

Texture::~Texture() {
    // Without a context there is nothing left to delete from, and GL must not be called.
    if (detail::glContextAlive()) {
        glDeleteTextures(1, &texture_);
        glDeleteBuffers(1, &vertexBuffer_);
        glDeleteVertexArrays(1, &vertexArray_);
    }
}

void Texture::draw(float red, float green, float blue, float alpha, const ShaderProgram* program) const {
    if (program == nullptr) {
        ShaderProgram::Context context = useTextured(red, green, blue, alpha);
        glBindVertexArray(vertexArray_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        return;
    }
    // A caller's program gets only the matrix; the colour arguments are not passed on. The vertex
    // array holds the shared program's attribute locations, so this program needs its attributes
    // at the same ones.
    ShaderProgram::Context context = program->use();
    uploadModelview(program->getUniformLocation("modelview"));
    glBindVertexArray(vertexArray_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
}

void Texture::drawClipped(float xstart, float xend, float ystart, float yend, float red, float green, float blue,
                          float alpha) const {
    std::vector<float> clipped = vertexes_;
    // The bounds are fractions of the picture, and the cut-out part is drawn from the origin. With
    // a width of 100 and x from 0.25 to 0.75, the right corners move to x = 50 while s runs from
    // 0.25 to 0.75. Working on a copy leaves the full quad intact.
    clipped[8] *= xend - xstart;
    clipped[12] *= xend - xstart;
    clipped[5] *= yend - ystart;
    clipped[9] *= yend - ystart;
    clipped[2] = xstart;
    clipped[3] = ystart;
    clipped[6] = xstart;
    clipped[7] = yend;
    clipped[10] = xend;
    clipped[11] = yend;
    clipped[14] = xend;
    clipped[15] = ystart;
    glBindVertexArray(getStreamVertexArray());
    ShaderProgram::Context context = useTextured(red, green, blue, alpha);
    drawStream(clipped.data(), 64, GL_TRIANGLE_FAN, 4, texture_);
}

void Texture::drawMesh(const std::vector<Vertex>& vertexes, float red, float green, float blue, float alpha,
                       const ShaderProgram* program) const {
    glBindVertexArray(getStreamVertexArray());
    // Needed even with a caller's program, since setVertexLayout() reads the shared program's
    // locations.
    ensureTexturedProgram();
    const bool own = program == nullptr;
    ShaderProgram::Context context = own ? useTextured(red, green, blue, alpha) : program->use();
    if (!own) {
        uploadModelview(program->getUniformLocation("modelview"));
    }
    // Vertex has to match the 16-byte layout of setVertexLayout(). Three vertexes make a triangle;
    // GL ignores an incomplete last one.
    drawStream(vertexes.data(), vertexes.size() * sizeof(Vertex), GL_TRIANGLES, static_cast<GLsizei>(vertexes.size()),
               texture_);
}

// RGBA rows are multiples of 4 bytes, so the default alignment fits. The area starts at the
// texture's origin and must lie within its allocated size.
void Texture::setBytes(const unsigned char* rgba, int width, int height) {
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

const Shader& Texture::vertexShader() {
    TexturedProgram& state = textured();
    if (!state.vertexShader) {
        // Programs of other modules link it too, before any sprite is drawn.
        unloadWithTheWindow();
        state.vertexShader = std::make_unique<Shader>(vertexSource, Shader::Vertex);
    }
    return *state.vertexShader;
}

// Assigning an empty state drops the shader and the program and resets the locations to -1.
// References obtained from vertexShader() are invalid afterwards.
void Texture::unloadProgram() {
    textured() = TexturedProgram();
}

} // namespace vexl
