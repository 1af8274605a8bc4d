#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Overlay.h"
#include "engine/ui/FontAtlas.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiBatch.h"
#include "engine/ui/WidgetOrder.h"
#include "platform/Label.h"

namespace ch {

class EngineScene;
class Widget;
class Image;
class Button;
class Slider;
class Dropdown;
class TextEntry;

/// Turns the scene's widgets and the overlays' shapes into one frame's UiBatch, in the order
/// and with the opacities that WidgetOrder and ui::effectiveOpacity give (the same
/// rules the pointer handling uses). Open drop-down lists go on top of every widget, and the
/// overlays on top of those. CPU only.
class UiPainter {
  public:
    explicit UiPainter(FontAtlas& fonts) : fonts_(fonts) {}

    /// Paints `scene`'s user interface and then `overlays` into `out` (cleared first, finished
    /// after).
    /// `realSeconds` drives the caret's blink.
    void paint(const EngineScene& scene, const OverlayDraw& overlays, float realSeconds,
               UiBatch& out);

    struct TextStyle {
        float fontSize = 48.0f;  ///< canvas units per line
        Color color;
        Label::Align align = Label::Align::Center;
        bool bold = false;
        bool wrap = true;
        bool outline = false;
    };
    /// Text inside `box`, lines centred vertically as a block.
    void text(std::string_view utf8, const UiRect& box, const TextStyle& style, UiBatch& out);
    /// Width of one line of text in canvas units.
    float lineWidth(std::u32string_view text, float fontSize, bool bold);
    /// The fonts' glyphs changed their sizes (FontAtlas::openFullerFonts): the texts' lines are
    /// laid out again.
    void forgetLayouts() { layouts_.clear(); }

  private:
    struct CachedLayout {
        std::string text;
        float fontSize = 0.0f;
        float width = 0.0f;
        bool bold = false;
        bool wrap = false;
        bool ellipsis = false;
        std::vector<text::Line> lines;
        bool used = false;
    };

    void image(const Image& w, float opacity, UiBatch& out);
    void button(const Button& w, float opacity, UiBatch& out);
    void slider(const Slider& w, float opacity, UiBatch& out);
    void dropdown(const Dropdown& w, float opacity, UiBatch& out);
    void dropdownList(const Dropdown& w, float opacity, UiBatch& out);
    void entry(const TextEntry& w, float opacity, float realSeconds, UiBatch& out);
    void lines(const std::vector<text::Line>& lines, const UiRect& box, const TextStyle& style,
               UiBatch& out);
    const std::vector<text::Line>& layout(const void* key, std::string_view utf8, float fontSize,
                                          float width, bool bold, bool wrap, bool ellipsis = false);

    FontAtlas& fonts_;
    std::unordered_map<const void*, CachedLayout> layouts_;
    // Kept from frame to frame for their room: laying a changed label out allocates nothing.
    std::vector<text::Line> scratch_;
    std::u32string decoded_;
    WidgetOrder order_;
};

}  // namespace ch
