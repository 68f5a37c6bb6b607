/*
 * Compiles one GLSL source into an OpenGL shader object, keeps its name in a heap cell, and
 * deletes the object on destruction while the context lives.
 */
#include "vexl/shader.h"

#include "gl_context_alive.h"

#include <array>
#include <stdexcept>

namespace vexl {

Shader::Shader(const char* source, Type type) : name_(std::make_unique<GLuint>(0)) {
    *name_ = glCreateShader(type == Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    glShaderSource(*name_, 1, &source, nullptr);
    glCompileShader(*name_);
    GLint status = GL_FALSE;
    glGetShaderiv(*name_, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        std::array<char, 2048> log{};
        glGetShaderInfoLog(*name_, static_cast<GLsizei>(log.size()), nullptr, log.data());
        // A constructor that throws gets no destructor call, so the shader is deleted here.
        glDeleteShader(*name_);
        throw std::runtime_error(log.data());
    }
}

Shader::~Shader() {
    if (detail::glContextAlive()) {
        glDeleteShader(*name_);
    }
}

} // namespace vexl
