// A shade over the whole canvas is handed to the passes that paint what lies beneath it
// (UiRenderer::findCover); anything less than a flat rectangle over all of it stays a draw.
#include <gtest/gtest.h>

#include "engine/ui/UiBatch.h"
#include "engine/ui/UiRenderer.h"
#include "platform/Input.h"

namespace ch {
namespace {

const UiRect kCanvas{Vec2(0.0f), Vec2(kCanvasWidth, kCanvasHeight)};
const Color kShade = Color::rgba8(2, 2, 10, 140);

TEST(UiCover, OnlyAFlatShadeOverTheWholeCanvasIsACover) {
    struct Case {
        const char* what;
        void (*paint)(UiBatch&);
        bool found;
    };
    const Case cases[] = {
        {"nothing drawn", [](UiBatch&) {}, false},
        {"the shade alone", [](UiBatch& b) { b.shape(kCanvas, kShade, {}); }, true},
        {"a panel off the canvas, then the shade",
         [](UiBatch& b) {
             b.shape({Vec2(1200.0f, 0.0f), Vec2(800.0f, 500.0f)}, Color{1, 1, 1, 1}, {});
             b.shape(kCanvas, kShade, {});
         },
         true},
        {"the shade, then a button over it",
         [](UiBatch& b) {
             b.shape(kCanvas, kShade, {});
             b.shape({Vec2(0.0f), Vec2(400.0f, 120.0f)}, Color{1, 1, 1, 1}, {20.0f});
         },
         true},
        {"a button, then the shade over it",
         [](UiBatch& b) {
             b.shape({Vec2(0.0f), Vec2(400.0f, 120.0f)}, Color{1, 1, 1, 1}, {});
             b.shape(kCanvas, kShade, {});
         },
         true},
        {"a shade short of the canvas's edge",
         [](UiBatch& b) {
             b.shape({Vec2(0.0f), Vec2(kCanvasWidth - 40.0f, kCanvasHeight)}, kShade, {});
         },
         false},
        {"a shade with rounded corners", [](UiBatch& b) { b.shape(kCanvas, kShade, {36.0f}); },
         false},
    };
    for (const Case& c : cases) {
        UiBatch batch;
        batch.setPixelScale(Vec2(0.5f));  // a 540-pixel-wide window
        batch.clear();
        c.paint(batch);
        batch.finish();
        const UiRenderer::Cover cover = UiRenderer::findCover(batch);
        EXPECT_EQ(cover.draw >= 0, c.found) << c.what;
        if (c.found && cover.draw >= 0) {
            const UiBatch::Draw& d = batch.draws()[static_cast<std::size_t>(cover.draw)];
            EXPECT_GE(cover.first, d.first) << c.what;
            EXPECT_LE(cover.first + 6, d.first + d.count) << c.what;
            EXPECT_NEAR(cover.color.a, kShade.a, 1e-3f) << c.what;
            EXPECT_NEAR(cover.color.b, kShade.b, 1e-3f) << c.what;
            // The six vertices are the shade's, whatever was laid out before them.
            const UiBatch::Vertex& v = batch.vertices()[static_cast<std::size_t>(cover.first)];
            EXPECT_EQ(v.a, 140) << c.what;
        }
    }
}

}  // namespace
}  // namespace ch
