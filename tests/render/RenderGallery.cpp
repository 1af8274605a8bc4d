// render_gallery: draws a fixed test scene through the real window and renderer and writes it as
// PNG, for the screenshot test (and for looking at the game's models).
//   render_gallery OUT.png [ui|widgets|models|trails|input] [--size WxH] [--quality N] [--msaa N]
//   [--frames N]
// "ui" (the default) lays out shapes, text and a flag at known places; "widgets" the widgets in
// their states (held, disabled, an open list, a focused entry); "models" shows the platform
// skins, the balls, the tokens, the flag trails and a burst; "trails" the same from the side.
// "input" presses two buttons with a mouse click and a finger tap sent through the window's
// event queue, and fails unless both were pressed. "marks-market", "marks-flags" and
// "marks-settings" show the game's own scenes from a store with a ball, a flag and a sky chosen:
// the market's ball list, its country panel, and the settings screen; "marks-market-refusal"
// and "marks-upgrades" the refusals of too few crystals. "pause" and
// "pause-settings" put the pause screen over the "ui" page, with MENU and SETTINGS, and the
// latter opens its settings page. Every mode first compiles
// every shader program the renderer has, and fails when one does not build.
#include <SDL.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "content/SceneCatalog.h"
#include "content/assets/GameAssets.h"
#include "engine/Engine.h"
#include "engine/net/OfflineHttpClient.h"
#include "engine/render/EffectsRelay.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/store/MemoryStore.h"
#include "engine/window/SdlWindow.h"
#include "game/progression/StoreKeys.h"
#include "platform/Behaviour.h"
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/Dropdown.h"
#include "platform/Game.h"
#include "platform/Image.h"
#include "platform/Label.h"
#include "platform/Light.h"
#include "platform/MeshRenderer.h"
#include "platform/PanelGroup.h"
#include "platform/ParticleEffect.h"
#include "platform/Scene.h"
#include "platform/SceneObject.h"
#include "platform/Slider.h"
#include "platform/TextEntry.h"
#include "platform/Time.h"
#include "platform/TrailRenderer.h"
#include "platform/Widget.h"

namespace {
using namespace ch;

SceneObject& widget(Scene& scene, SceneObject& parent, const char* name, Vec2 at) {
    SceneObject& o = scene.create(name, &parent);
    o.setLocalPosition(Vec3(at, 0.0f));
    return o;
}

Image& image(Scene& scene, SceneObject& parent, const char* name, Vec2 at, Vec2 size, Color c,
             Image::Shape shape = Image::Shape::Rect) {
    Image& i = widget(scene, parent, name, at).add<Image>();
    i.size = size;
    i.color = c;
    i.shape = shape;
    return i;
}

void camera(Scene& scene, Vec3 at, float pitch) {
    SceneObject& cam = scene.create("Main Camera");
    cam.setPosition(at);
    cam.setRotation(eulerDegrees(pitch, 0.0f, 0.0f));
    cam.add<Camera>();
    SceneObject& sun = scene.create("Directional Light");
    sun.setRotation(eulerDegrees(50.0f, -30.0f, 0.0f));
    sun.add<Light>();
}

// Widgets at fixed places (canvas units, origin at the centre, +y up); the screenshot test
// checks these regions.
void buildUi(Scene& scene, const GameAssets& assets) {
    scene.game().render().setSky(&assets.sky(0));
    camera(scene, {0.0f, 2.0f, -8.0f}, 10.0f);
    SceneObject& canvas = scene.create("Canvas");
    canvas.add<Canvas>();
    // Text: every Turkish letter, white on a black card.
    image(scene, canvas, "textCard", {0.0f, 700.0f}, {1000.0f, 200.0f}, {0, 0, 0, 1});
    Label& text = widget(scene, canvas, "text", {0.0f, 700.0f}).add<Label>("ÇĞİÖŞÜ çğıöşü");
    text.size = {1000.0f, 200.0f};
    text.fontSize = 110.0f;
    text.bold = true;
    // A quarter of a radial fill: only the top-right quadrant, red.
    Image& radial =
        image(scene, canvas, "radial", {-300.0f, 300.0f}, {300.0f, 300.0f}, {1, 0, 0, 1});
    radial.fill = Image::Fill::Radial;
    radial.setFillAmount(0.25f);
    // Half a horizontal fill: the left half, green.
    Image& bar = image(scene, canvas, "bar", {300.0f, 300.0f}, {300.0f, 300.0f}, {0, 1, 0, 1});
    bar.fill = Image::Fill::Horizontal;
    bar.setFillAmount(0.5f);
    // Panel groups: a hidden blue square, a half-faded white one.
    SceneObject& hidden = widget(scene, canvas, "hiddenGroup", {-300.0f, -100.0f});
    hidden.add<PanelGroup>(0.0f);
    image(scene, hidden, "hiddenSquare", {0.0f, 0.0f}, {300.0f, 300.0f}, {0, 0, 1, 1});
    SceneObject& half = widget(scene, canvas, "halfGroup", {300.0f, -100.0f});
    half.add<PanelGroup>(0.5f);
    image(scene, half, "halfBack", {0.0f, 0.0f}, {300.0f, 300.0f}, {0, 0, 0, 1});
    image(scene, half, "halfSquare", {0.0f, 0.0f}, {300.0f, 300.0f}, {1, 1, 1, 1});
    // Draw order: the child (yellow) lies over its parent (magenta).
    SceneObject& parent = widget(scene, canvas, "orderParent", {-300.0f, -500.0f});
    parent.add<Image>().size = {300.0f, 300.0f};
    parent.get<Image>()->color = {1, 0, 1, 1};
    parent.get<Image>()->shape = Image::Shape::Rect;
    image(scene, parent, "orderChild", {0.0f, 0.0f}, {150.0f, 150.0f}, {1, 1, 0, 1});
    // The Turkish flag as a sprite.
    Image& flag = image(scene, canvas, "flag", {300.0f, -500.0f}, {300.0f, 200.0f}, {1, 1, 1, 1});
    flag.sprite = assets.flagTexture(1);
}

Label& label(Scene& scene, SceneObject& parent, const char* name, const char* text, Vec2 at,
             Vec2 size, float fontSize) {
    Label& l = widget(scene, parent, name, at).add<Label>(text);
    l.size = size;
    l.fontSize = fontSize;
    l.bold = true;
    return l;
}

Button& button(Scene& scene, SceneObject& parent, const char* name, const char* caption, Vec2 at) {
    SceneObject& o = widget(scene, parent, name, at);
    Button& b = o.add<Button>();
    b.size = {500.0f, 130.0f};
    label(scene, o, (std::string(name) + "Txt").c_str(), caption, {0.0f, 0.0f}, {460.0f, 110.0f},
          54.0f);
    return b;
}

// Every widget kind in a state worth seeing. The screenshot test checks the held button, the
// slider's fill and the open list lying over what is below it.
void buildWidgets(Scene& scene, const GameAssets& assets) {
    scene.game().render().setSky(&assets.sky(1));
    camera(scene, {0.0f, 2.0f, -8.0f}, 10.0f);
    SceneObject& canvas = scene.create("Canvas");
    canvas.add<Canvas>();
    button(scene, canvas, "normal", "OYNA", {-260.0f, 760.0f});
    button(scene, canvas, "held", "BASILI", {260.0f, 760.0f}).held = true;
    button(scene, canvas, "disabled", "KAPALI", {-260.0f, 580.0f}).setInteractable(false);
    SceneObject& fadedPanel = widget(scene, canvas, "notInteractable", {260.0f, 580.0f});
    fadedPanel.add<PanelGroup>(1.0f, false);
    button(scene, fadedPanel, "inPanel", "GRUP", {0.0f, 0.0f});
    Slider& slider = widget(scene, canvas, "slider", {0.0f, 400.0f}).add<Slider>();
    slider.size = {800.0f, 80.0f};
    slider.setMaxValue(100.0f);
    slider.setValue(30.0f);
    TextEntry& entry = widget(scene, canvas, "entry", {0.0f, 230.0f}).add<TextEntry>();
    entry.size = {800.0f, 110.0f};
    entry.setText("Çağrı Şükrü");
    entry.focused = true;
    TextEntry& empty = widget(scene, canvas, "emptyEntry", {0.0f, 90.0f}).add<TextEntry>();
    empty.size = {800.0f, 110.0f};
    empty.placeholder = "Kullanıcı adı";
    // Something bright under where the list opens.
    image(scene, canvas, "underList", {0.0f, -400.0f}, {700.0f, 300.0f}, {1, 0, 0, 1});
    Dropdown& list = widget(scene, canvas, "list", {0.0f, -80.0f}).add<Dropdown>();
    list.size = {700.0f, 100.0f};
    list.setOptions({"Low", "Medium", "High", "Ultra"});
    list.setValue(2);
    list.open = true;
    Image& ring = image(scene, canvas, "ring", {-300.0f, -760.0f}, {220.0f, 220.0f},
                        Color::rgba8(0, 230, 255), Image::Shape::Ring);
    ring.fill = Image::Fill::Radial;
    ring.setFillAmount(0.7f);
    image(scene, canvas, "circle", {0.0f, -760.0f}, {180.0f, 180.0f}, Color::rgba8(255, 200, 40),
          Image::Shape::Circle);
    Image& rounded = image(scene, canvas, "rounded", {300.0f, -760.0f}, {220.0f, 160.0f},
                           Color::rgba8(255, 0, 200), Image::Shape::RoundedRect);
    rounded.cornerRadius = 40.0f;
}

// Two buttons that count their presses, for the input check.
struct Presses {
    int left = 0;
    int right = 0;
};

void buildInput(Scene& scene, const GameAssets& assets, Presses& presses) {
    scene.game().render().setSky(&assets.sky(0));
    camera(scene, {0.0f, 2.0f, -8.0f}, 10.0f);
    SceneObject& canvas = scene.create("Canvas");
    canvas.add<Canvas>();
    button(scene, canvas, "left", "SOL", {-300.0f, 500.0f}).onClick([&presses] { ++presses.left; });
    button(scene, canvas, "right", "SAĞ", {300.0f, -500.0f}).onClick([&presses] {
        ++presses.right;
    });
}

// Sends a click at a window pixel and, a few frames later, a finger tap at a point given in
// fractions of the window, as the window system would.
void pushClick(int x, int y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    e.button.which = 0;
    SDL_PushEvent(&e);
}

void pushFinger(float x, float y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 77;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
}

// Plays its effect every few frames, as the game plays bursts and landing puffs.
class Sparks final : public Behaviour {
  public:
    int every = 20;
    void onFrame() override {
        if (frames_++ % every == 0) {
            if (auto* e = object().get<ParticleEffect>()) {
                e->play();
            }
        }
    }

  private:
    int frames_ = 0;
};

// Moves its object along +z so a trail streams behind it.
class Fly final : public Behaviour {
  public:
    float speed = 6.0f;
    void onFrame() override {
        object().setPosition(object().position() +
                             Vec3(0.0f, 0.0f, speed * game().time().deltaTime()));
    }
};

class Follow final : public Behaviour {
  public:
    SceneObject* target = nullptr;
    Vec3 offset{0.0f};
    void onFrame() override { object().setPosition(target->position() + offset); }
};

void buildModels(Scene& scene, const GameAssets& assets, bool side) {
    scene.game().render().setSky(&assets.sky(0));
    SceneObject& rig = scene.create("rig");
    rig.add<Fly>();
    SceneObject& cam = scene.create("Main Camera", &rig);
    if (side) {
        // From the left, looking across the run: the trails stream to the right of the picture.
        cam.setLocalPosition({-14.0f, 1.0f, 2.0f});
        cam.setLocalRotation(eulerDegrees(4.0f, 90.0f, 0.0f));
    } else {
        cam.setLocalPosition({0.0f, 3.5f, -12.0f});
        cam.setLocalRotation(eulerDegrees(14.0f, 0.0f, 0.0f));
    }
    cam.add<Camera>();
    SceneObject& sun = scene.create("Directional Light");
    sun.setRotation(eulerDegrees(50.0f, -30.0f, 0.0f));
    sun.add<Light>();
    // Five platform skins laid as on the column's top, one ahead of the other, and one ball on
    // each.
    for (int k = 1; k <= 5; ++k) {
        const float x = -4.4f + 2.2f * static_cast<float>(k - 1);
        SceneObject& holder = scene.create("holder" + std::to_string(k));
        auto& f = holder.add<Follow>();
        f.target = &rig;
        f.offset = {x, 0.0f, 4.0f};
        SceneObject& p = scene.create("platform" + std::to_string(k), &holder);
        p.setLocalRotation(eulerDegrees(-90.0f, 90.0f, 0.0f));
        p.setLocalPosition({0.0f, -0.635f, 0.0f});
        p.add<MeshRenderer>(assets.platformMesh(k), assets.platformMaterial(k));
        SceneObject& b = scene.create("ball" + std::to_string(k), &holder);
        b.add<MeshRenderer>(assets.ballMesh(), assets.ballMaterial(k));
        b.setLocalPosition({0.0f, 0.0f, -0.6f});
        // Tokens above them, as the course stands them.
        if (k <= 3) {
            SceneObject& t = scene.create("token" + std::to_string(k), &holder);
            t.setLocalPosition({0.0f, 2.2f, 0.0f});
            t.setLocalRotation(eulerDegrees(-90.0f, 90.0f, 0.0f));
            const auto token = static_cast<GameAssets::Token>(k - 1);
            t.add<MeshRenderer>(assets.tokenMesh(token), assets.tokenMaterial(token));
        } else {
            SceneObject& t = scene.create("jetpack", &holder);
            t.setLocalPosition({0.0f, 2.2f, 0.0f});
            t.add<MeshRenderer>(assets.jetpackMesh(), assets.jetpackMaterial());
        }
        if (k == 3) {
            SceneObject& fx = scene.create("burst", &holder);
            fx.setLocalPosition({0.0f, 1.2f, 0.0f});
            fx.add<ParticleEffect>().color = Color::rgba8(255, 0, 200);
            fx.add<Sparks>();
            SceneObject& puff = scene.create("puff", &holder);
            puff.setLocalPosition({0.0f, -0.5f, -0.6f});
            auto& p = puff.add<ParticleEffect>();
            p.style = ParticleEffect::Style::Puff;
            p.color = Color::rgba8(0, 230, 255);
            p.speed = 3.0f;
            puff.add<Sparks>().every = 30;
        }
        // A flag trail streaming from each ball.
        SceneObject& tr = scene.create("trail" + std::to_string(k), &b);
        tr.setLocalPosition({0.0f, 0.0f, -0.4f});
        TrailRenderer& trail = tr.add<TrailRenderer>();
        trail.time = 0.8f;
        trail.material = assets.trailMaterial(4);
        trail.material.texture = assets.flagTexture(k);
        trail.startColor = {1, 1, 1, 1};
        trail.endColor = {1, 1, 1, 0.2f};
    }
}
// The game's own scenes for the "marks-" pages: the scene to start, and the button pressed in
// frame 5 (the market's cover has faded by then, the menu's by frame 25).
struct MarksPage {
    int scene = 2;
    // The buttons pressed, each at its frame.
    std::vector<std::pair<const char*, int>> presses;
};
MarksPage marksPage(const std::string& mode) {
    if (mode == "marks-market") {
        return {2, {{"ballClick", 5}}};
    }
    if (mode == "marks-flags") {
        return {2, {{"selectTrails4", 5}}};
    }
    // A ball of 500 crystals shown and refused, its buy button dimmed.
    if (mode == "marks-market-refusal") {
        return {2, {{"ballClick", 5}, {"selectBall4", 40}, {"buySystem", 80}}};
    }
    // Levels of 320 crystals refused beside one of 40 in reach.
    if (mode == "marks-upgrades") {
        return {4, {{"x2SpeedUpgrade", 30}}};
    }
    return {0, {{"openSettings", 25}}};
}

// What the "marks-" pages' player has: ball 3, the Russian flag, the second sky, 250 crystals,
// the shops' tutorials dismissed, the jetpack at level 2 and the other power-ups at 5.
void fillMarksStore(Store& store) {
    write(store, kUserName, "me");
    write(store, kMarketInfo, 1);
    write(store, kCurrentMoney, 250.0f);
    write(store, kCurrentBall, 3);
    write(store, kCurrentTrail, 1);
    write(store, kCurrentPlatform, 1);
    write(store, kTrailCountry, 3);
    write(store, kCurrentSkybox, 1);
    write(store, kTokenInfo, 1);
    write(store, kCurrentJetpack, 2);
    write(store, kCurrentDoubleJump, 5);
    write(store, kCurrentX2Speed, 5);
}
}  // namespace

// Longer than most: the gallery's whole session in the order its pictures are taken (scenes,
// quality levels, overlays), which reads best as one list.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: render_gallery OUT.png [ui|widgets|models|trails|input|marks-market|"
                     "marks-flags|marks-settings] [--size WxH] "
                     "[--quality N] "
                     "[--msaa N] [--frames N]\n");
        return 2;
    }
    const std::string out = argv[1];
    std::string mode = "ui";
    WindowConfig config;
    int quality = 3, msaa = 0, frames = 3;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--size" || a == "--quality" || a == "--msaa" || a == "--frames") &&
            i + 1 < argc) {
            const std::string v = argv[++i];
            if (a == "--size") {
                std::sscanf(v.c_str(), "%dx%d", &config.width, &config.height);
            } else if (a == "--quality") {
                quality = std::stoi(v);
            } else if (a == "--msaa") {
                msaa = std::stoi(v);
            } else {
                frames = std::stoi(v);
            }
        } else {
            mode = a;
        }
    }
    std::string error;
    auto window = SdlWindow::open(config, error);
    if (!window) {
        std::fprintf(stderr, "render_gallery: %s\n", error.c_str());
        return 1;
    }
    EngineLog log;
    SceneCatalog catalog;
    Presses presses;
    EngineServices services;
    services.store = std::make_unique<MemoryStore>();
    const bool marks = mode.rfind("marks-", 0) == 0;
    const bool pause = mode.rfind("pause", 0) == 0;
    if (marks) {
        fillMarksStore(*services.store);
        frames = std::max(frames, 100);
    }
    services.http = std::make_unique<OfflineHttpClient>();
    auto relay = std::make_unique<EffectsRelay>();
    EffectsRelay& effects = *relay;
    services.effects = std::move(relay);
    Engine engine(
        std::move(services),
        [&](int index, Scene& scene) {
            if (marks) {
                catalog.build(index, scene);
            } else if (mode == "models" || mode == "trails") {
                buildModels(scene, catalog.assets(), mode == "trails");
            } else if (mode == "widgets") {
                buildWidgets(scene, catalog.assets());
            } else if (mode == "input") {
                buildInput(scene, catalog.assets(), presses);
            } else {
                buildUi(scene, catalog.assets());
            }
        },
        log, EngineOptions{});
    GlRenderer renderer(engine.renderSettings(), log, error);
    // Programs are otherwise made as frames need them: every one must build on this driver.
    if (!renderer.ok() || !renderer.compileAllPrograms(error)) {
        std::fprintf(stderr, "render_gallery: %s\n", error.c_str());
        return 1;
    }
    engine.setPresenter(&renderer);
    effects.setTarget(&renderer);
    engine.renderSettings().setQualityLevel(quality);
    engine.renderSettings().setMsaaSamples(msaa);
    const MarksPage page = marksPage(mode);
    engine.startScene(marks ? page.scene : 1);
    int w = 0, h = 0;
    window->drawableSize(w, h);
    renderer.setDrawableSize(w, h);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &ww, &wh);
    if (mode == "input" || pause) {
        frames = std::max(frames, 12);
    }
    for (int i = 0; i < frames; ++i) {
        if (mode == "input") {
            // The left button's centre in window pixels through the letterbox; the right one's
            // as a fraction of the window, as fingers report.
            const Letterbox box = Letterbox::fit(ww, wh);
            const Vec2 left = box.toPixel({-300.0f, 500.0f});
            const Vec2 right = box.toPixel({300.0f, -500.0f});
            if (i == 2 || i == 3) {
                pushClick(static_cast<int>(left.x), static_cast<int>(left.y), i == 2);
            }
            if (i == 6 || i == 7) {
                pushFinger(right.x / static_cast<float>(ww), right.y / static_cast<float>(wh),
                           i == 6);
            }
        }
        // The pause screen over the page, with a scene's MENU and settings rows; on its
        // settings page for "pause-settings".
        if (pause && i == 1) {
            engine.setPauseMenu([] {});
            std::vector<PauseSetting> rows;
            for (const char* caption :
                 {"LANGUAGE: ENGLISH", "VIBRATION: ON", "SOUND: 100%", "MUSIC: 50%"}) {
                rows.push_back({[caption](SystemLanguage) { return std::string(caption); }, {}});
            }
            engine.setPauseSettings(std::move(rows));
            engine.pause();
        }
        if (mode == "pause-settings" && (i == 2 || i == 3)) {
            engine.pushPointer({i == 2 ? PointerEvent::Kind::Down : PointerEvent::Kind::Up, 0,
                                engine.pauseScreen().settingsCenter()});
        }
        for (const auto& [name, at] : page.presses) {
            if (marks && i == at) {
                engine.ui().press(*engine.scene().find(name)->get<Button>());
            }
        }
        for (const WindowEvent& e : window->poll()) {
            if (e.kind == WindowEvent::Kind::Pointer) {
                engine.pushPointer(e.pointer);
            }
        }
        engine.frame(1.0f / 60.0f);
        if (i + 1 < frames) {
            window->swap();
        }
    }
    if (mode == "input" && (presses.left != 1 || presses.right != 1)) {
        std::fprintf(
            stderr,
            "render_gallery: presses through the window: left %d, right %d (want 1 and 1)\n",
            presses.left, presses.right);
        return 1;
    }
    if (!writeScreenshot(out, w, h, error)) {
        std::fprintf(stderr, "render_gallery: %s\n", error.c_str());
        return 1;
    }
    effects.setTarget(nullptr);
    engine.setPresenter(nullptr);
    return 0;
}
