#pragma once

namespace ch {

/// What a scene pass writes: the picture, the picture with a shade laid over it (ScreenShade;
/// SceneRenderer picks it for the picture while a shade is set), or only the glow (the bloom's
/// small pass, which draws the same frame again at a fraction of the size with the glow in
/// place of the colour). The plain picture is a program of its own because a software
/// rasteriser pays for the shade's few operations a pixel as if they were many: without them
/// the sky's pixels cost a third less.
enum class DrawOutput { Color = 0, Glow = 1, ShadedColor = 2 };
inline constexpr int kDrawOutputs = 3;

/// The shader lines that make a program write `output`; the scene passes' fragment shaders
/// start with scene_outputs.glsl, which reads them.
inline const char* outputDefines(DrawOutput output) {
    switch (output) {
        case DrawOutput::Glow:
            return "#define GLOW 1\n";
        case DrawOutput::ShadedColor:
            return "#define SHADE 1\n";
        case DrawOutput::Color:
            break;
    }
    return "";
}

/// The file every scene pass's fragment shader starts with: writeOutputs(color, glow).
inline constexpr const char* kSceneOutputs = "scene_outputs.glsl";

}  // namespace ch
