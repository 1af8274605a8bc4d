// The user interface's geometry and painting, without a GPU.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/FontAtlas.h"
#include "engine/ui/FpsOverlay.h"
#include "engine/ui/UiGeometry.h"
#include "engine/ui/UiPainter.h"
#include "platform/Image.h"
#include "platform/Label.h"
#include "platform/PanelGroup.h"
#include "support/TestWorld.h"

namespace ch {
namespace {

float fanArea(const std::vector<Vec2>& fan) {
    float area = 0.0f;
    for (std::size_t i = 1; i + 1 < fan.size(); ++i) {
        const Vec2 a = fan[i] - fan[0], b = fan[i + 1] - fan[0];
        area += 0.5f * (a.x * b.y - a.y * b.x);
    }
    return area;
}

TEST(RadialFill, RunsClockwiseFromTheTop) {
    EXPECT_FLOAT_EQ(ui::clockwiseTurn({0, 1}), 0.0f);
    EXPECT_FLOAT_EQ(ui::clockwiseTurn({1, 0}), 0.25f);
    EXPECT_FLOAT_EQ(ui::clockwiseTurn({0, -1}), 0.5f);
    EXPECT_FLOAT_EQ(ui::clockwiseTurn({-1, 0}), 0.75f);

    const Vec2 h(100.0f, 50.0f);
    EXPECT_TRUE(ui::radialFillFan(h, 0.0f).empty());
    // Clockwise fans have negative signed area (counterclockwise is positive with y up).
    struct Case {
        float amount;
        float area;
    };
    const Case cases[] = {
        {0.125f, 50.0f * 50.0f * 0.5f},  // 45 degrees: meets the top edge at x = 50
        {0.25f, 100.0f * 50.0f},         // the top-right quarter of the rectangle
        {0.5f, 2.0f * 100.0f * 50.0f},   // the right half
        {0.75f, 3.0f * 100.0f * 50.0f}, {1.0f, 4.0f * 100.0f * 50.0f},
    };
    for (const Case& c : cases) {
        const auto fan = ui::radialFillFan(h, c.amount);
        EXPECT_NEAR(-fanArea(fan), c.area, 1.0f) << c.amount;
        EXPECT_EQ(fan[0], Vec2(0.0f));
        EXPECT_EQ(fan[1], Vec2(0.0f, 50.0f));
        // Every point stays on or in the rectangle.
        for (const Vec2& p : fan) {
            EXPECT_LE(std::abs(p.x), 100.0f + 1e-3f);
            EXPECT_LE(std::abs(p.y), 50.0f + 1e-3f);
        }
    }
    // A quarter ends on the right edge's middle; the points run clockwise.
    const auto quarter = ui::radialFillFan(h, 0.25f);
    EXPECT_NEAR(quarter.back().x, 100.0f, 1e-3f);
    EXPECT_NEAR(quarter.back().y, 0.0f, 1e-3f);
    for (std::size_t i = 2; i < quarter.size(); ++i) {
        EXPECT_GE(ui::clockwiseTurn(quarter[i]), ui::clockwiseTurn(quarter[i - 1]) - 1e-6f);
    }
}

TEST(UiPainter, FollowsTheDrawOrderAndThePanelGroupsOpacity) {
    FontAtlas fonts;
    UiPainter painter(fonts);
    test::TestWorld world([](int, Scene& scene) {
        SceneObject& canvas = scene.create("Canvas");
        canvas.add<Canvas>();
        SceneObject& group = scene.create("group", &canvas);
        group.add<PanelGroup>(0.5f);
        SceneObject& back = scene.create("back", &group);
        Image& b = back.add<Image>();
        b.color = Color{0.2f, 0, 0, 1};
        b.shape = Image::Shape::Rect;
        SceneObject& front = scene.create("front", &back);
        Image& f = front.add<Image>();
        f.color = Color{1.0f, 0, 0, 0.5f};
        f.shape = Image::Shape::Rect;
        SceneObject& gone = scene.create("gone", &canvas);
        gone.add<PanelGroup>(0.0f);
        gone.add<Image>().color = Color{0, 0, 1, 1};
        SceneObject& off = scene.create("off", &canvas);
        off.add<Image>().color = Color{0, 1, 0, 1};
        off.setActive(false);
    });
    world.start();
    UiBatch batch;
    painter.paint(world.engine().currentScene(), OverlayDraw{}, 0.0f, batch);
    // Two quads (six vertices each): the parent, then its child, both at half opacity; nothing
    // of the hidden group or the inactive object.
    ASSERT_EQ(batch.vertices().size(), 12u);
    EXPECT_EQ(batch.vertices()[0].r, 51);
    EXPECT_EQ(batch.vertices()[0].a, 128);
    EXPECT_EQ(batch.vertices()[6].r, 255);
    EXPECT_EQ(batch.vertices()[6].a, 64);
    EXPECT_EQ(batch.draws().size(), 1u);

    // Overlays come last, over the scene's widgets.
    OverlayDraw overlay;
    overlay.quads.push_back({Vec2(0.0f), Vec2(10.0f), Color{0, 0, 1, 1}, 0.0f});
    painter.paint(world.engine().currentScene(), overlay, 0.0f, batch);
    ASSERT_EQ(batch.vertices().size(), 18u);
    EXPECT_EQ(batch.vertices()[12].b, 255);
}

TEST(FpsOverlay, CountsTheLastSecondAndItsWorstFrame) {
    FpsOverlay fps;
    double t = 10.0;
    for (int i = 0; i < 120; ++i) {
        fps.tick(t);
        t += i == 100 ? 0.05 : 1.0 / 60.0;
    }
    EXPECT_NEAR(fps.framesPerSecond(), 55.0f, 3.0f);
    EXPECT_NEAR(fps.worstMilliseconds(), 50.0f, 0.5f);
    // A second later at a steady 30 fps, the slow frame is forgotten.
    for (int i = 0; i < 40; ++i) {
        fps.tick(t);
        t += 1.0 / 30.0;
    }
    EXPECT_NEAR(fps.framesPerSecond(), 30.0f, 1.0f);
    EXPECT_NEAR(fps.worstMilliseconds(), 1000.0f / 30.0f, 0.5f);
    EXPECT_FALSE(fps.covering());
    // Back after a minute minimized: the hold is no frame.
    t += 60.0;
    for (int i = 0; i < 10; ++i) {
        fps.tick(t);
        t += 1.0 / 60.0;
    }
    EXPECT_NEAR(fps.framesPerSecond(), 60.0f, 1.0f);
    EXPECT_NEAR(fps.worstMilliseconds(), 1000.0f / 60.0f, 0.5f);
}

}  // namespace
}  // namespace ch
