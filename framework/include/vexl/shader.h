#pragma once

#include <epoxy/gl.h>

#include <memory>

namespace vexl {

// One compiled GLSL ES 3.00 shader object. Needs a current GL context.
class Shader {
public:
    // 0 makes a vertex shader, any other value a fragment shader.
    using Type = int;
    static constexpr Type Vertex = 0;
    static constexpr Type Fragment = 1;

    // Throws std::runtime_error carrying the compiler's log when compiling fails.
    Shader(const char* source, Type type);
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    GLuint get() const { return *name_; }

private:
    std::unique_ptr<GLuint> name_;
};

} // namespace vexl
