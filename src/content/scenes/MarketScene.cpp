/*
 * Builds the market scene: a turning camera around item previews, and a canvas of tabs, sliding
 * lists and an item panel over it. The work here is construction and wiring: builders create
 * objects, then store pointers to them in a MarketSystem component, whose methods the buttons
 * call. Slot and country numbers run from 1 while arrays run from 0, and the order of the tables
 * ties previews, buttons and stored choices together. The builders run in a fixed order, because
 * the ad setup reads pointers that the item panel fills in.
 */
#include "content/scenes/MarketScene.h"

#include <array>
#include <cmath>
#include <string>
#include <tuple>

#include "content/UiKit.h"
#include "content/assets/GameAssets.h"
#include "content/scenes/ShopChrome.h"
#include "game/SceneNames.h"
#include "game/market/AdmobShop.h"
#include "game/market/MarketCatalogue.h"
#include "game/market/MarketSystem.h"
#include "game/menus/ChoiceMark.h"
#include "game/menus/ExamineBall.h"
#include "game/menus/RotCam.h"
#include "game/menus/Shake.h"
#include "game/menus/Toast.h"
#include "game/progression/StoreKeys.h"
#include "platform/Camera.h"
#include "platform/Game.h"
#include "platform/MeshRenderer.h"
#include "platform/Scene.h"
#include "platform/SoundSource.h"

namespace ch {

namespace {
using P = UiKit::Palette;

// Camera rotor places (world units). At rest the preview stands high on the screen, above the
// item panel; with a list open it stands low, under the list.
constexpr Vec3 kRestPos{0.0f, -0.8f, 0.0f};
constexpr Vec3 kListPos{0.0f, 0.8f, 0.0f};

// Canvas places of the sliding menus.
constexpr Vec2 kListUp{0.0f, 1320.0f};
// A list is 250 high, so here it spans 345 to 595 and clears the tabs, whose lower edge is at 715
// - 55 = 660. Moving or resizing either one means checking this gap.
constexpr Vec2 kListDown{0.0f, 470.0f};
// The panel is 620 high, so it spans -920 to -300 when shown.
constexpr Vec2 kBuyMenuShown{0.0f, -610.0f};
constexpr Vec2 kBuyMenuHidden{0.0f, -1400.0f};
// The country panel is 150 high, so it spans -290 to -140 and ends 10 units above the shown item
// panel. Its hidden place has the same y, which makes the glide purely sideways.
constexpr Vec2 kColorMenuShown{0.0f, -215.0f};
constexpr Vec2 kColorMenuHidden{1400.0f, -215.0f};

// A ribbon streaming behind a ball that flies to the right: from the tail (u 0) to the head
// (u 1), widening toward the ball and waving a little. Both faces, so the orbiting camera sees it
// from either side.
std::shared_ptr<const MeshData> ribbonMesh() {
    // Builds two copies of the same strip, one per facing. A strip has 33 columns of 2 vertices,
    // so the mesh ends with 132 vertices and 2 * 32 * 6 = 384 indices.
    auto mesh = std::make_shared<MeshData>();
    mesh->name = "previewRibbon";
    constexpr int kSegments = 32;
    constexpr float kTail = -2.0f, kHead = 0.55f;
    for (int face = 0; face < 2; ++face) {
        const float facing = face == 0 ? -1.0f : 1.0f;
        // Indices count from the start of the whole mesh, so the second strip has to be offset by
        // the vertices already there: base is 0 for the first face and 66 for the second.
        const auto base = static_cast<std::uint32_t>(mesh->vertices.size());
        // The bound is inclusive because 32 segments need 33 columns to close the last one.
        for (int i = 0; i <= kSegments; ++i) {
            const float u = static_cast<float>(i) / kSegments;
            const float x = kTail + (kHead - kTail) * u;
            // The wave is zero at both ends: the sine starts at 0 and the last factor reaches 0 at
            // the head, so the ribbon meets the ball's height exactly. Halfway, at u 0.5, y is
            // about -0.05 and halfWidth is 0.24.
            const float y = 0.18f * std::sin(u * 6.2831853f * 1.2f) * (1.0f - u);
            const float halfWidth = 0.05f + 0.38f * u;
            for (int side = 0; side < 2; ++side) {
                const float v = static_cast<float>(side);
                // Side 0 is the lower edge and side 1 the upper: v - 0.5 gives -0.5 or 0.5, and
                // doubling it makes the offset exactly one halfWidth. The index code below relies
                // on this lower, upper order.
                mesh->vertices.push_back({{x, y + (v - 0.5f) * 2.0f * halfWidth, 0.0f},
                                          {0.0f, 0.0f, facing},
                                          {u, v},
                                          u});
            }
        }
        for (int i = 0; i < kSegments; ++i) {
            // First vertex of the segment's left column. The quad's corners are a and a + 1 on the
            // left, a + 2 and a + 3 on the right; for segment 1 of the second face that is 68 to
            // 71.
            const std::uint32_t a = base + static_cast<std::uint32_t>(i * 2);
            if (face == 0) {
                mesh->indices.insert(mesh->indices.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
            } else {
                // The corner order is reversed against the other face, so the two copies wind in
                // opposite directions just as their normals point in opposite directions.
                mesh->indices.insert(mesh->indices.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
            }
        }
    }
    return mesh;
}

// The five previews of a category, for filling MarketSystem's fields.
struct Previews {
    // Slot k is stored at index k - 1. The countries array stays null except in the result of
    // trailPreviews, and buildPreviews reads it from that result alone.
    std::array<SceneObject*, 5> items{};
    std::array<SceneObject*, 6> countries{};
};

// Creates a child of parent that draws one mesh; the position, rotation and scale are local to
// that parent. Mesh and material are taken by value and moved on, so a caller can pass the same
// shared mesh many times.
SceneObject& model(Scene& scene, std::string name, SceneObject& parent,
                   std::shared_ptr<const MeshData> mesh, Material material, Vec3 position,
                   Vec3 scale, Quat rotation = Quat(1.0f, 0.0f, 0.0f, 0.0f)) {
    SceneObject& o = scene.create(std::move(name), &parent);
    o.setLocalPosition(position);
    o.setLocalRotation(rotation);
    o.setLocalScale(scale);
    o.add<MeshRenderer>(std::move(mesh), std::move(material));
    return o;
}

Previews ballPreviews(Scene& scene, SceneObject& group, const GameAssets& assets) {
    Previews p;
    for (int k = 1; k <= 5; ++k) {
        SceneObject& o = model(scene, "ball" + std::to_string(k), group, assets.ballMesh(),
                               assets.ballMaterial(k), Vec3(0.0f), Vec3(1.8f));
        o.setActive(false);  // the equipped one is shown when the market starts
        p.items[static_cast<std::size_t>(k - 1)] = &o;
    }
    return p;
}

// Builds each trail as a carrier object with a ball and its ribbon beneath it, so switching the
// carrier shows or hides both together. The country argument decides which flag variant of trail 4
// starts switched on.
Previews trailPreviews(Scene& scene, SceneObject& group, const GameAssets& assets, int country) {
    Previews p;
    // One mesh serves all eleven ribbons: four plain trails, the faint one and six flags. They
    // differ in material, not in shape.
    const auto ribbon = ribbonMesh();
    const Vec3 headAt{0.95f, 0.0f, 0.0f};
    // The carrier itself has no renderer. It starts inactive, and the ribbons added to it later
    // are hidden with it whatever their own state is.
    auto trail = [&](std::string name) -> SceneObject& {
        SceneObject& o = scene.create(std::move(name), &group);
        model(scene, o.name() + "Ball", o, assets.ballMesh(), assets.ballMaterial(1), headAt,
              Vec3(0.9f));
        o.setActive(false);
        return o;
    };
    // This order is shared: entry n - 1 goes with flagTexture(n), with the stored country value n,
    // with the assignments in buildPreviews and with the buttons in buildCountryPanel. Reordering
    // one list alone would show the wrong flag.
    static constexpr const char* kCountries[6] = {"trailTr",    "trailUS",    "trailRussia",
                                                  "trailChina", "trailIndia", "trailItaly"};
    for (int k = 1; k <= 5; ++k) {
        SceneObject& o = trail("trail" + std::to_string(k));
        p.items[static_cast<std::size_t>(k - 1)] = &o;
        // Slot 4 is the flag trail and needs several ribbons; the other four slots are finished
        // after one.
        if (k != 4) {
            model(scene, o.name() + "Ribbon", o, ribbon, assets.trailMaterial(k), Vec3(0.0f),
                  Vec3(1.0f));
            continue;
        }
        // The flag trail: a faint ribbon until a country is chosen, and one variant per flag.
        Material faint = assets.trailMaterial(1);
        faint.color = Color{1.0f, 1.0f, 1.0f, 0.25f};
        // The small z offset keeps the faint ribbon out of the flag's plane, since it stays on
        // behind a chosen flag and two surfaces at the same depth would flicker.
        model(scene, "trail4Ghost", o, ribbon, faint, Vec3(0.0f, 0.0f, 0.01f), Vec3(1.0f));
        for (int n = 1; n <= 6; ++n) {
            // A separate copy for each flag, so that replacing the texture leaves the other
            // variants alone.
            Material flag = assets.trailMaterial(4);
            flag.texture = assets.flagTexture(n);
            SceneObject& v =
                model(scene, kCountries[n - 1], o, ribbon, flag, Vec3(0.0f), Vec3(1.0f));
            // At most one variant starts on. A stored value outside 1 to 6, such as 0, matches
            // none and leaves just the faint ribbon.
            v.setActive(n == country);
            p.countries[static_cast<std::size_t>(n - 1)] = &v;
        }
    }
    return p;
}

// Unlike the balls, which share a mesh, each platform slot has a mesh of its own as well as a
// material. All are turned by the same angles, so they present the same side to the camera.
Previews platformPreviews(Scene& scene, SceneObject& group, const GameAssets& assets) {
    Previews p;
    for (int k = 1; k <= 5; ++k) {
        SceneObject& o = model(scene, "platform" + std::to_string(k), group, assets.platformMesh(k),
                               assets.platformMaterial(k), Vec3(0.0f), Vec3(0.8f),
                               eulerDegrees(-115.0f, 20.0f, 0.0f));
        o.setActive(false);
        p.items[static_cast<std::size_t>(k - 1)] = &o;
    }
    return p;
}

// Makes an object with a position and no renderer, for use as a place to move to or as a parent to
// turn. The position is local when a parent is given.
SceneObject& marker(Scene& scene, std::string name, Vec3 position, SceneObject* parent = nullptr) {
    SceneObject& o = scene.create(std::move(name), parent);
    o.setLocalPosition(position);
    return o;
}

// One sliding list of five item buttons, parked at the top. Each button carries a small swatch
// of its item above the name.
using Operation = void (MarketSystem::*)();
// Builds the buttons for slots 1 to 5 of a category. The operation text plus the slot number names
// each button and is the stem for the names of its parts, while ops[slot - 1] is the method it
// calls, so ops has to be in slot order.
SceneObject& itemList(UiKit& ui, SceneObject& parent, std::string name, ItemCategory category,
                      std::string_view operation, const std::array<Operation, 5>& ops,
                      MarketSystem& market, const GameAssets& assets) {
    SceneObject& list = ui.panel(parent, std::move(name), kListUp, {1020.0f, 250.0f});
    for (int slot = 1; slot <= 5; ++slot) {
        const CatalogueItem& item = MarketCatalogue::item(category, slot);
        const std::string id = std::string(operation) + std::to_string(slot);
        // Centres run from -400 to 400 in steps of 200; at 184 wide the buttons leave gaps of 16,
        // and the outer edges at 492 fit the panel's half width of 510. The callback copies its
        // method pointer, because ops is a temporary that is gone by the time of a click.
        Button& b =
            ui.button(list, id, textOf(item.name),
                      {-400.0f + 200.0f * static_cast<float>(slot - 1), 0.0f}, {184.0f, 210.0f},
                      [&market, op = ops[static_cast<std::size_t>(slot - 1)]] { (market.*op)(); });
        // The caption is narrowed and lowered to leave room for the swatch above it and the price
        // line below it on the same button.
        Label* caption = UiKit::captionOf(b);
        caption->fontSize = 26.0f;
        caption->size = {170.0f, 60.0f};
        caption->object().setLocalPosition({0.0f, -18.0f, 0.0f});
        // Balls and platforms are shown by their emission colour, in a circle and a rounded bar. A
        // trail is recognised by its pattern, so its texture is used instead.
        switch (category) {
            case ItemCategory::Ball:
                ui.image(b.object(), id + "Swatch", {0.0f, 55.0f}, {76.0f, 76.0f},
                         assets.ballMaterial(slot).emission, Image::Shape::Circle);
                break;
            case ItemCategory::Trail:
                ui.image(b.object(), id + "Swatch", {0.0f, 55.0f}, {140.0f, 40.0f},
                         Color{1, 1, 1, 1})
                    .sprite = assets.trailMaterial(slot).texture;
                break;
            case ItemCategory::Platform:
                ui.image(b.object(), id + "Swatch", {0.0f, 55.0f}, {140.0f, 46.0f},
                         assets.platformMaterial(slot).emission)
                    .cornerRadius = 10.0f;
                break;
        }
        // The price under the name, and the mark of the item equipped (which is the one owned).
        ui.crystalIcon(b.object(), id + "Crystal", {-42.0f, -74.0f}, 30.0f);
        ui.label(b.object(), id + "Price", std::to_string(item.price), {28.0f, -74.0f},
                 {100.0f, 36.0f}, 28.0f, P::gold, true, Label::Align::Left)
            .wrap = false;
        auto& owned = b.object().add<ChoiceMark>();
        // Key and value together say what this mark stands for: the category's stored choice being
        // this slot. The slot number has to be the same one the store holds.
        owned.key = MarketCatalogue::key(category);
        owned.value = slot;
        owned.mark = &ui.chosenMark(b.object(), id + "Mark", b.size);
        owned.mark->setActive(false);
    }
    return list;
}
// The camera rotor and its two places: the view state moves it between them, the orbit and the
// drag turn it. Named as the menu camera's rotor is found.
struct CameraRig {
    // The members are references, so a rig can't exist without its objects. The scene owns them,
    // which lets the rig itself be a short-lived local.
    SceneObject& defaultPos;
    SceneObject& marketPos;
    SceneObject& rotor;
};

// The rotor starts at the same place as defaultPos, so the scene opens in the resting view with no
// glide.
CameraRig buildCameraRig(Scene& scene) {
    SceneObject& defaultPos = marker(scene, "defaultPos", kRestPos);
    SceneObject& marketPos = marker(scene, "marketPos", kListPos);
    SceneObject& rotor = marker(scene, names::kCamRotor, kRestPos);
    rotor.add<RotCam>().speed = 12.0f;
    // This component gets the same rotor as RotCam above, so both act on one object and the camera
    // follows either.
    scene.create("ExamineBall").add<ExamineBall>().camRotator = &rotor;
    // As a child of the rotor, the camera circles the rotor's centre when the rotor turns, keeping
    // its distance of 6.5 behind and 1.0 above.
    SceneObject& camera = marker(scene, "Main Camera", {0.0f, 1.0f, -6.5f}, &rotor);
    // The pitch fits the offset: the arctangent of 1.0 / 6.5 is about 8.7 degrees, which aims the
    // view at the rotor's centre. Change the offset and the angle together.
    camera.setLocalRotation(eulerDegrees(8.7f, 0.0f, 0.0f));
    camera.add<Camera>().fieldOfView = 60.0f;
    return {defaultPos, marketPos, rotor};
}

// Previews stand at the origin, one group per category; the ball group shows first.
void buildPreviews(Scene& scene, const GameAssets& assets, MarketSystem& m) {
    SceneObject& balls = scene.create("balls");
    SceneObject& trails = scene.create("trails");
    SceneObject& platforms = scene.create("platforms");
    // Visibility has two levels: a group is switched for its category and a preview inside it for
    // its slot. A preview is seen when both are on.
    trails.setActive(false);
    platforms.setActive(false);
    const Previews b = ballPreviews(scene, balls, assets);
    const Previews t =
        trailPreviews(scene, trails, assets, read(scene.game().store(), kTrailCountry));
    const Previews p = platformPreviews(scene, platforms, assets);
    // A glowing pedestal under every preview.
    SceneObject& pedestal = marker(scene, "Pedestal", {0.0f, -1.45f, 0.0f});
    // The pedestal belongs to none of the three groups, so switching category leaves it in place.
    // Its material is fixed to platform 1, whatever is equipped.
    pedestal.setLocalScale({2.6f, 0.2f, 2.6f});
    pedestal.add<MeshRenderer>(assets.cubeMesh(), assets.platformMaterial(1));

    m.balls = &balls;
    m.trails = &trails;
    m.platforms = &platforms;
    // Each std::tie is a tuple of references, so the assignment copies the pointers one by one in
    // the order written: items[0] goes to ball1, and so on. The local Previews can then be
    // dropped, as the scene keeps the objects.
    std::tie(m.ball1, m.ball2, m.ball3, m.ball4, m.ball5) =
        std::tie(b.items[0], b.items[1], b.items[2], b.items[3], b.items[4]);
    std::tie(m.trail1, m.trail2, m.trail3, m.trail4, m.trail5) =
        std::tie(t.items[0], t.items[1], t.items[2], t.items[3], t.items[4]);
    std::tie(m.trailTr, m.trailUS, m.trailRussia, m.trailChina, m.trailIndia, m.trailItaly) =
        std::tie(t.countries[0], t.countries[1], t.countries[2], t.countries[3], t.countries[4],
                 t.countries[5]);
    std::tie(m.platform1, m.platform2, m.platform3, m.platform4, m.platform5) =
        std::tie(p.items[0], p.items[1], p.items[2], p.items[3], p.items[4]);
}

// The captions and the operations are matched by index, so both tables must keep the same order.
// Centres at -345, 0 and 345 with a width of 330 leave gaps of 15.
void buildTabs(UiKit& ui, SceneObject& gui, MarketSystem& m) {
    SceneObject& tabs = ui.holder(gui, "Tabs", {0.0f, 715.0f});
    const std::array<std::pair<const char*, MarketText>, 3> tabCaptions = {{
        {names::kBallTab, {"BALLS", "TOPLAR"}},
        {names::kTrailTab, {"TRAILS", "İZLER"}},
        {names::kPlatformTab, {"PLATFORMS", "PLATFORMLAR"}},
    }};
    const std::array<Operation, 3> tabOps = {&MarketSystem::ballClick, &MarketSystem::trailClick,
                                             &MarketSystem::platformsClick};
    for (std::size_t i = 0; i < 3; ++i) {
        Button& tab = ui.button(tabs, tabCaptions[i].first, textOf(tabCaptions[i].second),
                                {-345.0f + 345.0f * static_cast<float>(i), 0.0f}, {330.0f, 110.0f},
                                [&m, op = tabOps[i]] { (m.*op)(); });
        UiKit::captionOf(tab)->fontSize = 42.0f;
    }
}

// Where the menus glide to (canvas units), and the three item lists.
void buildItemLists(UiKit& ui, SceneObject& gui, const GameAssets& assets, MarketSystem& m) {
    // These places are siblings of the menus under gui, so their local positions can be compared
    // directly. Each is made from the same constant as the menu's own start or target, which keeps
    // the two in step.
    m.upPos = &ui.holder(gui, "upPos", kListUp);
    m.downPos = &ui.holder(gui, "downPos", kListDown);
    m.buyMenuDef = &ui.holder(gui, "buyMenuDef", kBuyMenuShown);
    m.buyMenuHide = &ui.holder(gui, "buyMenuHide", kBuyMenuHidden);
    m.colorMenuDef = &ui.holder(gui, "colorMenuDef", kColorMenuShown);
    m.colorMenuHide = &ui.holder(gui, "colorMenuHide", kColorMenuHidden);

    // The position of a method in the braces decides its slot, so selectBall1 has to come first.
    // The same holds for the two lists below.
    m.ballMenu = &itemList(
        ui, gui, "ballMenu", ItemCategory::Ball, names::kSelectBall,
        {&MarketSystem::selectBall1, &MarketSystem::selectBall2, &MarketSystem::selectBall3,
         &MarketSystem::selectBall4, &MarketSystem::selectBall5},
        m, assets);
    m.particleMenu = &itemList(
        ui, gui, "particleMenu", ItemCategory::Trail, names::kSelectTrail,
        {&MarketSystem::selectTrails1, &MarketSystem::selectTrails2, &MarketSystem::selectTrails3,
         &MarketSystem::selectTrails4, &MarketSystem::selectTrails5},
        m, assets);
    m.platformMenu =
        &itemList(ui, gui, "platformMenu", ItemCategory::Platform, names::kSelectPlatform,
                  {&MarketSystem::selectPlatforms1, &MarketSystem::selectPlatforms2,
                   &MarketSystem::selectPlatforms3, &MarketSystem::selectPlatforms4,
                   &MarketSystem::selectPlatforms5},
                  m, assets);
}

// The country panel: one flag button per country.
void buildCountryPanel(UiKit& ui, SceneObject& gui, const GameAssets& assets, MarketSystem& m) {
    // The panel starts at its hidden place, with its centre at x 1400 and its left edge at 890.
    SceneObject& colorMenu = ui.panel(gui, "colorMenu", kColorMenuHidden, {1020.0f, 150.0f});
    const std::array<std::pair<const char*, MarketText>, 6> countries = {{
        {"TrailTurkey", {"Turkey", "Türkiye"}},
        {"TrailUSA", {"USA", "ABD"}},
        {"TrailRussia", {"Russia", "Rusya"}},
        {"TrailChina", {"China", "Çin"}},
        {"TrailIndia", {"India", "Hindistan"}},
        {"TrailItaly", {"Italy", "İtalya"}},
    }};
    const std::array<Operation, 6> countryOps = {
        &MarketSystem::TrailTurkey, &MarketSystem::TrailUSA,   &MarketSystem::TrailRussia,
        &MarketSystem::TrailChina,  &MarketSystem::TrailIndia, &MarketSystem::TrailItaly};
    // Six buttons stand 170 apart, from -425 to 425. At 156 wide they leave gaps of 14 and reach
    // 503, just inside the panel's half width of 510.
    for (std::size_t i = 0; i < 6; ++i) {
        Button& flag = ui.button(colorMenu, countries[i].first, textOf(countries[i].second),
                                 {-425.0f + 170.0f * static_cast<float>(i), 0.0f}, {156.0f, 128.0f},
                                 [&m, op = countryOps[i]] { (m.*op)(); });
        Label* caption = UiKit::captionOf(flag);
        caption->fontSize = 26.0f;
        caption->object().setLocalPosition({0.0f, -42.0f, 0.0f});
        Image& picture =
            ui.image(flag.object(), std::string(countries[i].first) + "Flag", {0.0f, 14.0f},
                     {112.0f, 66.0f}, Color{1, 1, 1, 1}, Image::Shape::RoundedRect);
        picture.cornerRadius = 8.0f;
        // The loop counts from 0 and the flags from 1, hence the + 1 here and in the stored value
        // below.
        picture.sprite = assets.flagTexture(static_cast<int>(i) + 1);
        // The chosen flag, whether or not the flag trail is equipped.
        auto& chosen = flag.object().add<ChoiceMark>();
        // This is the key buildPreviews reads to pick the flag variant at the start, so the mark
        // and the preview go by the same stored number.
        chosen.key = kTrailCountry;
        chosen.value = static_cast<int>(i) + 1;
        chosen.mark =
            &ui.chosenMark(flag.object(), std::string(countries[i].first) + "Mark", flag.size);
        chosen.mark->setActive(false);
    }
    m.colorMenu = &colorMenu;
}

// The item panel: the shown item's name, description and price, with the buy and watch
// buttons; its sounds go on the market's own object.
SceneObject& buildItemPanel(UiKit& ui, SceneObject& gui, const GameAssets& assets,
                            SceneObject& market, MarketSystem& m) {
    SceneObject& buyMenu = ui.panel(gui, "buyMenu", kBuyMenuHidden, {1020.0f, 620.0f});
    ui.image(buyMenu, "buyMenuEdge", {0.0f, 300.0f}, {960.0f, 6.0f}, P::accent, Image::Shape::Rect);
    // Subject, description and price are created empty. MarketSystem gets pointers to the labels,
    // so their text can change with the shown item without rebuilding the panel.
    m.subject =
        &ui.label(buyMenu, "subject", "", {0.0f, 235.0f}, {960.0f, 80.0f}, 60.0f, P::accent, true);
    m.desc = &ui.label(buyMenu, "desc", "", {0.0f, 85.0f}, {940.0f, 210.0f}, 38.0f, P::text);
    m.price =
        &ui.label(buyMenu, "price", "", {0.0f, -55.0f}, {940.0f, 70.0f}, 50.0f, P::gold, true);
    // Too few crystals: the price shakes and the refusal sounds; a purchase chimes.
    m.price->object().add<Shake>();
    // Both sounds are components of the same type on one object, so the stored pointers are what
    // tells them apart.
    m.purchaseSound = &market.add<SoundSource>(assets.sound(GameAssets::Sound::Purchase));
    m.refusalSound = &market.add<SoundSource>(assets.sound(GameAssets::Sound::Refusal));
    Button& buy = ui.button(
        buyMenu, names::kBuy, textOf(MarketCatalogue::kBuy), {-250.0f, -200.0f}, {450.0f, 130.0f},
        [&m] { m.buySystem(); }, "buyButtonTxt");
    // The click handler is left empty here because the AdmobShop it needs is created later, in
    // buildAds, which attaches the handler.
    Button& watch = ui.button(buyMenu, names::kWatchAd, textOf(MarketCatalogue::kWatchAd),
                              {250.0f, -200.0f}, {450.0f, 130.0f}, {}, "watchButtonTxt");
    watch.normalColor = Color::rgba8(40, 16, 70, 230);
    m.buyButton = &buy;
    m.watchButton = &watch;
    m.buyButtonTxt = UiKit::captionOf(buy);
    m.watchButtonTxt = UiKit::captionOf(watch);
    m.buyButtonTxt->fontSize = 42.0f;
    m.watchButtonTxt->fontSize = 42.0f;
    m.buyMenu = &buyMenu;
    // Too few crystals for the shown item: said just above the panel, under the preview.
    m.refusal = &ui.toast(buyMenu, "notEnough",
                          textOf(MarketText{"Not enough crystals", "Yeterli kristal yok"}),
                          {0.0f, 370.0f}, {800.0f, 90.0f});
    return buyMenu;
}

// Rewarded videos pay for the shown item; the watch button starts them.
void buildAds(Scene& scene, UiKit& ui, SceneObject& buyMenu, const MarketSystem& m) {
    // Has to run after buildItemPanel: it copies the label, button and sound pointers out of m,
    // and the last line goes through m.watchButton. MarketSystem and AdmobShop then work on the
    // same controls.
    auto& ads = scene.create("AdmobShop").add<AdmobShop>(scene.game().config().adUnitId);
    ads.subject = m.subject;
    ads.buyButton = m.buyButton;
    ads.buyButtonTxt = m.buyButtonTxt;
    ads.watchButton = m.watchButton;
    ads.watchButtonTxt = m.watchButtonTxt;
    // A video's reward uses the same sound as a purchase with crystals.
    ads.rewardSound = m.purchaseSound;
    ads.noVideo =
        &ui.toast(buyMenu, "noVideo", textOf(MarketText{"No video right now", "Şu an video yok"}),
                  {0.0f, 370.0f}, {800.0f, 90.0f});
    // The lambda refers to the component on the AdmobShop object and not to a local, so it stays
    // usable after this function returns, for as long as that object lives.
    m.watchButton->onClick([&ads] { ads.WatchAd(); });
}
}  // namespace

void buildMarketScene(Scene& scene, const GameAssets& assets) {
    // The kit and the chrome are locals that end with this function. Click handlers written here
    // therefore capture the MarketSystem or AdmobShop component and never these two.
    UiKit ui(scene, assets);
    ShopChrome chrome(scene, ui);
    chrome.stage(assets);
    const CameraRig rig = buildCameraRig(scene);

    SceneObject& market = scene.create("MarketSystem");
    // Button callbacks and builders keep a reference to this component, so it must stay at its
    // address even when buildItemPanel adds sound sources to the same object.
    auto& m = market.add<MarketSystem>();
    buildPreviews(scene, assets, m);
    m.defaultPos = &rig.defaultPos;
    m.marketPos = &rig.marketPos;
    m.camRotor = &rig.rotor;

    // The screen.
    SceneObject& gui = chrome.gui();
    chrome.topBar(textOf(MarketText{"MARKET", "MAĞAZA"}));
    buildTabs(ui, gui, m);
    buildItemLists(ui, gui, assets, m);
    buildCountryPanel(ui, gui, assets, m);
    // The panel is returned so that buildAds can hang its own message on it, at the same spot as
    // the one about too few crystals.
    SceneObject& buyMenu = buildItemPanel(ui, gui, assets, market, m);
    buildAds(scene, ui, buyMenu, m);

    chrome.tutorial(
        {0.0f, 80.0f}, textOf(MarketText{"MARKET", "MAĞAZA"}),
        textOf(MarketText{"Pick a category, choose an item and buy it with crystals. The "
                          "cheaper ones can also be won by watching an ad.",
                          "Bir kategori seç, bir eşya seç ve kristallerle satın al. Ucuz "
                          "olanları reklam izleyerek de kazanabilirsin."}));
    chrome.cover();
}

}  // namespace ch
