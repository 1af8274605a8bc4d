#pragma once

#include <cstddef>
#include <string_view>

namespace ch {

/// The GLSL files of src/engine/*/shaders, compiled into the program as text by a build step
/// (cmake/EmbedFiles.cmake), so a program finds them wherever it runs, a browser included.
/// Bodies only: GlProgram puts the version line and the defines in front.

/// The text of the shader file `name` ("mesh.frag"), or "" when there is none.
std::string_view shaderFile(std::string_view name);
/// The embedded files, by index in name order.
std::size_t shaderFileCount();
std::string_view shaderFileName(std::size_t index);

}  // namespace ch
