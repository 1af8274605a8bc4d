#pragma once

// The one place that says where the OpenGL entry points come from: libepoxy on the desktop
// (OpenGL 3.3 core), the browser's WebGL2 (OpenGL ES 3.0) in the web build. Every file that calls
// GL includes this header and nothing else for it, so a build for another GL flavour changes
// only this file.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace ch {
/// Whether the context is OpenGL ES (WebGL2), whose shaders take the GLES preamble.
#ifdef __EMSCRIPTEN__
inline constexpr bool kGlEsContext = true;
#else
inline constexpr bool kGlEsContext = false;
#endif
}  // namespace ch
