/*
 * Turns GLSL text into a linked program and keeps its uniform locations. Named shader files are
 * fetched and checked first, then handed to the constructor, which puts a version preamble and the
 * defines before each body, compiles both stages and links them. The first failure stops the
 * chain: its message gains the program's name and the program id stays 0. Everything from
 * compiling on needs a current GL context, destruction of a linked program included.
 */
#include "engine/render/GlProgram.h"

#include "engine/render/GlApi.h"

#include <vector>

#include "engine/render/ShaderFiles.h"

namespace ch {

namespace {
// GLSL wants the version line before any other code, so this text has to lead the source. GLES
// fragment shaders have no default float precision, hence the explicit one; samplers would
// otherwise default to lowp.
std::string preamble(bool vertex, bool gles) {
    if (gles) {
        return vertex ? "#version 300 es\nprecision highp float;\n"
                      : "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n";
    }
    return "#version 330 core\n";
}

// Returns 0 on failure with the driver's log in `error`; otherwise the caller owns the shader and
// must delete it.
unsigned int compile(GLenum kind, const std::string& source, std::string& error) {
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed char, so an empty log still reads as a terminated string.
        std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                " shader: " + log.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
}  // namespace

GlProgram::GlProgram(std::string_view name, std::string_view vertexBody,
                     std::string_view fragmentBody, std::string_view defines, std::string& error,
                     bool gles) {
    const std::string head(defines);
    const GLuint vs =
        compile(GL_VERTEX_SHADER,
                preamble(true, gles || kGlEsContext) + head + std::string(vertexBody), error);
    if (vs == 0) {
        error = std::string(name) + ": " + error;
        return;
    }
    const GLuint fs =
        compile(GL_FRAGMENT_SHADER,
                preamble(false, gles || kGlEsContext) + head + std::string(fragmentBody), error);
    if (fs == 0) {
        // The vertex stage has already compiled by now and would leak on this early return.
        glDeleteShader(vs);
        error = std::string(name) + ": " + error;
        return;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here and go when the program does, so both
    // link outcomes are covered.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
        glGetProgramInfoLog(program, length, nullptr, log.data());
        error = std::string(name) + ": link: " + log.data();
        glDeleteProgram(program);
        return;
    }
    // Set only after a successful link; valid() and the destructor rely on 0 meaning there is no
    // program.
    program_ = program;
}

std::unique_ptr<GlProgram> GlProgram::fromFiles(std::string_view vertexFile,
                                                std::string_view fragmentFile,
                                                std::string_view defines, std::string& error,
                                                std::string_view prelude) {
    const std::string_view vertex = shaderFile(vertexFile);
    const std::string_view fragment = shaderFile(fragmentFile);
    const std::string_view before = prelude.empty() ? std::string_view() : shaderFile(prelude);
    for (const auto& [name, text] :
         {std::pair(vertexFile, vertex), std::pair(fragmentFile, fragment),
          std::pair(prelude, before)}) {
        // An unnamed prelude is skipped, while a named file with empty text counts as missing.
        if (!name.empty() && text.empty()) {
            error = "no shader file " + std::string(name);
            return nullptr;
        }
    }
    const std::string name = std::string(vertexFile) + "+" + std::string(fragmentFile);
    // The prelude follows the defines in the final source, so its own #ifdefs can see them.
    auto program = std::make_unique<GlProgram>(
        name, vertex, std::string(before) + std::string(fragment), defines, error);
    if (!program->valid()) {
        return nullptr;
    }
    return program;
}

GlProgram::~GlProgram() {
    if (program_ != 0) {
        glDeleteProgram(program_);
    }
}

void GlProgram::use() const {
    glUseProgram(program_);
}

int GlProgram::uniform(const char* name) {
    auto it = uniforms_.find(std::string_view(name));
    if (it != uniforms_.end()) {
        return it->second;
    }
    // A result of -1 is cached too, so an absent uniform costs one driver query.
    const int location = glGetUniformLocation(program_, name);
    uniforms_.emplace(name, location);
    return location;
}

}  // namespace ch
