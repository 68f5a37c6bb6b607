/*
 * Links a vertex and a fragment shader into a program and tracks which program is in use. Context
 * objects mark that use: the first one binds the program, further ones for the same program only
 * raise a shared count, and one for another program throws while the count is above zero.
 */
#include "vexl/shader_program.h"

#include "gl_context_alive.h"
#include "vexl/opengl.h"

#include <array>
#include <stdexcept>

namespace vexl {

namespace {
int contextCount = 0;
const GLuint* programInUse = nullptr;
} // namespace

ShaderProgram::Context::Context(const ShaderProgram& program) {
    const GLuint* cell = program.name_.get();
    if (contextCount <= 0) {
        glUseProgram(*cell);
    } else if (programInUse != cell) {
        throw std::runtime_error("A different ShaderProgram is already in use.");
    }
    // Reached only when nothing was thrown, so a refused context, whose destructor will not run,
    // leaves the count as it was.
    ++contextCount;
    programInUse = cell;
}

ShaderProgram::Context::Context(const Context&) { ++contextCount; }

ShaderProgram::Context::~Context() { --contextCount; }

void ShaderProgram::Context::setUniform(GLint location, float a, float b) { glUniform2f(location, a, b); }

void ShaderProgram::Context::setUniform(GLint location, float a, float b, float c, float d) {
    glUniform4f(location, a, b, c, d);
}

ShaderProgram::ShaderProgram(const Shader& vertex, const Shader& fragment) : name_(std::make_unique<GLuint>(0)) {
    *name_ = glCreateProgram();
    glAttachShader(*name_, vertex.get());
    glAttachShader(*name_, fragment.get());
    glLinkProgram(*name_);
    GLint status = GL_FALSE;
    glGetProgramiv(*name_, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        std::array<char, 2048> log{};
        glGetProgramInfoLog(*name_, static_cast<GLsizei>(log.size()), nullptr, log.data());
        glDeleteProgram(*name_);
        throw std::runtime_error(log.data());
    }
    // glUniform calls act on the program in use, so this context must live until the matrix is
    // set.
    const auto context = use();
    glUniformMatrix4fv(getUniformLocation("projection"), 1, GL_TRUE, projection.data());
}

ShaderProgram::~ShaderProgram() {
    if (programInUse == name_.get()) {
        // The cell is about to be freed, and its address must not linger for a later comparison.
        programInUse = nullptr;
    }
    if (detail::glContextAlive()) {
        glDeleteProgram(*name_);
    }
}

GLint ShaderProgram::getAttribLocation(const std::string& name) const {
    return glGetAttribLocation(*name_, name.c_str());
}

GLint ShaderProgram::getUniformLocation(const std::string& name) const {
    return glGetUniformLocation(*name_, name.c_str());
}

int ShaderProgram::useCount() { return contextCount; }

} // namespace vexl
