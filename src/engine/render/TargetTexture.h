#pragma once

namespace ch {

/// A new RGBA8 texture of `width` x `height` pixels, its content undefined, for a pass to draw
/// into and a later one to read: edges clamped, no mipmaps, `filter` (GL_LINEAR or GL_NEAREST)
/// both ways. Left unbound. Needs a current context.
unsigned int makeTargetTexture(int width, int height, int filter);
/// A new renderbuffer of `format` (GL_RGBA8, GL_DEPTH_COMPONENT24), multisampled with `samples`
/// (0: not), left bound. Needs a current context.
unsigned int makeRenderbuffer(int samples, unsigned int format, int width, int height);

}  // namespace ch
