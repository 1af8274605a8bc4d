#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ch {

/// A linked OpenGL shader program. Sources are written for GLSL ES 3.00 and desktop GLSL 3.30
/// alike: a preamble picks the version line (and default precision on GLES), so the bodies must
/// stay inside what GLES 3.0 offers. Needs a current context.
class GlProgram {
  public:
    /// Compiles and links; on failure valid() is false and `error` says why.
    /// `gles` builds the GLES 3.0 preamble instead of the desktop one.
    GlProgram(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody,
              std::string_view defines, std::string& error, bool gles = false);
    ~GlProgram();
    /// The program of two embedded shader files (ShaderFiles.h), with `defines` in front of
    /// both; `prelude` names a file put in front of the fragment body ("" for none). nullptr,
    /// with `error` set, when a file is missing or does not compile.
    static std::unique_ptr<GlProgram> fromFiles(std::string_view vertexFile,
                                                std::string_view fragmentFile,
                                                std::string_view defines, std::string& error,
                                                std::string_view prelude = {});
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    bool valid() const { return program_ != 0; }
    void use() const;
    /// Location of a uniform (-1 when the linker dropped it); looked up once.
    int uniform(const char* name);
    unsigned int id() const { return program_; }

  private:
    unsigned int program_ = 0;
    // Looked up by the name as it is, without making a std::string of it each draw.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> uniforms_;
};

}  // namespace ch
