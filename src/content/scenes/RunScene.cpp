#include "content/scenes/RunScene.h"

#include <algorithm>

#include "content/UiKit.h"
#include "content/assets/GameAssets.h"
#include "content/assets/ProceduralTextures.h"
#include "content/behaviours/FollowTarget.h"
#include "content/behaviours/TokenSweeper.h"
#include "content/scenes/BoardTabs.h"
#include "content/scenes/CourseTemplates.h"
#include "game/SceneNames.h"
#include "game/course/CourseGeometry.h"
#include "game/course/CreatePlatform.h"
#include "game/course/DestroyPlatform.h"
#include "game/course/PlatformFind.h"
#include "game/leaderboard/WhenStart.h"
#include "game/market/AdmobShop.h"
#include "game/menus/SceneMusic.h"
#include "game/menus/Toast.h"
#include "game/run/DragHint.h"
#include "game/run/Player.h"
#include "game/run/RotatingMil.h"
#include "game/run/RunCheer.h"
#include "game/settings/PauseSettingRows.h"
#include "platform/Camera.h"
#include "platform/Collider.h"
#include "platform/Game.h"
#include "platform/Light.h"
#include "platform/MeshRenderer.h"
#include "platform/PanelGroup.h"
#include "platform/ParticleEffect.h"
#include "platform/RenderSettings.h"
#include "platform/RigidBody.h"
#include "platform/RunRecords.h"
#include "platform/Scene.h"
#include "platform/SoundSource.h"
#include "platform/TrailRenderer.h"

namespace ch {

namespace {
constexpr float kColumnY = CourseGeometry::kColumnY;

// Canvas x of the three anchors. The end-of-run panels come in from the right and leave to the
// left; whether a panel has arrived is told by its x alone, so the anchors differ in x.
constexpr float kHideX = -1200.0f;
constexpr float kParkX = 1200.0f;

SceneObject& follower(Scene& scene, std::string name, SceneObject& ball, Vec3 position,
                      float zOffset) {
    SceneObject& o = scene.create(std::move(name));
    o.setPosition(position);
    auto& f = o.add<FollowTarget>();
    f.target = &ball;
    f.zOffset = zOffset;
    return o;
}

SceneObject& loseVolume(Scene& scene, std::string name, SceneObject& ball, Vec3 position,
                        Vec3 halfExtents, bool trigger) {
    SceneObject& o = follower(scene, std::move(name), ball, position, 0.0f);
    o.setTag("lose");
    o.add<Collider>(Collider::boxShape(halfExtents, trigger));
    return o;
}

// The texts of the run in both languages; the labels follow the display language.
struct RunTexts {
    UiKit::Text tapToStart{"TAP TO START", "BAŞLAMAK İÇİN DOKUN"};
    UiKit::Text dragHint{"Drag sideways to turn the column", "Sütunu çevirmek için yana kaydır"};
    UiKit::Text score{"SCORE: 0", "SKOR: 0"};
    UiKit::Text gameOver{"GAME OVER", "OYUN BİTTİ"};
    UiKit::Text topFive{"TOP 5", "İLK 5"};
    UiKit::Text todaysFive{"TODAY'S TOP 5", "BUGÜN İLK 5"};
    UiKit::Text watchBest{"WATCH YOUR BEST", "REKORUNU İZLE"};
    UiKit::Text offer{"SECOND CHANCE?", "İKİNCİ ŞANS?"};
    UiKit::Text watchAd{"WATCH AD TO CONTINUE", "DEVAM İÇİN REKLAM İZLE"};
    UiKit::Text skip{"SKIP", "GEÇ"};
    UiKit::Text runOver{"RUN OVER", "OYUN SONA ERDİ"};
    UiKit::Text backToMenu{"Back to the menu...", "Ana menüye dönülüyor..."};
    UiKit::Text newBest{"NEW BEST", "YENİ REKOR"};
    UiKit::Text playAgain{"PLAY AGAIN", "TEKRAR OYNA"};
};

// The ball with its models and sounds. The ball controller goes on it first of all behaviours,
// so that its creation step hands the equipped skin to the course generator before the first
// stretch is laid.
Player& buildBall(Scene& scene, const GameAssets& assets, RunParts& parts) {
    SceneObject& ball = scene.create(names::kBall);
    Player& player = ball.add<Player>();
    // The ball hangs still (kinematic) until the run begins.
    ball.add<RigidBody>().setKinematic(true);
    ball.add<Collider>(Collider::sphereShape(GameAssets::kBallRadius));
    for (int k = 1; k <= kItemSlots; ++k) {
        SceneObject& model = scene.create("ball" + std::to_string(k), &ball);
        model.add<MeshRenderer>(assets.ballMesh(), assets.ballMaterial(k));
        model.setActive(false);
        parts.balls[static_cast<std::size_t>(k - 1)] = &model;
    }
    parts.fallingGround = &scene.create("fallingGround", &ball)
                               .add<SoundSource>(assets.sound(GameAssets::Sound::Hop), 0.8f);
    parts.tokenPickup = &scene.create("tokenPickup", &ball)
                             .add<SoundSource>(assets.sound(GameAssets::Sound::Pickup));
    parts.crystalTick = &scene.create("crystalTick", &ball)
                             .add<SoundSource>(assets.sound(GameAssets::Sound::Crystal), 0.7f);
    parts.loseSound =
        &scene.create("loseSound", &ball).add<SoundSource>(assets.sound(GameAssets::Sound::Loss));
    return player;
}

// The trails follow the ball from a holder of their own; each is a ribbon, all off until the
// creation step shows the equipped one.
void buildTrails(Scene& scene, const GameAssets& assets, RunParts& parts) {
    SceneObject& holder = scene.create("trails");
    parts.trails = &holder;
    auto trail = [&](const char* name, int kind, int country) {
        SceneObject& o = scene.create(name, &holder);
        auto& ribbon = o.add<TrailRenderer>();
        ribbon.material = assets.trailMaterial(kind);
        if (country > 0) {
            ribbon.material.texture = assets.flagTexture(country);
        }
        ribbon.startWidth = 0.7f;
        ribbon.time = 0.5f;
        o.setActive(false);
        return &o;
    };
    parts.trailModels[0] = trail("trail1", 1, 0);
    parts.trailModels[1] = trail("trail2", 2, 0);
    parts.trailModels[2] = trail("trail3", 3, 0);
    const char* const flags[6] = {"trailTr",    "trailUS",    "trailRussia",
                                  "trailChina", "trailIndia", "trailItaly"};
    for (int country = 1; country <= 6; ++country) {
        parts.flagTrails[static_cast<std::size_t>(country - 1)] =
            trail(flags[country - 1], kFlagTrail, country);
    }
    parts.trailModels[4] = trail("trail5", 5, 0);
}

void buildCourse(Scene& scene, const GameAssets& assets, const CourseTemplates& templates,
                 SceneObject& ball, RunParts& parts) {
    SceneObject& column = scene.create(names::kColumn);
    column.setPosition({0.0f, kColumnY, 0.0f});
    column.add<RotatingMil>();

    SceneObject& generatorObject = scene.create(names::kCourse);
    auto& generator = generatorObject.add<CreatePlatform>();
    generator.template1 = &templates.platform(1);
    generator.template2 = &templates.platform(2);
    generator.template3 = &templates.platform(3);
    generator.template4 = &templates.platform(4);
    generator.template5 = &templates.platform(5);
    generator.jetpackP = &templates.token(GameAssets::Token::Jetpack);
    generator.doublejumpP = &templates.token(GameAssets::Token::DoubleJump);
    generator.x2speedP = &templates.token(GameAssets::Token::X2Score);
    generator.platformRotator = &column;

    // The column's core: round, so it looks the same however the column stands; it travels with
    // the ball instead of turning.
    SceneObject& core = follower(scene, "ColumnCore", ball, {0.0f, kColumnY, 0.0f}, 60.0f);
    SceneObject& coreModel = scene.create("ColumnCoreModel", &core);
    coreModel.setLocalScale({1.0f, 1.0f, 160.0f});
    coreModel.add<MeshRenderer>(assets.columnMesh(), assets.columnMaterial());

    // Passed platforms leave the scene once they are out of the camera's view: a platform is
    // caught when it stands 7 behind the ball, its front edge then well below the lower edge of
    // the picture. The volume spans the whole ring of sides; nothing ahead of the ball reaches it.
    SceneObject& destroy = follower(scene, "DestroyPlatform", ball, {0.0f, kColumnY, 0.0f}, -20.0f);
    destroy.add<Collider>(Collider::boxShape({8.0f, 8.0f, 11.4f}, true));
    destroy.add<DestroyPlatform>();
    // Along the column's line, where no platform of the course ever comes (their inner faces
    // stand 1.89 from it), only the respawn platform can lie: right behind the ball it loses
    // its collider, so it is never caught by the volume above and stays for the next resume.
    SceneObject& find = follower(scene, "PlatformFind", ball, {0.0f, kColumnY, 0.0f}, -6.3f);
    find.add<Collider>(Collider::boxShape({1.2f, 1.2f, 3.7f}, true));
    find.add<PlatformFind>();
    auto& sweeper = destroy.add<TokenSweeper>();
    sweeper.column = &column;
    sweeper.ball = &ball;

    // The loss zone. A ball that misses its platform drops into the column between the sides:
    // it crosses the trigger volume first and then comes to rest on the core's top. A ball
    // thrown off the column meets the same pair far below.
    loseVolume(scene, names::kLoseZone, ball, {0.0f, -1.3f, 0.0f}, {1.25f, 0.3f, 30.0f}, true);
    loseVolume(scene, names::kLoseCore, ball, {0.0f, kColumnY, 0.0f}, {1.2f, 1.2f, 30.0f}, false);
    loseVolume(scene, "LoseFloor", ball, {0.0f, -12.0f, 0.0f}, {40.0f, 1.0f, 60.0f}, true);
    loseVolume(scene, "LoseFloorBody", ball, {0.0f, -14.0f, 0.0f}, {40.0f, 1.0f, 60.0f}, false);

    // The platform a resumed run stands on; parked far below until then.
    SceneObject& respawn = scene.create(names::kRespawnPlatform);
    respawn.setTag("ground");
    respawn.setPose({0.0f, -100.0f, 0.0f}, eulerDegrees(-90.0f, 90.0f, 0.0f));
    respawn.add<Collider>(Collider::boxShape(GameAssets::kPlatformHalfExtents));
    respawn.add<MeshRenderer>(assets.platformMesh(1), assets.platformMaterial(1));
    parts.respawnPlatform = &respawn;
}

void buildWorldDressing(Scene& scene, const GameAssets& assets, RunParts& parts) {
    parts.hedef = &scene.create(names::kTarget);

    SceneObject& jetpack = scene.create("realJetpack");
    jetpack.add<MeshRenderer>(assets.jetpackMesh(), assets.jetpackMaterial());
    jetpack.setActive(false);
    parts.realJetpack = &jetpack;

    auto& burst = scene.create("partic").add<ParticleEffect>();
    burst.style = ParticleEffect::Style::Burst;
    burst.color = Color::rgba8(0, 230, 255);
    parts.partic = &burst;
    auto& puff = scene.create("particGround").add<ParticleEffect>();
    puff.style = ParticleEffect::Style::Puff;
    puff.color = Color::rgba8(200, 220, 255, 200);
    puff.count = 16;
    puff.speed = 1.5f;
    parts.particGround = &puff;

    parts.skies = {&assets.sky(0), &assets.sky(1), &assets.sky(2)};

    // The camera rig stands at (0, ball y / 5, ball z); the camera looks down the course.
    SceneObject& rig = scene.create("camRot");
    SceneObject& camera = scene.create("Main Camera", &rig);
    camera.setLocalPosition({0.0f, 3.5f, -8.5f});
    camera.setLocalRotation(eulerDegrees(13.6f, 0.0f, 0.0f));
    camera.add<Camera>();
    parts.camRot = &rig;

    SceneObject& sun = scene.create("Directional Light");
    sun.setRotation(eulerDegrees(50.0f, -30.0f, 0.0f));
    sun.add<Light>();
}

// Glowing unlit light, whose alpha the cheer fades.
Material glowMaterial(Color color) {
    Material m;
    m.color = color;
    m.emission = color;
    m.emissionFill = 1.0f;
    m.unlit = true;
    m.transparent = true;
    return m;
}

// A show-only frame of four glowing bars round a rectangle of half extents `half` in the x-y
// plane of its object, `width` wide and `depth` deep along z, at `z`.
SceneObject& glowFrame(Scene& scene, const std::string& name, SceneObject* parent,
                       const GameAssets& assets, Vec2 half, float width, float depth, float z,
                       Color color) {
    SceneObject& frame = scene.create(name, parent);
    frame.setShowOnly(true);
    const struct {
        Vec2 at;
        Vec2 size;
    } bars[4] = {
        {{0.0f, half.y}, {2.0f * half.x + width, width}},
        {{0.0f, -half.y}, {2.0f * half.x + width, width}},
        {{-half.x, 0.0f}, {width, 2.0f * half.y - width}},
        {{half.x, 0.0f}, {width, 2.0f * half.y - width}},
    };
    for (int i = 0; i < 4; ++i) {
        const auto& b = bars[i];
        SceneObject& bar = scene.create(name + "Bar" + std::to_string(i + 1), &frame);
        bar.setLocalPosition({b.at.x, b.at.y, z});
        bar.setLocalScale({b.size.x, b.size.y, depth});
        bar.add<MeshRenderer>(assets.cubeMesh(), glowMaterial(color));
    }
    return frame;
}

// What the run shows a player who plays well (RunCheer), all of it show-only: a landing's flash
// round its platform, the best score's line round the column, the praise and NEW BEST over the
// run on a canvas beneath the run's own, and the final card's NEW BEST beating.
void buildCheer(Scene& scene, const GameAssets& assets, UiKit& kit, Player& player,
                const RunParts& parts) {
    using P = UiKit::Palette;
    SceneObject* column = scene.find(names::kColumn);
    auto& cheer = scene.create("RunCheer").add<RunCheer>();
    cheer.object().setShowOnly(true);
    cheer.player = &player;
    cheer.column = column;

    const Color flash = Color::rgba8(90, 240, 255);
    const Vec3 platform = GameAssets::kPlatformHalfExtents;
    SceneObject& landing =
        glowFrame(scene, "landingFlash", nullptr, assets, {platform.x + 0.1f, platform.y + 0.1f},
                  0.09f, 0.05f, platform.z + 0.03f, flash);
    cheer.landingFlash = &landing;
    auto& sparks = landing.add<ParticleEffect>();
    sparks.style = ParticleEffect::Style::Burst;
    sparks.color = flash;
    sparks.count = 30;
    sparks.speed = 5.0f;
    sparks.lifetime = 0.45f;
    sparks.size = 0.2f;
    cheer.landingSparks = &sparks;

    // Just outside the platforms' outer faces (2.16 from the column's line).
    const Color gold = Color::rgba8(255, 205, 50);
    cheer.bestLine =
        &glowFrame(scene, "bestLine", nullptr, assets, {2.24f, 2.24f}, 0.12f, 0.16f, 0.0f, gold);
    SceneObject& burst = scene.create("bestSparks");
    burst.setShowOnly(true);
    auto& bestSparks = burst.add<ParticleEffect>();
    bestSparks.style = ParticleEffect::Style::Burst;
    bestSparks.color = gold;
    bestSparks.count = 60;
    bestSparks.speed = 7.0f;
    bestSparks.lifetime = 0.8f;
    bestSparks.size = 0.25f;
    cheer.bestSparks = &bestSparks;

    SceneObject& canvas = kit.canvas("CheerCanvas", -1);
    canvas.setShowOnly(true);
    SceneObject& praise = kit.holder(canvas, "praise", {0.0f, 480.0f});
    cheer.praise = &praise.add<PanelGroup>(0.0f, false);
    cheer.praise->blocksRaycasts = false;
    cheer.praiseWord = &kit.label(praise, "praiseWord", "", {0.0f, 40.0f}, {1040.0f, 150.0f},
                                  120.0f, P::gold, true);
    cheer.praiseCount = &kit.label(praise, "praiseCount", "", {0.0f, -75.0f}, {900.0f, 70.0f},
                                   54.0f, P::text, true);
    // Under the ball, over the course already passed: the way ahead stays in sight.
    SceneObject& banner = kit.holder(canvas, "newBestBanner", {0.0f, -220.0f});
    cheer.newBest = &banner.add<PanelGroup>(0.0f, false);
    cheer.newBest->blocksRaycasts = false;
    cheer.newBestWord = &kit.label(banner, "newBestWord", "", {0.0f, 0.0f}, {1060.0f, 190.0f},
                                   150.0f, P::gold, true);
    for (Label* l : {cheer.praiseWord, cheer.praiseCount, cheer.newBestWord}) {
        l->wrap = false;
        l->outline = true;
    }
    cheer.finalNewBest = parts.newBestMark != nullptr ? parts.newBestMark->get<Label>() : nullptr;
}

// A round badge with a short caption, for the power-up icons.
SceneObject& badge(UiKit& kit, SceneObject& parent, std::string name, const char* caption,
                   Vec2 position, Color color) {
    Image& disc =
        kit.image(parent, std::move(name), position, {96.0f, 96.0f}, color, Image::Shape::Circle);
    SceneObject& o = disc.object();
    kit.label(o, o.name() + "Txt", caption, {0.0f, 0.0f}, {96.0f, 60.0f}, 40.0f,
              UiKit::Palette::cover, true);
    return o;
}

// The pause button: two bars on a round button; the back key presses it too.
void pauseButton(UiKit& kit, SceneObject& parent, Vec2 position, Player& player) {
    Button& pause = kit.button(parent, names::kPause, "", position, {96.0f, 96.0f},
                               [&player] { player.pauseRun(); });
    pause.cornerRadius = 48.0f;
    for (float x : {-13.0f, 13.0f}) {
        kit.image(pause.object(), x < 0.0f ? "pauseBarL" : "pauseBarR", {x, 0.0f}, {14.0f, 42.0f},
                  UiKit::Palette::text)
            .cornerRadius = 4.0f;
    }
    UiKit::backKey(pause);
}

void buildInRunDisplay(UiKit& kit, SceneObject& canvas, const RunTexts& t, RunParts& parts,
                       Player& player) {
    SceneObject& main = kit.holder(canvas, "mainPanelGUI", {0.0f, 0.0f});
    parts.mainPanel = &main.add<PanelGroup>(0.0f, true);
    parts.mainPanelGUI = &main;

    SceneObject& top = kit.panel(main, "topPanel", {0.0f, 850.0f}, {1000.0f, 150.0f});
    pauseButton(kit, top, {-430.0f, 0.0f}, player);
    parts.scoreTxt = &kit.label(top, "scoreTxt", t.score, {-60.0f, 0.0f}, {600.0f, 90.0f}, 64.0f,
                                UiKit::Palette::text, true, Label::Align::Left);
    kit.crystalIcon(top, "moneyIcon", {275.0f, 0.0f}, 58.0f);
    // Read back as a number at the payment, so it starts as one.
    parts.moneyTxt = &kit.label(top, "moneyTxt", "0", {390.0f, 0.0f}, {160.0f, 90.0f}, 64.0f,
                                UiKit::Palette::gold, true, Label::Align::Left);

    // The power-up bar with its two icon slots.
    SceneObject& bar = kit.holder(main, "destroySlider", {0.0f, 700.0f});
    // Empty until a pickup sets its length.
    Slider& slider = kit.slider(bar, "sldr", {80.0f, 0.0f}, {640.0f, 36.0f}, 0.0f, 10.0f, 0.0f);
    slider.setInteractable(false);
    slider.raycastTarget = false;
    parts.sldr = &slider;
    bar.setActive(false);
    parts.destroySlider = &bar;
    // The first icon stands on slot 1 as laid out; only the second moves, to slot 2.
    kit.holder(main, "slot1", {-330.0f, 700.0f});
    parts.slot2 = &kit.holder(main, "slot2", {-440.0f, 700.0f});
    SceneObject& x2 =
        badge(kit, main, "x2speedIcon", "x2", {-330.0f, 700.0f}, Color::rgba8(255, 0, 200));
    x2.setActive(false);
    parts.x2speedIcon = &x2;
    SceneObject& dj =
        badge(kit, main, "doublejumpIcon", "2J", {-330.0f, 700.0f}, Color::rgba8(0, 255, 120));
    dj.setActive(false);
    parts.doublejumpIcon = &dj;
}

// Distance from p to the segment a-b, less r: a capsule's signed distance.
float capsule(Vec2 p, Vec2 a, Vec2 b, float r) {
    const Vec2 ab = b - a;
    const float t = std::clamp(dot(p - a, ab) / dot(ab, ab), 0.0f, 1.0f);
    return length(p - (a + ab * t)) - r;
}

// A rounded box's signed distance: centre c, half size h, corner radius r.
float roundedBox(Vec2 p, Vec2 c, Vec2 h, float r) {
    const Vec2 q = abs(p - c) - h + Vec2(r);
    return length(max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

// A hand with the index finger up, as a finger on the glass: light, with a dark rim so it
// reads over the bright course. Texture coordinates 0..1, v down.
std::shared_ptr<const TextureData> handSprite() {
    return ProceduralTextures::paint(
        "hintHand", 96, 96,
        [](Vec2 uv) {
            const float d = std::min({capsule(uv, {0.40f, 0.10f}, {0.40f, 0.52f}, 0.075f),
                                      roundedBox(uv, {0.53f, 0.71f}, {0.19f, 0.16f}, 0.07f),
                                      capsule(uv, {0.31f, 0.67f}, {0.21f, 0.53f}, 0.06f),
                                      capsule(uv, {0.56f, 0.51f}, {0.56f, 0.57f}, 0.065f),
                                      capsule(uv, {0.68f, 0.54f}, {0.68f, 0.60f}, 0.06f)});
            if (d > 0.0f) {
                return Color{0.0f, 0.0f, 0.0f, 0.0f};
            }
            return d > -0.025f ? Color::rgba8(20, 30, 50) : Color::rgba8(240, 245, 255);
        },
        false);
}

// The first-run hint over the lower screen, where a thumb drags.
void buildDragHint(UiKit& kit, SceneObject& canvas) {
    SceneObject& holder = kit.holder(canvas, "DragHint", {0.0f, 0.0f});
    Image& hand = kit.image(holder, "hintHand", {0.0f, -600.0f}, {220.0f, 220.0f},
                            Color{1.0f, 1.0f, 1.0f, 0.9f}, Image::Shape::Rect);
    hand.sprite = handSprite();
    // A glow under the fingertip: where the finger touches.
    kit.image(hand.object(), "hintTouch", {-22.0f, 88.0f}, {70.0f, 70.0f},
              Color::rgba8(0, 230, 255, 150), Image::Shape::Ring);
    holder.add<DragHint>().hand = &hand.object();
}

void buildStartPanel(UiKit& kit, SceneObject& canvas, const RunTexts& t, RunParts& parts) {
    SceneObject& start = kit.holder(canvas, "startPanelGUI", {0.0f, 0.0f});
    parts.startPanel = &start.add<PanelGroup>(0.0f, false);
    parts.startPanelGUI = &start;
    // In the sky above the course, clear of the ball (which the camera shows a little below the
    // middle of the screen).
    kit.label(start, "tapToStart", t.tapToStart, {0.0f, 480.0f}, {1000.0f, 120.0f}, 84.0f,
              UiKit::Palette::accent, true);
    kit.label(start, "dragHint", t.dragHint, {0.0f, 370.0f}, {1000.0f, 70.0f}, 42.0f,
              UiKit::Palette::textDim);
    parts.nameNScore = &kit.label(start, "nameNScore", "", {0.0f, 270.0f}, {1000.0f, 70.0f}, 44.0f);
}

// The watch button and the offer's card, which the rewarded-ad driver works with.
struct OfferControls {
    SceneObject& card;
    Button& watch;
};

OfferControls buildEndPanels(UiKit& kit, SceneObject& canvas, const RunTexts& t, Player& player,
                             RunParts& parts, WhenStart& board) {
    // Score and crystals of the run, with the top five of the leaderboard.
    SceneObject& lose = kit.holder(canvas, "losePanelGUI", {kParkX, 0.0f});
    parts.losePanelGUI = &lose;
    SceneObject& card = kit.panel(lose, "losePanel", {0.0f, 400.0f}, {920.0f, 860.0f});
    kit.label(card, "gameOver", t.gameOver, {0.0f, 340.0f}, {860.0f, 110.0f}, 80.0f,
              UiKit::Palette::warning, true);
    parts.loseScoreText = &kit.label(card, "loseScoreText", t.score, {0.0f, 220.0f},
                                     {860.0f, 90.0f}, 68.0f, UiKit::Palette::text, true);
    kit.crystalIcon(card, "loseCrystalIcon", {-84.0f, 120.0f}, 64.0f);
    parts.loseTakedCrystal =
        &kit.label(card, "loseTakedCrystal", "0", {60.0f, 120.0f}, {200.0f, 80.0f}, 60.0f,
                   UiKit::Palette::gold, true, Label::Align::Left);
    // The all-time and today's top five, one at a time.
    boardTabs(kit, card, board, {0.0f, 20.0f}, {400.0f, 66.0f}, t.topFive, t.todaysFive);
    Label** const rows[5] = {&board.birinci, &board.ikinci, &board.ucuncu, &board.dorduncu,
                             &board.besinci};
    for (int i = 0; i < 5; ++i) {
        // The rank beside each row.
        const float y = -70.0f - 66.0f * static_cast<float>(i);
        kit.image(card, "topRankBadge" + std::to_string(i + 1), {-380.0f, y}, {54.0f, 54.0f},
                  UiKit::Palette::accent.withAlpha(0.2f), Image::Shape::Circle);
        kit.label(card, "topRank" + std::to_string(i + 1), std::to_string(i + 1), {-380.0f, y},
                  {54.0f, 54.0f}, 34.0f, UiKit::Palette::accent, true)
            .wrap = false;
        Label& row =
            kit.label(card, names::kBoardRows[static_cast<std::size_t>(i)], "-", {35.0f, y},
                      {760.0f, 60.0f}, 40.0f, UiKit::Palette::textDim, false, Label::Align::Left);
        // Whatever the server sends stays on its row.
        row.wrap = false;
        row.ellipsis = true;
        *rows[i] = &row;
    }

    // The second-chance offer: a ring that counts it down, the watch button and the skip button.
    SceneObject& offer = kit.holder(canvas, "watchAdMenu", {kParkX, 0.0f});
    parts.watchAdMenu = &offer;
    SceneObject& offerCard = kit.panel(offer, names::kOfferCard, {0.0f, -470.0f}, {920.0f, 700.0f});
    kit.label(offerCard, "offerTitle", t.offer, {0.0f, 270.0f}, {860.0f, 90.0f}, 60.0f,
              UiKit::Palette::text, true);
    Image& ring = kit.image(offerCard, "radialChamber", {0.0f, 90.0f}, {240.0f, 240.0f},
                            UiKit::Palette::accent, Image::Shape::Ring);
    ring.fill = Image::Fill::Radial;
    ring.setFillAmount(1.0f);
    parts.radialChamber = &ring;
    // Its action comes from the rewarded-ad driver.
    Button& watch =
        kit.button(offerCard, names::kWatchAd, t.watchAd, {0.0f, -120.0f}, {700.0f, 120.0f});
    Button& skip = kit.button(offerCard, names::kSkip, t.skip, {0.0f, -270.0f}, {320.0f, 100.0f},
                              [&player] { player.skipFinal1(); });
    skip.setInteractable(false);
    parts.skipButton = &skip;

    // The final card: the run is over; the menu follows by itself, or a new run at a press.
    SceneObject& info = kit.holder(canvas, "infoMenu", {kParkX, 0.0f});
    parts.infoMenu = &info;
    SceneObject& infoCard = kit.panel(info, "infoPanel", {0.0f, -440.0f}, {920.0f, 580.0f});
    Label& best = kit.label(infoCard, "newBest", t.newBest, {0.0f, 205.0f}, {860.0f, 100.0f}, 84.0f,
                            UiKit::Palette::gold, true);
    best.outline = true;
    best.object().setActive(false);
    parts.newBestMark = &best.object();
    kit.label(infoCard, "runOver", t.runOver, {0.0f, 115.0f}, {860.0f, 100.0f}, 72.0f,
              UiKit::Palette::warning, true);
    kit.label(infoCard, "backToMenu", t.backToMenu, {0.0f, 25.0f}, {860.0f, 70.0f}, 46.0f,
              UiKit::Palette::textDim);
    // A new run asks for its own ticket, for the board this one was on.
    kit.button(infoCard, names::kPlayAgain, t.playAgain, {0.0f, -160.0f}, {560.0f, 130.0f},
               [&player, &board] {
                   if (player.infoSchema()) {
                       board.RequestTicket(board.game().records().runBoard());
                   }
                   player.playAgain();
               });
    kit.button(infoCard, names::kWatchBest, t.watchBest, {0.0f, -255.0f}, {460.0f, 56.0f},
               [&board] { board.WatchBest(); });
    return {offerCard, watch};
}
}  // namespace

void buildRunScene(Scene& scene, const GameAssets& assets, const CourseTemplates& templates) {
    scene.game().render().setSky(&assets.sky(0));
    const RunTexts texts;
    RunParts parts;

    Player& player = buildBall(scene, assets, parts);
    SceneObject& ball = player.object();
    buildCourse(scene, assets, templates, ball, parts);
    buildTrails(scene, assets, parts);
    buildWorldDressing(scene, assets, parts);

    WhenStart& board = scene.create(names::kBoard).add<WhenStart>();

    UiKit kit(scene, assets);
    // The run's own music. The pause screen's MENU leaves the run as a loss would.
    scene.create("SceneMusic").add<SceneMusic>().loop = assets.sound(GameAssets::Sound::RunMusic);
    scene.game().setPauseMenu([&player] { player.leaveRun(); });
    // Its SETTINGS: what a player may change in the middle of a run.
    scene.game().setPauseSettings(pauseSettingRows(scene.game()));
    SceneObject& canvas = kit.canvas("RunCanvas");
    parts.hidePoint = &kit.holder(canvas, "hidePoint", {kHideX, 0.0f});
    parts.defaultPos = &kit.holder(canvas, "defaultPos", {0.0f, 0.0f});
    parts.losePanelLoc = &kit.holder(canvas, "losePanelLoc", {kParkX, 0.0f});
    buildInRunDisplay(kit, canvas, texts, parts, player);
    buildStartPanel(kit, canvas, texts, parts);
    const OfferControls offer = buildEndPanels(kit, canvas, texts, player, parts, board);
    buildDragHint(kit, canvas);
    // Over everything: the scene opens covered and fades in.
    parts.fadePanel = kit.cover(canvas, "fadePanel", 1.0f).get<PanelGroup>();
    player.setParts(parts);

    // A rewarded video watched from the offer gives the run its second chance.
    auto& ads = scene.create("AdmobShop").add<AdmobShop>(scene.game().config().adUnitId);
    ads.noVideo = &kit.toast(offer.card, "noVideo", {"No video right now", "Şu an video yok"},
                             {0.0f, -30.0f}, {600.0f, 56.0f});
    offer.watch.onClick([&ads] { ads.WatchAd(); });

    // Made last, so that nothing of the run before it moves in the scene's order.
    buildCheer(scene, assets, kit, player, parts);
}

}  // namespace ch
