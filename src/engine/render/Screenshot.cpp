/*
 * Reads the window's back buffer into memory, turns it upside down and writes it as a PNG. It must
 * run after drawing and before the swap, since the back buffer's contents are undefined
 * afterwards.
 */
#include "engine/render/Screenshot.h"

#include "engine/render/GlApi.h"

#include <cstdint>
#include <vector>

// The library's own code is not ours to keep warning-free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace ch {

bool writeScreenshot(const std::string& path, int width, int height, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "screenshot: nothing drawn yet";
        return false;
    }
    // Widening to size_t first keeps the product from overflowing int.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Rows are packed without padding, as the row arithmetic below expects.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows run bottom to top; PNG's top to bottom. The window is opaque.
    std::vector<std::uint8_t> flipped(pixels.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        // With a height of 3, output row 0 comes from row 2 and row 2 from row 0.
        const std::uint8_t* src = pixels.data() + static_cast<std::size_t>(height - 1 - y) * row;
        std::uint8_t* dst = flipped.data() + static_cast<std::size_t>(y) * row;
        for (std::size_t x = 0; x < row; x += 4) {
            dst[x] = src[x];
            dst[x + 1] = src[x + 1];
            dst[x + 2] = src[x + 2];
            dst[x + 3] = 255;
        }
    }
    // stb returns 0 on failure.
    if (stbi_write_png(path.c_str(), width, height, 4, flipped.data(), static_cast<int>(row)) ==
        0) {
        error = "screenshot: cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace ch
