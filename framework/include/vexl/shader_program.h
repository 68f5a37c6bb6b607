#pragma once

#include "vexl/shader.h"

#include <epoxy/gl.h>

#include <memory>
#include <string>

namespace vexl {

// A linked program. Every program takes "position" (pixels), optionally
// "inTexCoord", the uniform "modelview" (uploaded before each draw) and the
// uniform "projection" (uploaded once, when it is linked).
class ShaderProgram {
public:
    // Binds a program while it draws. Contexts of one program nest; opening a
    // context of another program while one is open throws std::runtime_error
    // "A different ShaderProgram is already in use.". Closing the last context
    // leaves the program bound.
    class Context {
    public:
        explicit Context(const ShaderProgram& program);
        Context(const Context& other);
        Context& operator=(const Context&) = delete;
        ~Context();

        void setUniform(GLint location, float a, float b);
        void setUniform(GLint location, float a, float b, float c, float d);
    };

    // Links the two shaders (they stay attached) and uploads vexl::projection.
    // Throws std::runtime_error carrying the linker's log when linking fails.
    ShaderProgram(const Shader& vertex, const Shader& fragment);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    Context use() const { return Context(*this); }
    GLint getAttribLocation(const std::string& name) const;
    GLint getUniformLocation(const std::string& name) const;
    GLuint get() const { return *name_; }

    // Number of open contexts (for tests and assertions).
    static int useCount();

private:
    friend class Context;
    std::unique_ptr<GLuint> name_;
};

} // namespace vexl
