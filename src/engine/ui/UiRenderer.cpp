/*
 * Turns a UiBatch into OpenGL draws. A frame starts with findCover, whose result goes to draw for
 * the canvas and to drawBeyondCanvas for the window around it; draw sets the draw call count back
 * to zero, so it has to come first for the count to hold both. draw sends new letters to the atlas
 * texture, then either paints the batch through drawShapes or, once a batch repeats, lays on a
 * picture kept in a texture. The font atlas's dirty flag, still_ and layerHeld_ decide between
 * those two paths.
 */
#include "engine/ui/UiRenderer.h"

#include "engine/render/GlApi.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>

#include "engine/render/GlProgram.h"
#include "engine/render/GpuCache.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/ScreenShade.h"
#include "engine/render/TargetTexture.h"
#include "engine/ui/FontAtlas.h"
#include "platform/Input.h"

namespace ch {

// The vertex array is made only after the flat program has compiled. On failure vao_ stays 0, ok()
// is false, and both drawing methods return without drawing.
UiRenderer::UiRenderer(GpuCache& cache, ProgramCache& programs, FontAtlas& fonts,
                       std::string& error)
    : cache_(cache), programs_(programs), fonts_(fonts) {
    // The flat look is the first any frame draws; the others come when a frame needs them.
    if (program(UiBatch::kFlat) == nullptr) {
        error = programs_.takeError();
        return;
    }
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &buffer_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    using V = UiBatch::Vertex;
    const auto stride = static_cast<GLsizei>(sizeof(V));
    auto attrib = [&](GLuint index, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset));
    };
    // The locations 0 to 7 have to match the inputs of ui.vert. Attributes read neighbouring
    // fields from one offset, so x and y, u and v, or radius and the two floats after it must stay
    // next to each other in Vertex.
    attrib(0, 2, offsetof(V, x));
    attrib(1, 2, offsetof(V, u));
    attrib(2, 2, offsetof(V, lx));
    attrib(3, 2, offsetof(V, hx));
    attrib(4, 3, offsetof(V, radius));
    glEnableVertexAttribArray(5);
    // Colours are stored as four bytes; GL_TRUE scales them, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(V, r)));
    attrib(6, 1, offsetof(V, border));
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(V, br)));
    glBindVertexArray(0);

    // The rectangle beyond the canvas: a position of +-1 with uCanvasHalf of 1 is the viewport.
    glGenVertexArrays(1, &beyondVao_);
    glGenBuffers(1, &beyondBuffer_);
    glBindVertexArray(beyondVao_);
    glBindBuffer(GL_ARRAY_BUFFER, beyondBuffer_);
    // Room for six vertices, which drawBeyondCanvas overwrites for each rectangle. This array
    // feeds position and colour alone, at the same locations as the main one, so the flat program
    // works with both.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(6 * sizeof(V)), nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(V, x)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(V, r)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    const int size = fonts_.atlasSize();
    // Atlas rows are one byte per texel with no padding. With the default alignment of 4, a row of
    // 510 texels would be read as 512 bytes and the following rows would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE,
                 fonts_.pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The whole atlas has just been uploaded, so glyphs already in it need no second upload; later
    // ones mark it dirty again.
    fonts_.markClean();
    glBindTexture(GL_TEXTURE_2D, 0);
}

namespace {
// Whether the six vertices from `i` are a flat rectangle of one colour reaching past every side
// of the canvas.
bool coversCanvas(const std::vector<UiBatch::Vertex>& v, std::size_t i) {
    // The canvas has its origin in the middle, so its sides lie at plus and minus these halves.
    // The caller guarantees that six vertices exist from i on.
    constexpr float kHalfW = kCanvasWidth * 0.5f;
    constexpr float kHalfH = kCanvasHeight * 0.5f;
    float lo[2] = {v[i].x, v[i].y};
    float hi[2] = {v[i].x, v[i].y};
    for (std::size_t k = i; k < i + 6; ++k) {
        lo[0] = std::min(lo[0], v[k].x);
        hi[0] = std::max(hi[0], v[k].x);
        lo[1] = std::min(lo[1], v[k].y);
        hi[1] = std::max(hi[1], v[k].y);
    }
    // A side lying exactly on the canvas's edge still counts as covering it.
    if (lo[0] > -kHalfW || hi[0] < kHalfW || lo[1] > -kHalfH || hi[1] < kHalfH) {
        return false;
    }
    // Every corner on the rectangle's corners, each triangle half of it, one colour.
    double area = 0.0;
    // The absolute value makes the winding irrelevant. For a 4 by 2 rectangle each triangle has a
    // cross product of 8, hence an area of 4, and the two add up to the box's 8.
    for (std::size_t t = i; t < i + 6; t += 3) {
        const double cross = static_cast<double>(v[t + 1].x - v[t].x) * (v[t + 2].y - v[t].y) -
                             static_cast<double>(v[t + 2].x - v[t].x) * (v[t + 1].y - v[t].y);
        area += std::abs(cross) * 0.5;
    }
    const double box = static_cast<double>(hi[0] - lo[0]) * (hi[1] - lo[1]);
    // The tolerance is relative to the box, since rounding grows with the size of the coordinates.
    if (std::abs(area - box) > box * 1e-6) {
        return false;
    }
    for (std::size_t k = i; k < i + 6; ++k) {
        // Exact float comparison works here because lo and hi are copies of these same
        // coordinates.
        const bool corner =
            (v[k].x == lo[0] || v[k].x == hi[0]) && (v[k].y == lo[1] || v[k].y == hi[1]);
        if (!corner || v[k].r != v[i].r || v[k].g != v[i].g || v[k].b != v[i].b ||
            v[k].a != v[i].a) {
            return false;
        }
    }
    return true;
}
}  // namespace

UiRenderer::Cover UiRenderer::findCover(const UiBatch& batch) {
    const std::vector<UiBatch::Vertex>& v = batch.vertices();
    Cover found;
    for (std::size_t n = 0; n < batch.draws().size(); ++n) {
        const UiBatch::Draw& d = batch.draws()[n];
        if (d.look != UiBatch::kFlat) {
            continue;
        }
        // Steps by one triangle, so a rectangle is also found after an odd number of triangles.
        // The bound keeps all six vertices inside the draw: with a count of 12 the offsets tried
        // are 0, 3 and 6.
        for (int i = d.first; i + 5 < d.first + d.count; i += 3) {
            if (coversCanvas(v, static_cast<std::size_t>(i))) {
                const UiBatch::Vertex& c = v[static_cast<std::size_t>(i)];
                // A later match overwrites an earlier one, which yields the last cover in drawing
                // order. The first vertex is an index into the whole batch, not into the draw.
                found = {static_cast<int>(n), i, Color::rgba8(c.r, c.g, c.b, c.a)};
            }
        }
    }
    return found;
}

void UiRenderer::drawBeyondCanvas(const UiBatch& batch, const Letterbox& box,
                                  const Letterbox& window, const Cover& cover) {
    // The strips of the window the canvas leaves (GL's y counts from the bottom).
    const int top = window.height - box.bottom() - box.height;
    // Each strip is x, y, width, height. A 1920 by 1200 window around a 1920 by 1080 box with its
    // bottom at 60 gives 60 rows above from y 1140, 60 below from y 0, and side strips of no
    // width. The side strips span just the box's height, so no corner is blended twice.
    const std::array<std::array<int, 4>, 4> strips = {{
        {0, box.bottom() + box.height, window.width, top},  // above
        {0, 0, window.width, box.bottom()},                 // below
        {0, box.bottom(), box.x, box.height},               // left
        {box.x + box.width, box.bottom(), window.width - box.x - box.width, box.height},
    }};
    const bool anyStrip = std::any_of(strips.begin(), strips.end(),
                                      [](const auto& s) { return s[2] > 0 && s[3] > 0; });
    GlProgram* p = program(UiBatch::kFlat);
    if (!ok() || !anyStrip || p == nullptr || cover.draw < 0) {
        // With no cover there is no shade over the whole canvas either: findCover keeps the last.
        return;
    }
    const ScreenShade shade =
        ScreenShade::over(cover.color.r, cover.color.g, cover.color.b, cover.color.a);
    const std::vector<UiBatch::Vertex>& v = batch.vertices();
    // The rectangle spans the whole window, and the scissor cuts it down to one strip at a time.
    glViewport(0, 0, window.width, window.height);
    glEnable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    p->use();
    glUniform2f(p->uniform("uCanvasHalf"), 1.0f, 1.0f);
    shade.apply(*p);
    glBindVertexArray(beyondVao_);
    glBindBuffer(GL_ARRAY_BUFFER, beyondBuffer_);
    // The cover itself is the scene pass's; the shades before it are drawn here with it on.
    for (std::size_t n = 0; n < batch.draws().size() && static_cast<int>(n) <= cover.draw; ++n) {
        const UiBatch::Draw& d = batch.draws()[n];
        if (d.look != UiBatch::kFlat) {
            continue;
        }
        for (int i = d.first; i + 5 < d.first + d.count; i += 3) {
            // Rectangles earlier in the cover's own draw are still painted; the loop stops at the
            // cover's first vertex.
            if (i >= cover.first && static_cast<int>(n) == cover.draw) {
                break;
            }
            if (!coversCanvas(v, static_cast<std::size_t>(i))) {
                continue;
            }
            // The copied vertex supplies the colour; its position is replaced by a corner of the
            // viewport.
            std::array<UiBatch::Vertex, 6> rect{};
            const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
            for (std::size_t k = 0; k < rect.size(); ++k) {
                rect[k] = v[static_cast<std::size_t>(i)];
                rect[k].x = corners[k][0];
                rect[k].y = corners[k][1];
            }
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(rect)), rect.data());
            for (const auto& s : strips) {
                if (s[2] > 0 && s[3] > 0) {
                    glScissor(s[0], s[1], s[2], s[3]);
                    glDrawArrays(GL_TRIANGLES, 0, 6);
                    ++drawCalls_;
                }
            }
        }
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisable(GL_BLEND);
    // The scissor test would otherwise go on clipping later clears and draws to the last strip.
    glDisable(GL_SCISSOR_TEST);
}

// GL ignores the name 0 when deleting, so this also works after a constructor that returned early
// or when no picture was made.
UiRenderer::~UiRenderer() {
    releaseLayer();
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &buffer_);
    glDeleteVertexArrays(1, &beyondVao_);
    glDeleteBuffers(1, &beyondBuffer_);
    glDeleteTextures(1, &atlas_);
}

void UiRenderer::uploadAtlas() {
    if (!fonts_.dirty()) {
        return;
    }
    const int size = fonts_.atlasSize();
    const int top = fonts_.dirtyTop();
    const int rows = fonts_.dirtyBottom() - top;
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Uploads full rows from dirtyTop up to, not including, dirtyBottom. With an atlas of 1024, a
    // top of 128 and a bottom of 160, that is 32 rows starting at byte 131072.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, size, rows, GL_RED, GL_UNSIGNED_BYTE,
                    fonts_.pixels().data() + static_cast<std::ptrdiff_t>(top) * size);
    fonts_.markClean();
}

GlProgram* UiRenderer::program(unsigned look) {
    return programs_.get(ProgramCache::Kind::Ui, look, {"ui.vert", "ui.frag"}, [look] {
        // Each bit set in the look adds its own define, so one pair of shader files serves the
        // combinations. The look is also the cache key, so whatever changes the defines must be
        // part of it.
        std::string defines;
        if ((look & UiBatch::kEdge) != 0) {
            defines += "#define EDGE 1\n";
        }
        if ((look & UiBatch::kBorder) != 0) {
            defines += "#define BORDER 1\n";
        }
        if ((look & UiBatch::kSprite) != 0) {
            defines += "#define SPRITE 1\n";
        }
        if ((look & UiBatch::kGlyph) != 0) {
            defines += "#define GLYPH 1\n";
        }
        return defines;
    });
}

void UiRenderer::draw(const UiBatch& batch, const Letterbox& box, const Cover& cover) {
    drawCalls_ = 0;
    keptDrawn_ = false;
    if (!ok() || batch.vertices().empty()) {
        still_.forget();
        return;
    }
    // A frame that adds letters to the atlas keeps no picture. A shade over the canvas is part
    // of the batch: the picture holds what lies beneath it with the shade laid on, as drawing
    // straight on would, and not the shade itself, which the scene's pass lays on.
    const bool lettersAdded = fonts_.dirty();
    // Marks the atlas clean, which is why lettersAdded is read before it.
    uploadAtlas();
    const bool same = still_.sameAsBefore(batch, box.width, box.height);
    // The first frame of a new batch is drawn directly, the second fills the picture, and later
    // ones reuse it. The cover is not compared, as it follows from the batch. Once layerRefused_
    // is set it stays set, and the direct path is taken from then on.
    if (!same || lettersAdded || layerRefused_) {
        layerHeld_ = false;
        drawShapes(batch, box, box.x, box.bottom(), cover);
        return;
    }
    if (!layerHeld_) {
        // The second frame alike: drawn once more, into the picture, which then stands for it.
        if (!prepareLayer(box.width, box.height)) {
            drawShapes(batch, box, box.x, box.bottom(), cover);
            return;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, layerFbo_);
        // Starts fully transparent, so that pixels no shape touches leave the scene unchanged when
        // the picture is laid on.
        const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        glClearBufferfv(GL_COLOR, 0, clear);
        // Drawn at 0, 0 because the picture holds the letterbox alone; its offset in the window is
        // applied by the viewport when the picture is laid on.
        drawShapes(batch, box, 0, 0, cover);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        still_.coveredTiles(batch, box.width, box.height, cover.first, tiles_);
        glBindBuffer(GL_ARRAY_BUFFER, layerBuffer_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(tiles_.size() * sizeof(float)),
                     tiles_.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        // Two floats make one vertex: 24 floats are 12 vertices, or four triangles.
        layerVertices_ = static_cast<int>(tiles_.size() / 2);
        layerHeld_ = true;
    }
    GlProgram* p = layerProgram();
    if (p == nullptr) {
        // Without this program the picture can't be shown, so the batch is drawn directly in this
        // frame and the following ones.
        layerRefused_ = true;
        drawShapes(batch, box, box.x, box.bottom(), cover);
        return;
    }
    glViewport(box.x, box.bottom(), box.width, box.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // The picture's colour is already times its cover: "over" for premultiplied colour.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    p->use();
    glUniform2f(p->uniform("uSize"), static_cast<float>(box.width), static_cast<float>(box.height));
    glUniform1i(p->uniform("uLayer"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, layerTexture_);
    glBindVertexArray(layerVao_);
    glDrawArrays(GL_TRIANGLES, 0, layerVertices_);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    ++drawCalls_;
    keptDrawn_ = true;
}

GlProgram* UiRenderer::layerProgram() {
    return programs_.get(ProgramCache::Kind::UiLayer, 0, {"ui_layer.vert", "ui_layer.frag"});
}

bool UiRenderer::prepareLayer(int width, int height) {
    // A picture of the right size is reused for a new batch; draw clears it before painting.
    if (layerFbo_ != 0 && width == layerWidth_ && height == layerHeight_) {
        return true;
    }
    // Has to come before the size is stored, since releasing sets the size back to zero.
    releaseLayer();
    layerWidth_ = width;
    layerHeight_ = height;
    // The picture is shown at the size it was drawn, one texel to a pixel, so nearest filtering
    // copies it without blur.
    layerTexture_ = makeTargetTexture(width, height, GL_NEAREST);
    glGenFramebuffers(1, &layerFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, layerFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layerTexture_, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        releaseLayer();
        layerRefused_ = true;
        return false;
    }
    glGenVertexArrays(1, &layerVao_);
    glGenBuffers(1, &layerBuffer_);
    glBindVertexArray(layerVao_);
    glBindBuffer(GL_ARRAY_BUFFER, layerBuffer_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

void UiRenderer::releaseLayer() {
    glDeleteFramebuffers(1, &layerFbo_);
    glDeleteTextures(1, &layerTexture_);
    glDeleteVertexArrays(1, &layerVao_);
    glDeleteBuffers(1, &layerBuffer_);
    // Zeroed names make a second release harmless and make prepareLayer build anew. layerHeld_
    // falls too, because the contents went with the texture.
    layerFbo_ = layerTexture_ = layerVao_ = layerBuffer_ = 0;
    layerWidth_ = layerHeight_ = 0;
    layerHeld_ = false;
}

void UiRenderer::drawShapes(const UiBatch& batch, const Letterbox& box, int x, int y,
                            const Cover& cover) {
    glViewport(x, y, box.width, box.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that it adds up as coverage. White at alpha 0.5 over the
    // cleared picture leaves colour 0.5 and alpha 0.5, which is premultiplied colour; with
    // GL_SRC_ALPHA for alpha as well, it would leave 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    const std::size_t bytes = batch.vertices().size() * sizeof(UiBatch::Vertex);
    // Doubling leaves headroom: a batch of 3000 bytes sets the capacity to 6000, and it changes
    // again only when a batch exceeds that.
    if (bytes > capacity_) {
        capacity_ = bytes * 2;
    }
    // Fresh storage each frame, so the driver need not wait for last frame's draw.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), batch.vertices().data());
    glActiveTexture(GL_TEXTURE0);
    // The lower limit avoids dividing by zero when the letterbox has shrunk to nothing; a scale of
    // 0.5 gives 2.
    const float pixel = 1.0f / std::max(box.scale(), 1e-4f);
    // Uniforms once per program and frame, and the shade once more past the cover.
    unsigned set = 0;
    // One bit per look in both masks: set marks programs whose uniforms were given in this call,
    // shaded those that currently hold the cover's shade. A look serves as a shift count, so it
    // must stay below the bits of an unsigned.
    unsigned shaded = 0;
    const ScreenShade shade = cover.draw >= 0 ? ScreenShade::over(cover.color.r, cover.color.g,
                                                                  cover.color.b, cover.color.a)
                                              : ScreenShade{};
    for (std::size_t n = 0; n < batch.draws().size(); ++n) {
        const UiBatch::Draw& d = batch.draws()[n];
        GlProgram* p = program(d.look);
        if (p == nullptr) {
            continue;
        }
        p->use();
        // What comes before the cover is painted with its shade on; the cover itself is not
        // drawn, and what comes after it is painted as it is.
        const bool underCover = static_cast<int>(n) <= cover.draw;
        if ((set & (1u << d.look)) == 0) {
            set |= 1u << d.look;
            glUniform2f(p->uniform("uCanvasHalf"), kCanvasWidth * 0.5f, kCanvasHeight * 0.5f);
            glUniform1f(p->uniform("uPixel"), pixel);
            glUniform1i(p->uniform("uTexture"), 0);
            (underCover ? shade : ScreenShade{}).apply(*p);
            shaded = underCover ? shaded | 1u << d.look : shaded & ~(1u << d.look);
        } else if (((shaded >> d.look) & 1u) != (underCover ? 1u : 0u)) {
            // Reached when a program was last used on the other side of the cover. With the cover
            // in draw 3, a look used in draws 1 and 5 gets the shade at 1 and loses it here at 5.
            // With no cover, draw is -1 and this never happens.
            shaded ^= 1u << d.look;
            (underCover ? shade : ScreenShade{}).apply(*p);
        }
        if ((d.look & UiBatch::kGlyph) != 0) {
            glBindTexture(GL_TEXTURE_2D, atlas_);
        } else if ((d.look & UiBatch::kSprite) != 0) {
            const unsigned int sprite = cache_.texture(d.sprite);
            if (sprite == 0) {
                // A sprite without a texture is skipped; its program's uniforms are already set
                // and recorded, so later draws of that look are unaffected.
                continue;
            }
            glBindTexture(GL_TEXTURE_2D, sprite);
        }
        if (static_cast<int>(n) == cover.draw) {
            // Splits the draw around the cover's six vertices. For a draw from 30 with 18 vertices
            // and a cover at 36, before is 6 and after is 6: vertices 30 to 35 are drawn shaded,
            // 36 to 41 are left out, and 42 to 47 are drawn plain.
            const int before = cover.first - d.first;
            const int after = d.count - before - 6;
            if (before > 0) {
                glDrawArrays(GL_TRIANGLES, d.first, before);
                ++drawCalls_;
            }
            if (after > 0) {
                ScreenShade{}.apply(*p);
                // Keeps the mask in step with the program, so a later draw of this look doesn't
                // take it for shaded.
                shaded &= ~(1u << d.look);
                glDrawArrays(GL_TRIANGLES, cover.first + 6, after);
                ++drawCalls_;
            }
            continue;
        }
        glDrawArrays(GL_TRIANGLES, d.first, d.count);
        ++drawCalls_;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace ch
