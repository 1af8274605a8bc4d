/*
 * Paints a scene's widgets and the overlays into a UiBatch as shapes, sprites and glyphs, in
 * back-to-front order. paint() drives a frame: it walks the widgets, hands each to the painter for
 * its kind, then adds open dropdown lists and the overlays, and closes the batch. Text goes
 * through two steps, layout() to break it into lines and lines() to place the glyphs. Layouts
 * keyed by a widget are kept between frames; the rest share scratch_, which holds one result at a
 * time and must be drawn before the next one is made.
 */
#include "engine/ui/UiPainter.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/EngineScene.h"
#include "engine/ui/UiGeometry.h"
#include "engine/ui/UiTree.h"
#include "engine/ui/Utf8.h"
#include "platform/Button.h"
#include "platform/Dropdown.h"
#include "platform/Image.h"
#include "platform/Palette.h"
#include "platform/SceneObject.h"
#include "platform/Slider.h"
#include "platform/TextEntry.h"

namespace ch {

namespace {
// The parts the widgets carry no colours for take the game's palette (platform/Palette.h).
constexpr float kBorder = 3.5f;  // canvas units of a neon border

// Multiplies the alpha the colour already has, so the two combine: alpha 0.5 at opacity 0.4 gives
// 0.2.
Color faded(Color c, float opacity) {
    return c.withAlpha(c.a * opacity);
}

// Darkens toward black and leaves alpha alone, the counterpart of faded().
Color scaled(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

bool enabledLook(const Widget& w) {
    return ui::ownInteractable(w) && ui::groupsInteractable(w.object());
}

// Takes dx off both left and right and dy off both top and bottom, keeping the centre. A side
// stops at zero: a width of 50 with dx 30 gives 0, not -10.
UiRect inset(const UiRect& r, float dx, float dy) {
    return {r.center,
            Vec2(std::max(0.0f, r.size.x - 2.0f * dx), std::max(0.0f, r.size.y - 2.0f * dy))};
}
}  // namespace

// Counts every code point, trailing spaces included, unlike text::Line::width. entry() relies on
// that to move the caret when a space is typed.
float UiPainter::lineWidth(std::u32string_view s, float fontSize, bool bold) {
    const float em = fontSize / fonts_.lineHeight();
    const auto face = bold ? FontAtlas::Face::Bold : FontAtlas::Face::Regular;
    float w = 0.0f;
    for (char32_t c : s) {
        w += fonts_.glyph(face, c).advance * em;
    }
    return w;
}

// Returns a reference to lines owned by the painter. With a null key it is scratch_, overwritten
// by the next uncached layout and by entry(); with a key it is the cache entry, rebuilt only when
// an input differs.
const std::vector<text::Line>& UiPainter::layout(const void* key, std::string_view utf8,
                                                 float fontSize, float width, bool bold, bool wrap,
                                                 bool ellipsis) {
    // Glyph metrics are multiplied by em, so lineHeight() font units come out as fontSize canvas
    // units. With a line height of 1.2, size 48 gives an em of 40, and an advance of 0.5 becomes
    // 20.
    const float em = fontSize / fonts_.lineHeight();
    const auto face = bold ? FontAtlas::Face::Bold : FontAtlas::Face::Regular;
    const auto advance = [&](char32_t c) { return fonts_.glyph(face, c).advance * em; };
    if (key == nullptr) {
        utf8::decode(utf8, decoded_);
        text::breakLines(decoded_, advance, width, wrap, false, scratch_);
        return scratch_;
    }
    CachedLayout& c = layouts_[key];
    c.used = true;
    // The key only finds the entry; these comparisons decide whether its lines still hold, so
    // another widget at a reused address gets its own. Colour and alignment are absent because
    // lines() applies them afterwards. A new entry has no lines, which forces its first layout
    // even if its other fields happen to match.
    if (c.text != utf8 || c.fontSize != fontSize || c.width != width || c.bold != bold ||
        c.wrap != wrap || c.ellipsis != ellipsis || c.lines.empty()) {
        c.text.assign(utf8);
        c.fontSize = fontSize;
        c.width = width;
        c.bold = bold;
        c.wrap = wrap;
        c.ellipsis = ellipsis;
        utf8::decode(utf8, decoded_);
        text::breakLines(decoded_, advance, width, wrap, ellipsis, c.lines);
    }
    return c.lines;
}

// Centres the block of lines vertically on the box and aligns each line across it. Nothing is
// clipped: more lines than the box has room for run out evenly above and below.
void UiPainter::lines(const std::vector<text::Line>& ls, const UiRect& box, const TextStyle& st,
                      UiBatch& out) {
    if (!fonts_.loaded() || ls.empty() || st.color.a <= 0.0f) {
        return;
    }
    const float em = st.fontSize / fonts_.lineHeight();
    const auto face = st.bold ? FontAtlas::Face::Bold : FontAtlas::Face::Regular;
    // Lines are fontSize apart. Two lines of size 40 round y = 0 start at blockTop 40, and their
    // middles lie at 20 and -20 before the small em shift in baselineDrop.
    const float blockTop = box.center.y + st.fontSize * static_cast<float>(ls.size()) * 0.5f;
    // The ascender and the descender share the line evenly around the caps' middle.
    const float baselineDrop = st.fontSize * 0.5f + em * 0.36f;
    const float left = box.center.x - box.size.x * 0.5f;
    const float right = box.center.x + box.size.x * 0.5f;
    // Outline: ink reaching 0.11 em outside the letters, in atlas values.
    const float outlineOffset = std::min(0.45f, 0.11f * fonts_.valuePerEm());
    // Pass 0 lays down the outlines of all lines before pass 1 draws any letter, so no outline
    // covers a neighbouring letter. Both passes use the glyph look, and the batch keeps painted
    // order within a draw.
    for (int pass = st.outline ? 0 : 1; pass < 2; ++pass) {
        // The outline takes the text's alpha as well as its own, so both fade together.
        const Color color =
            pass == 0 ? Palette::outline.withAlpha(Palette::outline.a * st.color.a) : st.color;
        for (std::size_t i = 0; i < ls.size(); ++i) {
            const text::Line& line = ls[i];
            float x = st.align == Label::Align::Left    ? left
                      : st.align == Label::Align::Right ? right - line.width
                                                        : box.center.x - line.width * 0.5f;
            const float baseline = blockTop - st.fontSize * static_cast<float>(i) - baselineDrop;
            for (char32_t c : line.text) {
                const FontAtlas::Glyph& g = fonts_.glyph(face, c);
                if (g.visible) {
                    out.glyph(Vec2(x + g.left * em, baseline + g.bottom * em),
                              Vec2(x + g.right * em, baseline + g.top * em), Vec2(g.u0, g.v0),
                              Vec2(g.u1, g.v1), color, pass == 0 ? outlineOffset : 0.0f);
                }
                // Advances for invisible glyphs too, or spaces would take no room.
                x += g.advance * em;
            }
        }
    }
}

// For text with no cache entry of its own: it is laid out again on every call and drawn at once,
// before scratch_ is reused.
void UiPainter::text(std::string_view utf8, const UiRect& box, const TextStyle& style,
                     UiBatch& out) {
    lines(layout(nullptr, utf8, style.fontSize, box.size.x, style.bold, style.wrap), box, style,
          out);
}

void UiPainter::paint(const EngineScene& scene, const OverlayDraw& overlays, float realSeconds,
                      UiBatch& out) {
    out.clear();
    // Every kept layout starts the frame unused; layout() marks those it is asked for, and the
    // erase after the walk drops the others.
    for (auto& [key, c] : layouts_) {
        c.used = false;
    }
    std::vector<std::pair<const Dropdown*, float>> openLists;
    for (const Widget* w : order_.walk(scene)) {
        const float opacity = ui::effectiveOpacity(w->object());
        // Skipping here also keeps a faded-out dropdown's open list from being drawn, and lets the
        // widget's kept layout go until it shows again.
        if (opacity <= 0.001f) {
            continue;
        }
        switch (w->kind()) {
            case WidgetKind::Label: {
                const auto& l = static_cast<const Label&>(*w);
                const UiRect r = ui::rectOf(l);
                TextStyle st{l.fontSize, faded(l.color, opacity), l.align, l.bold, l.wrap,
                             l.outline};
                lines(layout(&l, l.text, l.fontSize, r.size.x, l.bold, l.wrap, l.ellipsis), r, st,
                      out);
                break;
            }
            case WidgetKind::Image:
                image(static_cast<const Image&>(*w), opacity, out);
                break;
            case WidgetKind::Button:
                button(static_cast<const Button&>(*w), opacity, out);
                break;
            case WidgetKind::Slider:
                slider(static_cast<const Slider&>(*w), opacity, out);
                break;
            case WidgetKind::Dropdown: {
                const auto& d = static_cast<const Dropdown&>(*w);
                dropdown(d, opacity, out);
                if (d.open) {
                    // Held back until the walk is over, so the list lies over widgets painted
                    // after its dropdown.
                    openLists.emplace_back(&d, opacity);
                }
                break;
            }
            case WidgetKind::TextEntry:
                entry(static_cast<const TextEntry&>(*w), opacity, realSeconds, out);
                break;
            case WidgetKind::Other:
                break;
        }
    }
    for (const auto& [d, opacity] : openLists) {
        dropdownList(*d, opacity, out);
    }
    // Removes layouts of widgets that are gone or were not painted this frame, which keeps the map
    // from growing and from holding stale addresses.
    std::erase_if(layouts_, [](const auto& e) { return !e.second.used; });

    // Overlays come after all widgets and lists, and their texts after all their quads, so a quad
    // cannot cover an overlay text whatever order they were added in.
    for (const OverlayDraw::Quad& q : overlays.quads) {
        UiBatch::Shape s;
        s.radius = q.cornerRadius;
        out.shape({q.center, q.size}, q.color, s);
    }
    for (const OverlayDraw::Text& t : overlays.texts) {
        TextStyle st;
        st.fontSize = t.fontSize;
        st.color = t.color;
        st.bold = t.bold;
        st.wrap = false;
        text(t.text, {t.center, Vec2(kCanvasWidth, t.fontSize)}, st, out);
    }
    // Must stay last: finish() copies the staged shapes into draw order, so anything added later
    // would not be in vertices().
    out.finish();
}

void UiPainter::image(const Image& w, float opacity, UiBatch& out) {
    UiRect r = ui::rectOf(w);
    UiBatch::Shape s;
    switch (w.shape) {
        case Image::Shape::Rect:
            break;
        case Image::Shape::RoundedRect:
            s.radius = w.cornerRadius;
            break;
        case Image::Shape::Frame:
            s.radius = w.cornerRadius;
            // A band wider than half the shorter side has no hole left, so it is capped there: in
            // a 200 x 100 frame a ringWidth of 80 becomes 50.
            s.thickness = std::min(w.ringWidth, std::min(r.size.x, r.size.y) * 0.5f);
            break;
        case Image::Shape::Circle:
        case Image::Shape::Ring: {
            const float d = std::min(r.size.x, r.size.y);
            // The rectangle itself becomes a square on the same centre, so the sprite, fan and
            // clip below follow the circle: 200 x 120 gives a 120 square with radius 60.
            r.size = Vec2(d);
            s.radius = d * 0.5f;
            if (w.shape == Image::Shape::Ring) {
                s.thickness = std::min(w.ringWidth, d * 0.5f);
            }
            break;
        }
    }
    const Color color = faded(w.color, opacity);
    const float amount = w.fill == Image::Fill::Whole ? 1.0f : w.fillAmount();
    if (amount <= 0.0f) {
        return;
    }
    // A full radial fill needs no fan and falls through to the plain quad below.
    if (w.fill == Image::Fill::Radial && amount < 1.0f) {
        const std::vector<Vec2> fan = ui::radialFillFan(r.size * 0.5f, amount);
        if (w.sprite) {
            out.spriteFan(r, fan, w.sprite, color, s);
        } else {
            out.shapeFan(r, fan, color, s);
        }
        return;
    }
    UiRect clip = r;
    if (w.fill == Image::Fill::Horizontal && amount < 1.0f) {
        // Keeps the left edge in place: 200 wide round x = 0 at amount 0.25 gives width 50 and
        // centre -75, so -100 to -50. Only the clip shrinks; corners and sprite coordinates still
        // follow r, so the image is cut, not squeezed.
        clip.size.x = r.size.x * amount;
        clip.center.x = r.center.x - r.size.x * 0.5f + clip.size.x * 0.5f;
    }
    if (w.sprite) {
        out.sprite(r, clip, w.sprite, color, s);
    } else {
        out.shapeClipped(r, clip, color, s);
    }
}

void UiPainter::button(const Button& w, float opacity, UiBatch& out) {
    const UiRect r = ui::rectOf(w);
    const bool enabled = enabledLook(w);
    const bool pressed = enabled && w.held;
    const bool lit = enabled && !w.dimmed;
    // Held wins over dimmed: a dimmed button that is enabled still shows its pressed colour,
    // though without the halo.
    const Color fill = pressed ? w.pressedColor : !lit ? w.disabledColor : w.normalColor;
    const Color border = lit ? w.borderColor : scaled(w.borderColor, 0.45f).withAlpha(0.45f);
    if (lit) {
        // The neon halo, stronger while held.
        UiBatch::Shape halo{w.cornerRadius, kBorder, 26.0f, 26.0f};
        // Painted before the body, which then lies over the inner part of the glow. The margin
        // gives the blur room outside the shape: a 300 x 100 button gets a 352 x 152 quad.
        out.shape(r, faded(w.borderColor, opacity * (pressed ? 0.75f : 0.38f)), halo);
    }
    // Body, sheen and border in one quad.
    UiBatch::Shape body;
    body.radius = w.cornerRadius;
    body.border = kBorder;
    body.borderColor = faded(border, opacity * border.a);
    // A sheen also makes UiBatch::interior() refuse to split the shape, so an unpressed body stays
    // one quad.
    body.sheen = pressed ? 0.0f : 0.08f;
    out.shape(r, faded(fill, opacity), body);
}

void UiPainter::slider(const Slider& w, float opacity, UiBatch& out) {
    const UiRect r = ui::rectOf(w);
    const bool enabled = enabledLook(w);
    const float k = enabled ? 1.0f : 0.5f;
    // The track is never thinner than 6: a height of 40 gives 11.2, a height of 10 gives 6 instead
    // of 2.8.
    const float trackH = std::max(6.0f, r.size.y * 0.28f);
    const UiRect track{r.center, Vec2(r.size.x, trackH)};
    const float f = ui::sliderFraction(w);
    out.shape(track, faded(w.trackColor, opacity), {trackH * 0.5f, 0.0f, 0.0f, 0.0f});
    // At zero the glow's margin would still make a visible quad out of an empty bar, so both fills
    // are skipped.
    if (f > 0.0f) {
        const float left = r.center.x - r.size.x * 0.5f;
        const UiRect filled{Vec2(left + r.size.x * f * 0.5f, r.center.y),
                            Vec2(r.size.x * f, trackH)};
        out.shape(filled, faded(w.fillColor, opacity * 0.45f * k),
                  {trackH * 0.5f, 0.0f, 14.0f, 14.0f});
        out.shape(filled, faded(scaled(w.fillColor, k), opacity),
                  {trackH * 0.5f, 0.0f, 0.0f, 0.0f});
    }
    // At least 30 or twice the track, but never more than 85% of the widget's height: height 60
    // gives 33.6, height 20 gives 17.
    const float d = std::min(r.size.y * 0.85f, std::max(trackH * 2.0f, 30.0f));
    // Centred on the right end of the filled part, so at either end of the range half the knob
    // stands out past the track.
    const UiRect handle{Vec2(r.center.x - r.size.x * 0.5f + r.size.x * f, r.center.y), Vec2(d)};
    out.shape(handle, faded(w.fillColor, opacity * 0.5f * k), {d * 0.5f, 0.0f, 16.0f, 16.0f});
    UiBatch::Shape knob;
    knob.radius = d * 0.5f;
    knob.border = 4.0f;
    knob.borderColor = faded(scaled(w.fillColor, k), opacity);
    out.shape(handle, faded(scaled(w.handleColor, enabled ? 1.0f : 0.6f), opacity), knob);
}

void UiPainter::dropdown(const Dropdown& w, float opacity, UiBatch& out) {
    const UiRect r = ui::rectOf(w);
    const bool enabled = enabledLook(w);
    const float radius = std::min(20.0f, r.size.y * 0.3f);
    UiBatch::Shape box;
    box.radius = radius;
    box.border = 3.0f;
    box.borderColor =
        faded(enabled ? Palette::accent : Palette::placeholder, opacity * (w.open ? 1.0f : 0.75f));
    out.shape(r, faded(Palette::field, opacity), box);
    const float pad = std::min(28.0f, r.size.y * 0.35f);
    const float arrowSpace = r.size.y * 0.8f;
    TextStyle st;
    st.fontSize = w.fontSize;
    st.color = faded(enabled ? Palette::text : Palette::placeholder, opacity);
    st.align = Label::Align::Left;
    st.wrap = false;
    // Caption and arrow share the width without overlap. For 400 x 60 round x = 0, pad is 21 and
    // arrowSpace 48: the caption runs from -179 to 131 and the arrow's box from 131 to 179.
    const UiRect captionBox{r.center - Vec2(arrowSpace * 0.5f, 0.0f),
                            Vec2(r.size.x - 2.0f * pad - arrowSpace, r.size.y)};
    lines(layout(&w, w.captionText(), w.fontSize, captionBox.size.x, false, false), captionBox, st,
          out);
    // The arrow: a small chevron drawn from two rotated bars would need rotation; a glyph
    // does it crisply.
    st.align = Label::Align::Center;
    st.fontSize = w.fontSize * 0.7f;
    st.color = faded(Palette::accent, opacity * (enabled ? 1.0f : 0.5f));
    // Goes through text() because the widget's cache entry holds the caption; laying the arrow out
    // under the same key would rebuild both each frame.
    text(w.open ? "\u25B2" : "\u25BC",
         {Vec2(r.center.x + r.size.x * 0.5f - pad - arrowSpace * 0.5f, r.center.y),
          Vec2(arrowSpace, r.size.y)},
         st, out);
}

void UiPainter::dropdownList(const Dropdown& w, float opacity, UiBatch& out) {
    const int n = static_cast<int>(w.options().size());
    // Without options there is no last row: n - 1 would ask for row -1.
    if (n == 0) {
        return;
    }
    const UiRect first = ui::dropdownOptionRect(w, 0);
    const UiRect last = ui::dropdownOptionRect(w, n - 1);
    const float top = first.center.y + first.size.y * 0.5f;
    const float bottom = last.center.y - last.size.y * 0.5f;
    // Spans from the top of row 0 to the bottom of the last row, so it counts on the rows running
    // downward.
    const UiRect all{Vec2(first.center.x, (top + bottom) * 0.5f), Vec2(first.size.x, top - bottom)};
    const float radius = std::min(20.0f, first.size.y * 0.3f);
    out.shape(all, faded(Color{0.0f, 0.0f, 0.0f, 0.5f}, opacity), {radius, 0.0f, 30.0f, 30.0f});
    UiBatch::Shape list;
    list.radius = radius;
    list.border = 3.0f;
    list.borderColor = faded(Palette::accent, opacity);
    out.shape(all, faded(Palette::list, opacity), list);
    const float pad = std::min(28.0f, first.size.y * 0.35f);
    for (int i = 0; i < n; ++i) {
        const UiRect row = ui::dropdownOptionRect(w, i);
        if (i == w.value()) {
            out.shape(inset(row, 6.0f, 5.0f), faded(Palette::chosenRow, opacity),
                      {radius * 0.7f, 0.0f, 0.0f, 0.0f});
        } else if (i > 0) {
            // The divider sits on the row's top edge. Row 0 has none, as the list's border is
            // there, and the chosen row has its highlight instead.
            const UiRect line{Vec2(row.center.x, row.center.y + row.size.y * 0.5f),
                              Vec2(row.size.x - 2.0f * pad, 2.0f)};
            out.shape(line, faded(Palette::accent.withAlpha(0.18f), opacity), {});
        }
        TextStyle st;
        st.fontSize = w.fontSize;
        st.color = faded(i == w.value() ? Palette::accent : Palette::text, opacity);
        st.align = Label::Align::Left;
        st.wrap = false;
        text(w.options()[static_cast<std::size_t>(i)], inset(row, pad, 0.0f), st, out);
    }
}

void UiPainter::entry(const TextEntry& w, float opacity, float realSeconds, UiBatch& out) {
    const UiRect r = ui::rectOf(w);
    const bool enabled = enabledLook(w);
    const float radius = std::min(20.0f, r.size.y * 0.3f);
    if (w.focused) {
        out.shape(r, faded(Palette::accent, opacity * 0.35f), {radius, kBorder, 22.0f, 22.0f});
    }
    UiBatch::Shape field;
    field.radius = radius;
    field.border = 3.0f;
    field.borderColor = faded(
        w.focused ? Palette::accent : Palette::accent.withAlpha(enabled ? 0.55f : 0.25f), opacity);
    out.shape(r, faded(Palette::field, opacity), field);
    const float pad = std::min(28.0f, r.size.y * 0.3f);
    const UiRect box = inset(r, pad, 0.0f);
    TextStyle st;
    st.fontSize = w.fontSize;
    st.align = Label::Align::Left;
    st.wrap = false;
    float caretX = box.center.x - box.size.x * 0.5f;
    if (w.text().empty()) {
        if (!w.placeholder.empty()) {
            st.color = faded(Palette::placeholder, opacity * 0.8f);
            text(w.placeholder, box, st, out);
        }
    } else {
        // Keep the end of a long text in view, as a phone's field scrolls.
        scratch_.resize(1);
        std::u32string& shown = scratch_[0].text;
        utf8::decode(w.text(), shown);
        const float caretRoom = w.focused ? w.fontSize * 0.2f : 0.0f;
        // Drops letters from the front until the rest fits, but keeps the last one even in a box
        // too narrow for it. While focused, room for the caret is held back: at size 40 in a 300
        // wide box the text must fit in 292.
        while (shown.size() > 1 && lineWidth(shown, w.fontSize, false) > box.size.x - caretRoom) {
            shown.erase(shown.begin());
        }
        const float width = lineWidth(shown, w.fontSize, false);
        st.color = faded(enabled ? Palette::text : Palette::placeholder, opacity);
        scratch_[0].width = width;
        // Draws straight from scratch_, so no uncached layout may come between filling it above
        // and this call.
        lines(scratch_, box, st, out);
        caretX += width;
    }
    // Shown for the first 0.55 of each second: at 12.3 it is visible, at 12.7 not. In an empty
    // field caretX is still the box's left edge.
    if (w.focused && std::fmod(realSeconds, 1.0f) < 0.55f) {
        const float h = w.fontSize * 0.9f;
        out.shape({Vec2(caretX + 3.0f, r.center.y), Vec2(3.5f, h)}, faded(Palette::accent, opacity),
                  {});
    }
}

}  // namespace ch
