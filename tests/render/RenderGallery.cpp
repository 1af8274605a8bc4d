// render_gallery: draws a fixed test scene through the real window and renderer and writes it as
// PNG, for the screenshot test (and for looking at the game's models).
//   render_gallery OUT.png [ui|models|trails] [--size WxH] [--quality N] [--msaa N] [--frames N]
// "ui" (the default) lays out widgets at known places; "models" shows the platform skins, the
// balls, the tokens and the flag trails; "trails" the same from the side.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "content/SceneCatalog.h"
#include "content/assets/GameAssets.h"
#include "engine/Engine.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/store/MemoryStore.h"
#include "engine/window/SdlWindow.h"
#include "platform/Behaviour.h"
#include "platform/Camera.h"
#include "platform/Game.h"
#include "platform/Image.h"
#include "platform/Label.h"
#include "platform/Light.h"
#include "platform/MeshRenderer.h"
#include "platform/PanelGroup.h"
#include "platform/Scene.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/TrailRenderer.h"
#include "platform/Widget.h"

namespace {
using namespace ch;

class NoNetwork final : public HttpClient {
  public:
    std::shared_ptr<const HttpReply> postForm(const std::string&,
                                              const std::vector<FormField>&) override {
        auto reply = std::make_shared<HttpReply>();
        pending_.push_back(reply);
        return reply;
    }
    void poll() override {
        for (auto& r : pending_) {
            r->finish(0, "", "offline");
        }
        pending_.clear();
    }

  private:
    std::vector<std::shared_ptr<HttpReply>> pending_;
};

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
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: render_gallery OUT.png [ui|models|trails] [--size WxH] [--quality N] "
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
    EngineServices services;
    services.store = std::make_unique<MemoryStore>();
    services.http = std::make_unique<NoNetwork>();
    Engine engine(
        std::move(services),
        [&](int, Scene& scene) {
            if (mode == "models" || mode == "trails") {
                buildModels(scene, catalog.assets(), mode == "trails");
            } else {
                buildUi(scene, catalog.assets());
            }
        },
        log, EngineOptions{});
    GlRenderer renderer(engine.renderSettings(), log, error);
    if (!renderer.ok()) {
        std::fprintf(stderr, "render_gallery: %s\n", error.c_str());
        return 1;
    }
    engine.setPresenter(&renderer);
    engine.renderSettings().setQualityLevel(quality);
    engine.renderSettings().setMsaaSamples(msaa);
    engine.startScene(1);
    int w = 0, h = 0;
    window->drawableSize(w, h);
    renderer.setDrawableSize(w, h);
    for (int i = 0; i < frames; ++i) {
        window->poll();
        engine.frame(1.0f / 60.0f);
        if (i + 1 < frames) {
            window->swap();
        }
    }
    if (!writeScreenshot(out, w, h, error)) {
        std::fprintf(stderr, "render_gallery: %s\n", error.c_str());
        return 1;
    }
    engine.setPresenter(nullptr);
    return 0;
}
