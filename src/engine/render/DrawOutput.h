#pragma once

namespace ch {

/// What a scene pass writes: the picture, or the picture and its glow (two targets, for the
/// bloom), so the glow needs no pass of its own.
enum class DrawOutput { Color = 0, ColorAndGlow = 1 };
inline constexpr int kDrawOutputs = 2;

/// The shader lines that make a program write `output` (location 0, and 1 for the glow); the
/// scene passes' fragment shaders start with scene_outputs.glsl, which reads them.
inline const char* outputDefines(DrawOutput output) {
    switch (output) {
        case DrawOutput::ColorAndGlow:
            return "#define GLOW 1\n";
        case DrawOutput::Color:
            break;
    }
    return "";
}

/// The file every scene pass's fragment shader starts with: writeOutputs(color, glow).
inline constexpr const char* kSceneOutputs = "scene_outputs.glsl";

}  // namespace ch
