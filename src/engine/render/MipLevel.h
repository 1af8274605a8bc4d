#pragma once

#include <cstdint>
#include <vector>

namespace ch {

/// One level of a texture's mipmap chain, RGBA 8 bits a channel, rows from the top. The chain is
/// made on the CPU: a software OpenGL (llvmpipe, a browser's fallback) builds glGenerateMipmap
/// from a blit shader it compiles on first use, tens of milliseconds of the first frame, while
/// averaging a few hundred kilobytes here takes a fraction of one.
struct MipLevel {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    /// The next level: half the size in each direction (rounded down, at least 1 pixel), each
    /// pixel the mean of the 2 x 2 block it covers (rounded half to even). A side of 1 pixel
    /// stays 1 and averages the 2 pixels beside each other along the other side; an odd side's
    /// last row or column is left out, as the halved size has no pixel for it.
    MipLevel halved() const { return halve(rgba.data(), width, height); }
    /// The same from a picture of `width` x `height` pixels at `pixels`.
    static MipLevel halve(const std::uint8_t* pixels, int width, int height);
    bool last() const { return width <= 1 && height <= 1; }
};

}  // namespace ch
