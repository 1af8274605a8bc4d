// A still interface is told from a changing one, and the squares its kept picture is laid over
// reach every pixel its triangles can touch and little else.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/ui/UiLayerCache.h"

namespace ch {
namespace {

const Color kWhite{1, 1, 1, 1};

UiBatch menu(float buttonX, const std::shared_ptr<const TextureData>& flag) {
    UiBatch b;
    b.setPixelScale(Vec2(0.5f));
    b.shape({Vec2(buttonX, 0.0f), Vec2(200.0f, 80.0f)}, kWhite, UiBatch::Shape{12.0f});
    b.sprite({Vec2(0.0f, 300.0f), Vec2(64.0f)}, {Vec2(0.0f, 300.0f), Vec2(64.0f)}, flag, kWhite,
             UiBatch::Shape{});
    b.finish();
    return b;
}

TEST(UiLayerCache, OnlyTheSameTrianglesLooksSpritesAndSizeAreTheSameAsBefore) {
    const auto flag = std::make_shared<TextureData>(TextureData{"flag", 1, 1, {1, 2, 3, 4}});
    const auto other = std::make_shared<TextureData>(TextureData{"other", 1, 1, {1, 2, 3, 4}});
    UiLayerCache cache;
    EXPECT_FALSE(cache.sameAsBefore(menu(0.0f, flag), 540, 960)) << "nothing noted yet";
    EXPECT_TRUE(cache.sameAsBefore(menu(0.0f, flag), 540, 960));
    EXPECT_TRUE(cache.sameAsBefore(menu(0.0f, flag), 540, 960));
    struct Case {
        const char* what;
        UiBatch batch;
        int width;
    };
    const Case changes[] = {
        {"a button moved", menu(0.5f, flag), 540},
        {"another sprite", menu(0.0f, other), 540},
        {"another window size", menu(0.0f, flag), 1080},
    };
    for (const Case& c : changes) {
        UiLayerCache fresh;
        fresh.sameAsBefore(menu(0.0f, flag), 540, 960);
        EXPECT_FALSE(fresh.sameAsBefore(c.batch, c.width, 960)) << c.what;
        EXPECT_TRUE(fresh.sameAsBefore(c.batch, c.width, 960)) << c.what << ", the frame after";
    }
    cache.forget();
    EXPECT_FALSE(cache.sameAsBefore(menu(0.0f, flag), 540, 960));
}

TEST(UiLayerCache, TheSquaresCoverEveryPixelTheTrianglesReachAndNoFarSquare) {
    // A 200 x 80 unit button at the centre of a 540 x 960 letterbox: 100 x 40 pixels round
    // (270, 480), so pixels 219..321 across and 459..501 up with the spare pixel.
    UiBatch b;
    b.shape({Vec2(0.0f), Vec2(200.0f, 80.0f)}, kWhite, UiBatch::Shape{});
    b.finish();
    UiLayerCache cache;
    std::vector<float> quads;
    cache.coveredTiles(b, 540, 960, -1, quads);
    ASSERT_FALSE(quads.empty());
    ASSERT_EQ(quads.size() % 12, 0u);
    auto covered = [&](float x, float y) {
        for (std::size_t q = 0; q < quads.size(); q += 12) {
            if (x >= quads[q] && x < quads[q + 2] && y >= quads[q + 1] && y < quads[q + 5]) {
                return true;
            }
        }
        return false;
    };
    for (float y = 459.5f; y < 502.0f; y += 1.0f) {
        for (float x = 219.5f; x < 322.0f; x += 1.0f) {
            ASSERT_TRUE(covered(x, y)) << x << ", " << y;
        }
    }
    // Squares of 32: columns 6..10 and rows 14..15, one run each row.
    EXPECT_EQ(quads.size(), 2u * 12u);
    EXPECT_FALSE(covered(150.0f, 480.0f));
    EXPECT_FALSE(covered(270.0f, 420.0f));
    EXPECT_FALSE(covered(10.0f, 10.0f));

    // Off the canvas entirely: nothing; a shape past an edge is cut at it.
    UiBatch off;
    off.shape({Vec2(2000.0f, 0.0f), Vec2(100.0f)}, kWhite, UiBatch::Shape{});
    off.finish();
    cache.coveredTiles(off, 540, 960, -1, quads);
    EXPECT_TRUE(quads.empty());
    UiBatch edge;
    edge.shape({Vec2(540.0f, -960.0f), Vec2(100.0f)}, kWhite, UiBatch::Shape{});
    edge.finish();
    cache.coveredTiles(edge, 540, 960, -1, quads);
    ASSERT_EQ(quads.size(), 12u);
    EXPECT_EQ(quads[2], 540.0f);  // the last column ends at the letterbox's side
    EXPECT_EQ(quads[1], 0.0f);

    // A shade over the whole canvas, which the scene's pass lays on, is left out; the button
    // drawn after it is not.
    UiBatch shaded;
    shaded.shape({Vec2(0.0f), Vec2(1200.0f, 2000.0f)}, Color{0, 0, 0, 0.5f}, UiBatch::Shape{});
    shaded.shape({Vec2(0.0f), Vec2(200.0f, 80.0f)}, kWhite, UiBatch::Shape{});
    shaded.finish();
    cache.coveredTiles(shaded, 540, 960, 0, quads);
    EXPECT_EQ(quads.size(), 2u * 12u);
    cache.coveredTiles(shaded, 540, 960, -1, quads);
    EXPECT_EQ(quads.size(), 30u * 12u) << "every row of squares, one run each";
}

}  // namespace
}  // namespace ch
