/*
 * Assembles widgets in a scene. Builders that take a parent go through one private helper, which
 * creates a named object at a 2D position; they then add components to it and set their fields. A
 * canvas is created without a parent, so it comes first and the rest hangs below the object it
 * returns. The bilingual overloads build the English widget and then attach the translation. The
 * kit keeps references to the scene and the assets, so both must outlive it.
 */
#include "content/UiKit.h"

#include "content/assets/GameAssets.h"
#include "game/menus/Toast.h"
#include "game/menus/TranslateLang.h"

namespace ch {

// The click is fetched once here, and the buttons and drop-downs made by this kit share that one
// clip.
UiKit::UiKit(Scene& scene, const GameAssets& assets)
    : scene_(scene), assets_(assets), click_(assets.sound(GameAssets::Sound::Button)) {}

Image& UiKit::crystalIcon(SceneObject& parent, std::string name, Vec2 position, float size) {
    Image& gem = image(parent, std::move(name), position, Vec2(size), Color{1.0f, 1.0f, 1.0f, 1.0f},
                       Image::Shape::Rect);
    gem.sprite = assets_.crystalIcon();
    return gem;
}

// The three parts hang under one holder at the parent's centre, so showing or hiding the returned
// object handles them together. The name is copied rather than moved because the parts' names are
// built from it.
SceneObject& UiKit::chosenMark(SceneObject& parent, std::string name, Vec2 size) {
    SceneObject& mark = holder(parent, name, Vec2(0.0f));
    // Ten extra units in each direction put the frame 5 units outside the tile on every side,
    // which is also its ring width.
    image(mark, name + "Frame", Vec2(0.0f), size + Vec2(10.0f), Palette::gold, Image::Shape::Frame)
        .ringWidth = 5.0f;
    // The badge's centre lies 8 units in from the top right corner. For a 200 x 200 tile that is
    // (92, 92), so the 46-unit badge reaches from 69 to 115 and overhangs the edge by 15.
    const Vec2 corner = size * 0.5f - Vec2(8.0f);
    image(mark, name + "Badge", corner, Vec2(46.0f), Palette::gold, Image::Shape::Circle);
    label(mark, name + "Check", "\u2713", corner, Vec2(46.0f), 36.0f, Palette::cover, true).wrap =
        false;
    return mark;
}

SceneObject& UiKit::child(SceneObject& parent, std::string name, Vec2 position) {
    SceneObject& o = scene_.create(std::move(name), &parent);
    o.setLocalPosition(Vec3(position, 0.0f));
    return o;
}

SceneObject& UiKit::canvas(std::string name, int sortOrder) {
    SceneObject& o = scene_.create(std::move(name));
    o.add<Canvas>().sortOrder = sortOrder;
    return o;
}

SceneObject& UiKit::holder(SceneObject& parent, std::string name, Vec2 position) {
    return child(parent, std::move(name), position);
}

SceneObject& UiKit::panel(SceneObject& parent, std::string name, Vec2 position, Vec2 size,
                          float opacity, bool interactable) {
    SceneObject& o = child(parent, std::move(name), position);
    o.add<PanelGroup>(opacity, interactable);
    Image& back = o.add<Image>();
    back.size = size;
    back.color = Palette::panel;
    back.cornerRadius = 36.0f;
    return o;
}

// The back image has the size of the whole canvas and a plain rectangular shape, so at full
// opacity no rounded corner lets the view show through.
SceneObject& UiKit::cover(SceneObject& parent, std::string name, float opacity) {
    SceneObject& o = child(parent, std::move(name), Vec2(0.0f));
    o.add<PanelGroup>(opacity, false).blocksRaycasts = false;
    Image& back = o.add<Image>();
    back.size = Vec2(1080.0f, 1920.0f);
    back.color = Palette::cover;
    back.shape = Image::Shape::Rect;
    return o;
}

Label& UiKit::label(SceneObject& parent, std::string name, std::string text, Vec2 position,
                    Vec2 size, float fontSize, Color color, bool bold, Label::Align align) {
    Label& l = child(parent, std::move(name), position).add<Label>(std::move(text));
    l.size = size;
    l.fontSize = fontSize;
    l.color = color;
    l.bold = bold;
    l.align = align;
    return l;
}

// An empty action registers no handler, so the caller can attach one to the returned button later.
// The name is copied into the object because the default caption name still needs it afterwards.
Button& UiKit::button(SceneObject& parent, std::string name, std::string caption, Vec2 position,
                      Vec2 size, std::function<void()> action, std::string captionName) {
    SceneObject& o = child(parent, name, position);
    Button& b = o.add<Button>();
    b.size = size;
    b.pressSound = click_;
    if (action) {
        b.onClick(std::move(action));
    }
    // The caption's box is 24 units narrower and 12 lower than the button. Its font follows the
    // height up to a cap: the default height of 120 gives 50.4, and from about 134 upwards it
    // stays at 56.
    label(o, captionName.empty() ? name + "Txt" : std::move(captionName), std::move(caption),
          Vec2(0.0f), size - Vec2(24.0f, 12.0f), std::min(56.0f, size.y * 0.42f), Palette::text,
          true);
    return b;
}

Image& UiKit::image(SceneObject& parent, std::string name, Vec2 position, Vec2 size, Color color,
                    Image::Shape shape) {
    Image& i = child(parent, std::move(name), position).add<Image>();
    i.size = size;
    i.color = color;
    i.shape = shape;
    return i;
}

Slider& UiKit::slider(SceneObject& parent, std::string name, Vec2 position, Vec2 size, float min,
                      float max, float value) {
    Slider& s = child(parent, std::move(name), position).add<Slider>();
    s.size = size;
    s.setMaxValue(max);
    s.setMinValue(min);
    s.setValue(value);
    return s;
}

Dropdown& UiKit::dropdown(SceneObject& parent, std::string name, Vec2 position, Vec2 size,
                          std::vector<std::string> options) {
    Dropdown& d = child(parent, std::move(name), position).add<Dropdown>();
    d.size = size;
    d.pressSound = click_;
    d.setOptions(std::move(options));
    return d;
}

TextEntry& UiKit::textEntry(SceneObject& parent, std::string name, Vec2 position, Vec2 size,
                            std::string placeholder) {
    TextEntry& t = child(parent, std::move(name), position).add<TextEntry>();
    t.size = size;
    t.placeholder = std::move(placeholder);
    return t;
}

// The English text is set at once, so the label has something to show before any translation runs.
// Each call adds another TranslateLang to the label's object, so call it once per label.
Label& UiKit::translate(Label& label, const Text& text) {
    label.text = text.english;
    auto& t = label.object().add<TranslateLang>();
    t.englishTranslate = text.english;
    t.turkishTranslate = text.turkish;
    return label;
}

Label& UiKit::label(SceneObject& parent, std::string name, const Text& text, Vec2 position,
                    Vec2 size, float fontSize, Color color, bool bold, Label::Align align) {
    return translate(
        label(parent, std::move(name), text.english, position, size, fontSize, color, bold, align),
        text);
}

// The translation must go on the caption's own object, which is a child of the button, so the
// caption is looked up again after the plain overload has built it.
Button& UiKit::button(SceneObject& parent, std::string name, const Text& caption, Vec2 position,
                      Vec2 size, std::function<void()> action, std::string captionName) {
    Button& b = button(parent, std::move(name), caption.english, position, size, std::move(action),
                       std::move(captionName));
    if (Label* l = captionOf(b)) {
        translate(*l, caption);
    }
    return b;
}

// The group starts at opacity 0 and neither reacts to presses nor blocks them, so an unshown toast
// does not get in the way of what lies under it.
Toast& UiKit::toast(SceneObject& parent, std::string name, const Text& text, Vec2 position,
                    Vec2 size) {
    SceneObject& o = child(parent, name, position);
    auto& group = o.add<PanelGroup>(0.0f, false);
    group.blocksRaycasts = false;
    Image& pill = o.add<Image>();
    pill.size = size;
    pill.color = Palette::cover.withAlpha(0.9f);
    // Half the height as the radius makes the ends full half circles: a toast 80 high gets radius
    // 40, and its text size is 46.4.
    pill.cornerRadius = size.y * 0.5f;
    label(o, name + "Txt", text, Vec2(0.0f), size - Vec2(24.0f, 4.0f), size.y * 0.58f,
          Palette::warning, true)
        .wrap = false;
    // The Toast works on the group added above to the same object, so that group has to stay there
    // as long as the Toast does.
    auto& t = o.add<Toast>();
    t.group = &group;
    return t;
}

// The key sits on the button's own object and points back at the button, so the two belong to the
// same part of the scene.
BackKey& UiKit::backKey(Button& button) {
    BackKey& key = button.object().add<BackKey>();
    key.presses = &button;
    return key;
}

// Looks only at direct children and returns the first one carrying a Label, or null when there is
// none. A further label placed ahead of the caption among the children would be taken for it.
Label* UiKit::captionOf(Button& button) {
    for (SceneObject* c : button.object().children()) {
        if (auto* l = c->get<Label>()) {
            return l;
        }
    }
    return nullptr;
}

}  // namespace ch
