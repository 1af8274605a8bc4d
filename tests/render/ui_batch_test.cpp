// The user interface's triangles batched by look: what each shape's pixels need, and draws that
// gather shapes of one look without changing the painted picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/UiBatch.h"

namespace ch {
namespace {

const Color kWhite{1, 1, 1, 1};

TEST(UiBatch, EachShapeGetsTheLookItsPixelsNeed) {
    const auto picture = std::make_shared<TextureData>(TextureData{"p", 1, 1, {1, 2, 3, 4}});
    struct Case {
        const char* what;
        UiBatch::Shape shape;
        bool sprite;
        unsigned look;
        Vec2 center = Vec2(0.0f);
        float pixelsPerUnit = 0.5f;  // a 540-pixel-wide window
    };
    UiBatch::Shape bordered;
    bordered.radius = 10.0f;
    bordered.border = 3.0f;
    bordered.borderColor = kWhite;
    UiBatch::Shape invisibleBorder = bordered;
    invisibleBorder.borderColor = Color{1, 1, 1, 0};
    UiBatch::Shape sheen;
    sheen.sheen = 0.2f;  // in the vertex colours, not the pixels
    const Case cases[] = {
        {"a plain rectangle", {}, false, UiBatch::kFlat},
        // Its sides fall between pixels: they keep their half-pixel smoothing.
        {"a rectangle off the pixel grid", {}, false, UiBatch::kEdge, Vec2(1.0f, 0.0f)},
        {"a rectangle on the grid of a wider window",
         {},
         false,
         UiBatch::kFlat,
         Vec2(1.0f, 0.0f),
         1.0f},
        {"a rectangle on an unknown grid", {}, false, UiBatch::kEdge, Vec2(0.0f), 0.0f},
        {"a sheen", sheen, false, UiBatch::kFlat},
        {"rounded corners", {12.0f}, false, UiBatch::kEdge},
        {"a ring", {0.0f, 4.0f}, false, UiBatch::kEdge},
        {"a soft glow", {0.0f, 0.0f, 20.0f, 20.0f}, false, UiBatch::kEdge},
        {"a border", bordered, false, UiBatch::kEdge | UiBatch::kBorder},
        {"a border nobody sees", invisibleBorder, false, UiBatch::kEdge},
        {"a picture", {}, true, UiBatch::kSprite},
        {"a rounded picture", {12.0f}, true, UiBatch::kSprite | UiBatch::kEdge},
    };
    for (const Case& c : cases) {
        UiBatch batch;
        batch.setPixelScale(Vec2(c.pixelsPerUnit));
        // Small enough to stay one quad (see the next test for big ones).
        const UiRect r{c.center, Vec2(40.0f, 28.0f)};
        if (c.sprite) {
            batch.sprite(r, r, picture, kWhite, c.shape);
        } else {
            batch.shape(r, kWhite, c.shape);
        }
        batch.finish();
        ASSERT_EQ(batch.draws().size(), 1u) << c.what;
        EXPECT_EQ(batch.draws()[0].look, c.look) << c.what;
        EXPECT_EQ(batch.draws()[0].sprite != nullptr, c.sprite) << c.what;
    }
    // A bar filled to 30%: its cut side is well inside, where neither look smooths.
    UiBatch bar;
    bar.setPixelScale(Vec2(0.5f));
    const UiRect whole{Vec2(0.0f), Vec2(100.0f, 52.0f)};
    bar.shapeClipped(whole, {Vec2(-50.0f + 15.3f, 0.0f), Vec2(30.6f, 52.0f)}, kWhite, {});
    bar.finish();
    ASSERT_EQ(bar.draws().size(), 1u);
    EXPECT_EQ(bar.draws()[0].look, UiBatch::kFlat);

    UiBatch text;
    text.glyph({0, 0}, {10, 10}, {0, 0}, {0.1f, 0.1f}, kWhite, 0.0f);
    text.finish();
    ASSERT_EQ(text.draws().size(), 1u);
    EXPECT_EQ(text.draws()[0].look, UiBatch::kGlyph);
}

// A screen as the menus paint it: a flat backdrop, then buttons, each a soft halo, a bordered
// body and a label on it.
struct PaintedShape {
    int tag;  // painted order
    UiRect rect;
    bool text;
    UiBatch::Shape shape;
};

std::vector<PaintedShape> menuScreen(int buttons) {
    std::vector<PaintedShape> out;
    int tag = 0;
    out.push_back({tag++, {Vec2(0.0f), Vec2(1080.0f, 1920.0f)}, false, {}});
    for (int i = 0; i < buttons; ++i) {
        const Vec2 at(0.0f, 600.0f - 220.0f * static_cast<float>(i));
        UiBatch::Shape halo{20.0f, 3.5f, 26.0f, 26.0f};
        UiBatch::Shape body{20.0f};
        body.border = 3.5f;
        body.borderColor = kWhite;
        out.push_back({tag++, {at, Vec2(600.0f, 120.0f)}, false, halo});
        out.push_back({tag++, {at, Vec2(600.0f, 120.0f)}, false, body});
        out.push_back({tag++, {at, Vec2(300.0f, 60.0f)}, true, {}});
    }
    return out;
}

// Paints the shapes, each with its tag in the red channel of its colour.
UiBatch paint(const std::vector<PaintedShape>& shapes) {
    UiBatch batch;
    batch.setPixelScale(Vec2(0.5f));
    for (const PaintedShape& s : shapes) {
        const Color c{static_cast<float>(s.tag) / 255.0f, 0.0f, 0.0f, 1.0f};
        if (s.text) {
            const Vec2 half = s.rect.size * 0.5f;
            batch.glyph(s.rect.center - half, s.rect.center + half, {0, 0}, {1, 1}, c, 0.0f);
        } else {
            batch.shape(s.rect, c, s.shape);
        }
    }
    batch.finish();
    return batch;
}

bool overlap(const UiRect& a, const UiRect& b) {
    return std::abs(a.center.x - b.center.x) * 2.0f < a.size.x + b.size.x &&
           std::abs(a.center.y - b.center.y) * 2.0f < a.size.y + b.size.y;
}

TEST(UiBatch, DrawsGatherOneLookWithoutReorderingWhatOverlaps) {
    for (int buttons : {1, 2, 6}) {
        const std::vector<PaintedShape> shapes = menuScreen(buttons);
        const UiBatch batch = paint(shapes);
        // Backdrop, halos, bodies' edges, bodies' insides (flat), labels: five draws however
        // many buttons there are.
        ASSERT_EQ(batch.draws().size(), 5u) << buttons;
        const unsigned looks[] = {UiBatch::kFlat, UiBatch::kEdge, UiBatch::kEdge | UiBatch::kBorder,
                                  UiBatch::kFlat, UiBatch::kGlyph};
        for (std::size_t d = 0; d < 5; ++d) {
            EXPECT_EQ(batch.draws()[d].look, looks[d]) << buttons;
        }
        // Where each shape's pieces end up in the drawing order (six vertices a piece).
        std::vector<int> first(shapes.size(), 1 << 30), last(shapes.size(), -1);
        int position = 0;
        for (const UiBatch::Draw& d : batch.draws()) {
            for (int v = d.first; v < d.first + d.count; v += 6, ++position) {
                const int tag = batch.vertices()[static_cast<std::size_t>(v)].r;
                first[tag] = std::min(first[tag], position);
                last[tag] = std::max(last[tag], position);
            }
        }
        // Overlapping shapes keep their painted order; only shapes apart may swap.
        for (std::size_t a = 0; a < shapes.size(); ++a) {
            ASSERT_GE(last[a], 0) << "shape " << a << " is drawn";
            for (std::size_t b = a + 1; b < shapes.size(); ++b) {
                const UiBatch::Shape& sa = shapes[a].shape;
                const UiRect ra{shapes[a].rect.center, shapes[a].rect.size + Vec2(sa.margin * 2)};
                const UiBatch::Shape& sb = shapes[b].shape;
                const UiRect rb{shapes[b].rect.center, shapes[b].rect.size + Vec2(sb.margin * 2)};
                if (overlap(ra, rb)) {
                    EXPECT_LT(last[a], first[b]) << "shapes " << a << " and " << b;
                }
            }
        }
    }
}

// Canvas units covered by the triangles of one draw.
float coveredArea(const UiBatch& batch, const UiBatch::Draw& d) {
    float area = 0.0f;
    for (int i = d.first; i + 2 < d.first + d.count; i += 3) {
        const auto& a = batch.vertices()[static_cast<std::size_t>(i)];
        const auto& b = batch.vertices()[static_cast<std::size_t>(i) + 1];
        const auto& c = batch.vertices()[static_cast<std::size_t>(i) + 2];
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

TEST(UiBatch, ABigShapeIsItsEdgeBandAndAFlatInsideOrNothingInsideARing) {
    const UiRect panel{Vec2(10.0f, -20.0f), Vec2(800.0f, 600.0f)};
    struct Case {
        const char* what;
        UiBatch::Shape shape;
        float inset;  // canvas units from the rectangle's sides to the flat inside
        bool ring;
    };
    UiBatch::Shape card{30.0f};
    UiBatch::Shape bordered{10.0f};
    bordered.border = 20.0f;
    bordered.borderColor = kWhite;
    UiBatch::Shape soft{0.0f, 0.0f, 60.0f, 30.0f};
    UiBatch::Shape ring{20.0f, 6.0f, 26.0f, 26.0f};
    // Inset: the larger of the corner radius and how far the smoothing (half of the softness or
    // of a pixel, 2 units here), the border (and half a pixel) or the ring's band reaches, and
    // a unit of slack.
    const Case cases[] = {
        {"rounded corners", card, 31.0f, false},
        {"a wide border", bordered, 22.0f, false},
        {"a soft edge", soft, 31.0f, false},
        {"a glowing ring", ring, 21.0f, true},
    };
    for (const Case& c : cases) {
        UiBatch batch;
        batch.setPixelScale(Vec2(0.5f));
        batch.shape(panel, kWhite, c.shape);
        batch.finish();
        const Vec2 quad = panel.size + Vec2(2.0f * c.shape.margin);
        const Vec2 inside = panel.size - Vec2(2.0f * c.inset);
        const unsigned edge = batch.lookOf(c.shape, panel, Vec2(0.0f), Vec2(0.0f));
        ASSERT_EQ(batch.draws().size(), c.ring ? 1u : 2u) << c.what;
        EXPECT_EQ(batch.draws()[0].look, edge) << c.what;
        EXPECT_NEAR(coveredArea(batch, batch.draws()[0]), quad.x * quad.y - inside.x * inside.y,
                    1.0f)
            << c.what;
        if (!c.ring) {
            EXPECT_EQ(batch.draws()[1].look, UiBatch::kFlat) << c.what;
            EXPECT_NEAR(coveredArea(batch, batch.draws()[1]), inside.x * inside.y, 1.0f) << c.what;
        }
    }
    // Without a pixel grid, or with a sheen whose colours change down the shape, it stays whole.
    UiBatch unknown;
    unknown.shape(panel, kWhite, card);
    unknown.finish();
    EXPECT_EQ(unknown.vertices().size(), 6u);
    UiBatch shiny;
    shiny.setPixelScale(Vec2(0.5f));
    UiBatch::Shape sheen = card;
    sheen.sheen = 0.1f;
    shiny.shape(panel, kWhite, sheen);
    shiny.finish();
    EXPECT_EQ(shiny.vertices().size(), 6u);
}

TEST(UiBatch, AShapeUnderSomethingOfAnotherLookStartsADrawOfItsOwn) {
    // Text, a box over it, text over the box, all in one place: three draws, in that order.
    std::vector<PaintedShape> shapes = {
        {0, {Vec2(0.0f), Vec2(100.0f)}, true, {}},
        {1, {Vec2(0.0f), Vec2(100.0f)}, false, {}},
        {2, {Vec2(0.0f), Vec2(100.0f)}, true, {}},
        // A box somewhere else joins the first box's draw, past the text that does not cover it.
        {3, {Vec2(500.0f, 0.0f), Vec2(100.0f)}, false, {}},
    };
    const UiBatch batch = paint(shapes);
    ASSERT_EQ(batch.draws().size(), 3u);
    EXPECT_EQ(batch.draws()[0].look, UiBatch::kGlyph);
    EXPECT_EQ(batch.draws()[1].look, UiBatch::kFlat);
    EXPECT_EQ(batch.draws()[1].count, 12);  // the box and the far box
    EXPECT_EQ(batch.draws()[2].look, UiBatch::kGlyph);
    EXPECT_EQ(batch.vertices()[static_cast<std::size_t>(batch.draws()[1].first) + 6].r, 3);
    EXPECT_EQ(batch.vertices().size(), 24u);
}

}  // namespace
}  // namespace ch
