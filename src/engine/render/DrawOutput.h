#pragma once

#include <string>
#include <string_view>

namespace ch {

/// What a scene pass writes: the picture, the picture and its glow (two targets, for the bloom),
/// or the glow alone (a small separate pass the bloom is made from).
enum class DrawOutput { Color = 0, ColorAndGlow = 1, GlowOnly = 2 };

/// The shader lines that make a program write `output` (location 0, and 1 for the glow).
inline const char* outputDefines(DrawOutput output) {
    switch (output) {
        case DrawOutput::ColorAndGlow:
            return "#define GLOW 1\n";
        case DrawOutput::GlowOnly:
            return "#define GLOW_ONLY 1\n";
        case DrawOutput::Color:
            break;
    }
    return "";
}

/// A scene pass's fragment body with its outputs in front: the targets outputDefines asks for and
/// writeOutputs(color, glow), which every body calls once with its lit colour and its glow.
inline std::string withOutputs(std::string_view fragmentBody) {
    constexpr std::string_view outputs = R"(
layout(location = 0) out vec4 oColor;
#ifdef GLOW
layout(location = 1) out vec4 oGlow;
#endif
void writeOutputs(vec4 color, vec4 glow) {
#ifdef GLOW_ONLY
    oColor = glow;
#else
    oColor = color;
#endif
#ifdef GLOW
    oGlow = glow;
#endif
}
)";
    return std::string(outputs) + std::string(fragmentBody);
}

}  // namespace ch
