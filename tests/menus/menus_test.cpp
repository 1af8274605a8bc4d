#include <gtest/gtest.h>

#include "bridge/GlmBridge.h"
#include "content/UiKit.h"
#include "game/SceneNames.h"
#include "game/menus/ClickPlay.h"
#include "game/menus/ExamineBall.h"
#include "game/menus/FadeOut.h"
#include "game/menus/GetMoneyTxt.h"
#include "game/menus/MenuTransmission.h"
#include "game/menus/RotCam.h"
#include "game/menus/SkipTutorial.h"
#include "game/menus/TranslateLang.h"
#include "game/progression/StoreKeys.h"
#include "platform/Label.h"
#include "support/GameScene.h"
#include "support/TestWorld.h"

namespace ch {
namespace {

// One small menu scene holding every menu behaviour; each test uses the parts it needs. Every
// scene index builds the same objects.
struct MenuFixture {
    ClickPlay* play = nullptr;
    MenuTransmission* toMarket = nullptr;
    FadeOut* fadeOut = nullptr;
    SkipTutorial* tutorial = nullptr;
    RotCam* orbit = nullptr;
    int scenesBuilt = 0;
    test::TestWorld world;

    explicit MenuFixture(SystemLanguage language = SystemLanguage::English)
        : world([this](int, Scene& scene) { build(scene); }, language) {}

    void build(Scene& scene) {
        ++scenesBuilt;
        auto& controls = scene.create("controls");
        auto& controlsGroup = controls.add<PanelGroup>(1.0f);
        auto& cover = scene.create("cover");
        auto& coverGroup = cover.add<PanelGroup>(0.0f);
        cover.setActive(false);
        auto& rotor = scene.create(names::kCamRotor);
        rotor.setRotation(angleAxisDegrees(60, {0, 1, 0}));
        orbit = &rotor.add<RotCam>();
        orbit->speed = 30;
        auto& camPos = scene.create("camPos");
        camPos.setPosition({0, 1, -5});
        orbit->camPos = &camPos;
        scene.create("ExamineBall").add<ExamineBall>().camRotator = &rotor;

        play = &scene.create(names::kPlay).add<ClickPlay>();
        play->camRotor = &rotor;
        play->panel = &cover;
        play->guiGroup = &controlsGroup;
        play->fadeGroup = &coverGroup;
        toMarket = &scene.create("Click").add<MenuTransmission>();
        toMarket->loadLevel = 2;
        toMarket->panel = &cover;
        toMarket->guiGroup = &controlsGroup;
        toMarket->fadeGroup = &coverGroup;

        auto& entryCover = scene.create("entryCover");
        auto& entryGroup = entryCover.add<PanelGroup>(1.0f);
        fadeOut = &scene.create(names::kEntryCover).add<FadeOut>();
        fadeOut->panel = &entryCover;
        fadeOut->cg = &entryGroup;

        auto& tutorialPanel = scene.create("tutorial");
        auto& tutorialGroup = tutorialPanel.add<PanelGroup>(1.0f);
        tutorial = &scene.create(names::kTutorialCard).add<SkipTutorial>();
        tutorial->panel = &tutorialPanel;
        tutorial->panelGroup = &tutorialGroup;

        auto& money = scene.create(names::kBalance);
        money.add<Label>("?");
        money.add<GetMoneyTxt>();
        auto& title = scene.create("title");
        title.add<Label>("Column Hop");
        auto& t = title.add<TranslateLang>();
        t.englishTranslate = "PLAY";
        t.turkishTranslate = "OYNA";
    }
    float opacity(const char* name) { return world.object(name).get<PanelGroup>()->opacity(); }
};

TEST(ClickPlay, FadesTheMenuAndAsksForTheRunTwoAndAHalfSecondsAfterTheTap) {
    MenuFixture f;
    f.world.start(0);
    f.play->FadeSt();
    EXPECT_TRUE(f.world.logged("calisti"));
    f.world.frames(19);
    EXPECT_GT(f.opacity("controls"), 0.0f);
    f.world.frames(1);
    EXPECT_EQ(f.opacity("controls"), 0.0f);
    EXPECT_TRUE(f.world.object("cover").activeSelf());
    EXPECT_FALSE(f.orbit->enabled());
    EXPECT_EQ(f.opacity("cover"), 0.0f);  // the cover starts at 1.5 s
    // A second tap does not delay anything: the first task to finish sets the flags.
    f.world.frames(60);
    f.play->FadeSt();
    // 2.5 s at 60 frames a second: the task raises the flag on frame 150, the next frame step
    // asks for the run and the change comes at the end of that frame.
    f.world.frames(70);
    EXPECT_EQ(f.world.engine().sceneIndex(), 0);
    EXPECT_GT(f.opacity("cover"), 0.0f);
    f.world.frames(1);
    EXPECT_EQ(f.world.engine().sceneIndex(), 1);
}

TEST(ClickPlay, TurnsTheRotorBackToNoRotation) {
    MenuFixture f;
    f.world.start(0);
    f.play->FadeSt();
    f.world.frames(100);
    const Quat r = f.world.object(names::kCamRotor).rotation();
    EXPECT_NEAR(std::abs(r.w), 1.0f, 1e-3f);
}

TEST(MenuTransmission, ChangesSceneOneSecondAfterTheFirstTap) {
    MenuFixture f;
    f.world.start(0);
    f.toMarket->Click();
    f.world.frames(10);
    f.toMarket->Click();
    f.world.frames(10);
    EXPECT_EQ(f.opacity("controls"), 0.0f);
    EXPECT_EQ(f.opacity("cover"), 1.0f);
    f.world.frames(39);
    EXPECT_EQ(f.world.engine().sceneIndex(), 0);
    f.world.frames(1);
    EXPECT_EQ(f.world.engine().sceneIndex(), 2);
}

TEST(FadeOut, FadesOnlyInItsOwnSceneButHidesAnEmptyCoverAnywhere) {
    MenuFixture f;
    f.world.start(3);  // the fixture's FadeOut belongs to scene 0
    f.world.frames(30);
    EXPECT_EQ(f.opacity("entryCover"), 1.0f);
    f.world.object("entryCover").get<PanelGroup>()->setOpacity(0.0f);
    f.world.frames(1);
    EXPECT_FALSE(f.world.object("entryCover").activeSelf());

    MenuFixture own;
    own.world.start(0);
    own.world.frames(19);
    EXPECT_TRUE(own.world.object("entryCover").activeSelf());
    own.world.frames(1);
    EXPECT_FALSE(own.world.object("entryCover").activeSelf());
}

TEST(SkipTutorial, RemembersADismissalOnlyOnceThePanelIsGone) {
    MenuFixture f;
    f.world.start(2);
    f.tutorial->skipTutorial();
    f.world.frames(9);
    EXPECT_EQ(read(f.world.store(), kMarketInfo), 0);
    f.world.frames(1);
    EXPECT_EQ(read(f.world.store(), kMarketInfo), 1);
    EXPECT_FALSE(f.world.object("tutorial").activeSelf());

    // Dismissed once: the panel is hidden on the next visit. Leaving early stores nothing.
    f.world.engine().loadScene(4);
    f.world.frames(1);
    EXPECT_TRUE(f.world.object("tutorial").activeSelf());
    f.tutorial->skipTutorial();
    f.world.frames(5);
    f.world.engine().loadScene(2);
    f.world.frames(1);
    EXPECT_EQ(read(f.world.store(), kTokenInfo), 0);
    EXPECT_FALSE(f.world.object("tutorial").activeSelf());
}

TEST(Labels, BalanceAndLanguage) {
    const struct {
        float balance;
        const char* shown;
    } cases[] = {{0, "0"}, {57, "57"}, {1000000000.0f, "1E+09"}, {1000000128.0f, "999999999+"}};
    for (const auto& c : cases) {
        MenuFixture f;
        write(f.world.store(), kCurrentMoney, c.balance);
        f.world.start(0);
        f.world.frames(1);
        EXPECT_EQ(f.world.object(names::kBalance).get<Label>()->text, c.shown);
    }
    const struct {
        SystemLanguage language;
        const char* title;
    } languages[] = {{SystemLanguage::English, "PLAY"},
                     {SystemLanguage::Turkish, "OYNA"},
                     {SystemLanguage::Other, "Column Hop"}};
    for (const auto& l : languages) {
        MenuFixture f(l.language);
        f.world.start(0);
        EXPECT_EQ(f.world.object("title").get<Label>()->text, l.title);
    }
}

TEST(CameraRotor, OrbitsUntilAFingerDragsAndResumesWhenItLifts) {
    MenuFixture f;
    f.world.start(0);
    auto yaw = [&] { return toEulerDegrees(f.world.object(names::kCamRotor).rotation()).y; };
    const float before = yaw();
    f.world.frames(60);
    EXPECT_NEAR(yaw() - before, 30.0f, 0.5f);  // 30 degrees a second
    auto& e = f.world.engine();
    e.pushPointer({PointerEvent::Kind::Down, 0, {0, 0}});
    f.world.frames(1);
    e.pushPointer({PointerEvent::Kind::Move, 0, {108, 0}});
    const float beforeDrag = yaw();
    f.world.frames(1);
    EXPECT_FALSE(f.orbit->enabled());
    // The drag turns twice the axis value (a tenth of the width is 2.88 axis units); the orbit,
    // earlier in scene order, still turned its half degree in this frame.
    EXPECT_NEAR(yaw() - beforeDrag, 2 * 2.88f + 0.5f, 0.01f);
    EXPECT_TRUE(f.world.logged("calisiyor"));
    const float resting = yaw();
    f.world.frames(10);  // the finger rests: nothing turns, the orbit stays off
    EXPECT_FLOAT_EQ(yaw(), resting);
    EXPECT_FALSE(f.orbit->enabled());
    e.pushPointer({PointerEvent::Kind::Up, 0, {108, 0}});
    f.world.frames(2);
    EXPECT_TRUE(f.orbit->enabled());
}

// The game's own main menu: after PLAY the orbit stays stopped (the drag controller, which
// restarts it whenever no finger is down, must not undo the play button's hold) and the camera
// turns all the way home before the run is asked for.
TEST(MainMenuScene, PlayStopsTheOrbitAndTurnsTheCameraHome) {
    test::GameScene g;
    g.world.start(0);
    g.world.frames(60);
    SceneObject& rotor = g.world.object(names::kCamRotor);
    ASSERT_GT(std::abs(glm::angle(toGlm(rotor.rotation()))), 0.1f);
    g.press(names::kPlay);
    g.world.frames(120);  // two game seconds: the run is asked for after 2.5
    EXPECT_EQ(g.world.game().sceneIndex(), 0);
    EXPECT_FALSE(rotor.get<RotCam>()->enabled());
    EXPECT_LT(std::abs(glm::angle(toGlm(rotor.rotation()))), glm::radians(0.1f));
}

TEST(MainMenuScene, EachShopsButtonSaysWhatItsScreensTitleSays) {
    const struct {
        const char* button;
        int scene;
    } cases[] = {{names::kGoMarket, 2}, {names::kGoShop, 4}};
    for (const SystemLanguage language : {SystemLanguage::English, SystemLanguage::Turkish}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.button);
            test::GameScene g(language);
            g.world.start(0);
            g.world.frames(1);
            const std::string caption =
                UiKit::captionOf(*g.world.object(c.button).get<Button>())->text;
            g.world.start(c.scene);
            g.world.frames(1);
            EXPECT_EQ(caption, g.text("Title"));
        }
    }
}

}  // namespace
}  // namespace ch
