#include "engine/render/MipLevel.h"

#include <algorithm>

namespace ch {

namespace {
// The mean of `count` (2 or 4) bytes whose sum is `sum`, rounded half to even.
std::uint8_t mean(unsigned sum, unsigned count) {
    unsigned q = sum / count;
    const unsigned r2 = (sum % count) * 2;
    if (r2 > count || (r2 == count && (q & 1u) != 0)) {
        ++q;
    }
    return static_cast<std::uint8_t>(q);
}
}  // namespace

MipLevel MipLevel::halve(const std::uint8_t* pixels, int width, int height) {
    MipLevel next;
    next.width = std::max(width / 2, 1);
    next.height = std::max(height / 2, 1);
    next.rgba.resize(static_cast<std::size_t>(next.width) * next.height * 4);
    // Along a side of one pixel the same pixel is taken twice, so only the other side averages.
    const int dx = width > 1 ? 1 : 0;
    const int dy = height > 1 ? 1 : 0;
    const unsigned count = static_cast<unsigned>((1 + dx) * (1 + dy));
    auto at = [&](int x, int y, int c) {
        return static_cast<unsigned>(pixels[(static_cast<std::size_t>(y) * width + x) * 4 + c]);
    };
    for (int y = 0; y < next.height; ++y) {
        const int sy = y * (1 + dy);
        for (int x = 0; x < next.width; ++x) {
            const int sx = x * (1 + dx);
            for (int c = 0; c < 4; ++c) {
                unsigned sum = at(sx, sy, c);
                if (dx != 0) {
                    sum += at(sx + 1, sy, c);
                }
                if (dy != 0) {
                    sum += at(sx, sy + 1, c);
                }
                if (dx != 0 && dy != 0) {
                    sum += at(sx + 1, sy + 1, c);
                }
                next.rgba[(static_cast<std::size_t>(y) * next.width + x) * 4 + c] =
                    mean(sum, count);
            }
        }
    }
    return next;
}

}  // namespace ch
