/*
 * Hands the shade to a program as one vec4, with keep in w.
 */
#include "engine/render/ScreenShade.h"

#include "engine/render/GlApi.h"

#include "engine/render/GlProgram.h"

namespace ch {

void ScreenShade::apply(GlProgram& program) const {
    glUniform4f(program.uniform("uShade"), add.x, add.y, add.z, keep);
}

}  // namespace ch
