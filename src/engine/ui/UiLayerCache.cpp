/*
 * Compares a batch with a copy of the one noted before, and finds the tiles of the screen its
 * triangles reach. Both jobs read the batch's vertices and draws, so it must have been finished
 * first. The noted copy lives from call to call, while the tile marks are scratch rebuilt on each
 * call, so neither job depends on the other having run.
 */
#include "engine/ui/UiLayerCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Input.h"

namespace ch {

// Compared byte for byte: a vertex is floats and bytes with no padding between them.
static_assert(sizeof(UiBatch::Vertex) == 13 * sizeof(float) + 8);

bool UiLayerCache::sameAsBefore(const UiBatch& batch, int width, int height) {
    const std::vector<UiBatch::Vertex>& v = batch.vertices();
    const std::vector<UiBatch::Draw>& d = batch.draws();
    // The counts are compared before memcmp, which reads v.size() vertices from both lists and
    // would run past the end of a shorter one.
    bool same = known_ && width == width_ && height == height_ && v.size() == vertices_.size() &&
                d.size() == draws_.size() &&
                std::memcmp(v.data(), vertices_.data(), v.size() * sizeof(UiBatch::Vertex)) == 0;
    for (std::size_t i = 0; same && i < d.size(); ++i) {
        // A sprite is known by its address alone; its pixels are not compared.
        same = draws_[i] == DrawKey{d[i].first, d[i].count, d[i].look, d[i].sprite.get()};
    }
    if (!same) {
        // The lists keep their room, so a changing interface copies but does not allocate.
        vertices_.assign(v.begin(), v.end());
        draws_.clear();
        for (const UiBatch::Draw& draw : d) {
            draws_.push_back({draw.first, draw.count, draw.look, draw.sprite.get()});
        }
        width_ = width;
        height_ = height;
        known_ = true;
    }
    return same;
}

void UiLayerCache::coveredTiles(const UiBatch& batch, int width, int height, int skipped,
                                std::vector<float>& out) {
    out.clear();
    if (width <= 0 || height <= 0) {
        return;
    }
    // Rounded up so a partial tile at the end counts: 100 pixels need 4 tiles, the last only 4
    // pixels wide.
    const int across = (width + kTile - 1) / kTile;
    const int down = (height + kTile - 1) / kTile;
    marked_.assign(static_cast<std::size_t>(across * down), 0);
    // Canvas units (origin at the centre, +y up) to pixels from the bottom-left corner.
    const float sx = static_cast<float>(width) / kCanvasWidth;
    const float sy = static_cast<float>(height) / kCanvasHeight;
    const std::vector<UiBatch::Vertex>& v = batch.vertices();
    for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
        // The sign is tested first, since -1 turned into an unsigned index would be huge.
        if (skipped >= 0 && i >= static_cast<std::size_t>(skipped) &&
            i < static_cast<std::size_t>(skipped) + 6) {
            continue;
        }
        const float x0 = std::min({v[i].x, v[i + 1].x, v[i + 2].x});
        const float x1 = std::max({v[i].x, v[i + 1].x, v[i + 2].x});
        const float y0 = std::min({v[i].y, v[i + 1].y, v[i + 2].y});
        const float y1 = std::max({v[i].y, v[i + 1].y, v[i + 2].y});
        auto tile = [](float pixel, int count) {
            return std::clamp(static_cast<int>(std::floor(pixel / kTile)), 0, count - 1);
        };
        // In a letterbox 540 wide sx is 0.5, so a left side at x = 0 falls on pixel 270, less the
        // spare one 269: tile 8.
        const float px0 = (x0 + kCanvasWidth * 0.5f) * sx - 1.0f;
        const float px1 = (x1 + kCanvasWidth * 0.5f) * sx + 1.0f;
        const float py0 = (y0 + kCanvasHeight * 0.5f) * sy - 1.0f;
        const float py1 = (y1 + kCanvasHeight * 0.5f) * sy + 1.0f;
        // Triangles wholly outside must go before tile() clamps, or they would mark tiles along
        // the border.
        if (px1 < 0.0f || py1 < 0.0f || px0 >= static_cast<float>(width) ||
            py0 >= static_cast<float>(height)) {
            continue;
        }
        // The triangle's bounding box is marked, so a slanted one may claim tiles it does not
        // touch but misses none.
        for (int ty = tile(py0, down); ty <= tile(py1, down); ++ty) {
            const auto row = static_cast<std::size_t>(ty * across);
            std::fill(marked_.begin() + static_cast<std::ptrdiff_t>(row) + tile(px0, across),
                      marked_.begin() + static_cast<std::ptrdiff_t>(row) + tile(px1, across) + 1,
                      std::uint8_t{1});
        }
    }
    for (int ty = 0; ty < down; ++ty) {
        for (int tx = 0; tx < across;) {
            if (marked_[static_cast<std::size_t>(ty * across + tx)] == 0) {
                ++tx;
                continue;
            }
            const int start = tx;
            while (tx < across && marked_[static_cast<std::size_t>(ty * across + tx)] != 0) {
                ++tx;
            }
            // With width 100, a run over tiles 1 and 2 spans 32 to 96; one reaching tile 3 stops
            // at 100, not 128.
            const auto a = static_cast<float>(start * kTile);
            const auto b = static_cast<float>(std::min(tx * kTile, width));
            const auto c = static_cast<float>(ty * kTile);
            const auto e = static_cast<float>(std::min((ty + 1) * kTile, height));
            out.insert(out.end(), {a, c, b, c, b, e, a, c, b, e, a, e});
        }
    }
}

}  // namespace ch
